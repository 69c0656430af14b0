// LobbyGallery: fills the entrance room's canvases from the server. With the feed it
// asks for the run's first feed page and hangs its completed (step-two) paintings,
// asking for the next pages of the shuffled first five while canvases are left; with the
// top list it hangs the all-time top-rated paintings. Unfinished paintings are not hung
// here: there is nothing to paint with yet. If the server does not answer, a warning is
// logged and the canvases stay blank; nothing waits on the reply.
// Depends on the server API (ArtNetworking) and LobbyCanvas.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "protocol/records.h"

namespace game {

class LobbyCanvas;

class LobbyGallery : public engine::Clonable<LobbyGallery> {
public:
    enum class Source { Feed, TopRated };
    // Feed pages asked for at most: the shuffled first five.
    static constexpr int MAX_FEED_PAGES = 5;
    // Seconds of real time after which a gallery still empty logs that the server is silent.
    static constexpr float REPLY_TIMEOUT = 20.0f;

    Source source = Source::Feed;
    std::vector<engine::Ref<LobbyCanvas>> canvases;

    void Start() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        engine::Component::RemapRefs(remap);
        for (auto& c : canvases) remap(c);
    }

    // Hangs the records that are not hung yet on the canvases still blank, in order;
    // returns how many were hung.
    int Hang(const std::vector<protocol::FileData>& files);
    int FreeCanvases() const;
    // Feed pages asked for so far, and whether any list came back.
    int pagesRequested() const { return runtime.pagesAsked; }
    bool answered() const { return runtime.gotReply; }

private:
    void RequestFeedPage();
    void OnFeedPage(protocol::FileListResponse page);
    void OnFailure(const std::string& what);
    engine::Routine Watchdog();

    // The conversation with the server: a clone asks for its own pages.
    struct Runtime {
        std::unordered_set<std::string> hungIds;
        int pagesAsked = 0;
        bool gotReply = false;
        bool warned = false;
    };
    engine::ResetOnCopy<Runtime> runtime;
};

}  // namespace game
