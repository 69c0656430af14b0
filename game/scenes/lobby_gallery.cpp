// Dealing server lists onto the lobby canvases. ArtNetworking outlives the scene, so
// every callback holds the gallery by handle and does nothing once it is gone.
#include "game/scenes/lobby_gallery.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/net/art_networking.h"
#include "game/scenes/lobby_canvas.h"

namespace game {

using engine::Log;
using engine::Ref;

void LobbyGallery::Start() {
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net) return;  // quitting
    // The entrance always starts from the top of the lists, however often it is visited.
    net->Reset();
    (void)StartRoutine(Watchdog());
    if (source == Source::Feed) {
        RequestFeedPage();
        return;
    }
    Ref<LobbyGallery> self(this);
    // No failure callback is passed here, so a top list that never arrives is reported only by
    // Watchdog.
    net->LoadTopFiles([self](ArtNetworking::FileList files) {
        LobbyGallery* gallery = self.Get();
        if (!gallery) return;
        gallery->runtime.gotReply = true;
        gallery->Hang(files);
    });
}

void LobbyGallery::RequestFeedPage() {
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net) return;
    // Counted when asked, not when answered, so a page that fails still uses up one of
    // MAX_FEED_PAGES.
    ++runtime.pagesAsked;
    Ref<LobbyGallery> self(this);
    net->LoadNextPageOfFiles(
        [self](protocol::FileListResponse page) {
            if (LobbyGallery* gallery = self.Get()) gallery->OnFeedPage(std::move(page));
        },
        [self] {
            if (LobbyGallery* gallery = self.Get()) gallery->OnFailure("the feed could not be loaded");
        });
}

void LobbyGallery::OnFeedPage(protocol::FileListResponse page) {
    runtime.gotReply = true;
    Hang(page.step2);
    // Pages are chained one at a time: with six blank canvases and four new paintings on page one,
    // two stay free and page two is requested. A failed page ends the chain, since only this line
    // asks for more.
    if (FreeCanvases() > 0 && runtime.pagesAsked < MAX_FEED_PAGES) RequestFeedPage();
}

// One pass over both lists: `next` only moves forward, so files A, B, A on three blank canvases
// hang A and B, skip the repeat and return 2.
int LobbyGallery::Hang(const std::vector<protocol::FileData>& files) {
    int hung = 0;
    size_t next = 0;
    for (auto& ref : canvases) {
        LobbyCanvas* canvas = ref.Get();
        // SetupForData stores the record at once, so a canvas counts as taken even while its image
        // is loading or after it failed.
        if (!canvas || canvas->fileData()) continue;
        while (next < files.size() && runtime.hungIds.count(files[next].id)) ++next;
        if (next >= files.size()) break;
        runtime.hungIds.insert(files[next].id);
        canvas->SetupForData(files[next++]);
        ++hung;
    }
    return hung;
}

int LobbyGallery::FreeCanvases() const {
    int free = 0;
    for (const auto& ref : canvases)
        if (LobbyCanvas* canvas = ref.Get(); canvas && !canvas->fileData()) ++free;
    return free;
}

// The feed's failure callback and Watchdog can both end here; `warned` keeps it to one log line.
void LobbyGallery::OnFailure(const std::string& what) {
    if (runtime.warned) return;
    runtime.warned = true;
    Log::Warning("Lobby: " + what + "; the canvases stay blank");
}

engine::Routine LobbyGallery::Watchdog() {
    co_await engine::WaitRealtime{REPLY_TIMEOUT};
    // An empty list also counts as a reply.
    if (!runtime.gotReply) OnFailure("no reply from the server");
}

}  // namespace game
