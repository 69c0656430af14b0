// Other players' presence: reports the local player's pose to the server every 0.75 s
// and, from the answer, keeps one OtherPlayerAvatar per other player in the same place
// (same scene, same selected weekly theme): created when first reported, gliding to each
// new pose, removed when no longer reported. Logged-out players report under an
// anonymous identity and are shown as "Anonymous". Main thread only.
// Depends on the engine and ArtNetworking / LoginManager.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "game/net/other_player_avatar.h"
#include "protocol/records.h"

namespace game {

class OtherPlayerPosManager : public engine::Component {
public:
    static constexpr const char* ANONYMOUS_MARKER = "!!!ANONPLAYERIGNORETHISSTRING!!!";
    static constexpr const char* ANONYMOUS_LABEL = "Anonymous";
    static constexpr float UPDATE_INTERVAL = 0.75f;  // seconds of frame clock between reports
    static constexpr float GLIDE_TIME = 0.7f;        // seconds an avatar takes to reach a new pose

    // The local player's transform whose pose is reported.
    engine::Ref<engine::Transform> mainT;
    // Cloned for each other player; without one a bare avatar object is made.
    engine::Ref<OtherPlayerAvatar> otherPlayerTemplate;

    float lastPosUpdateTime = 0.0f;
    std::vector<protocol::PlayerPosInfo> visiblePlayers;
    std::vector<std::string> toRemove;
    std::unordered_map<std::string, engine::Ref<OtherPlayerAvatar>> existingPlayers;
    std::optional<std::string> sessionUniqueId;

    // The logged-in user's name, else this manager's anonymous identity (made once).
    std::string UniqueID();
    // The active scene's name followed by the selected theme's id, if any.
    static std::string LocationID();

    void Update() override;
    // The answer of a position report; nothing (a refused report) changes nothing.
    void HandleResult(const std::optional<std::vector<protocol::PlayerPosInfo>>& allPlayers);
    void GetVisiblePlayers(const std::vector<protocol::PlayerPosInfo>& allPlayers,
                           std::vector<protocol::PlayerPosInfo>& result);
    OtherPlayerAvatar* CreateNewAvatar(const protocol::PlayerPosInfo& ppi);
    void MoveAvatarToPosInfo(OtherPlayerAvatar* playerAvatar, const protocol::PlayerPosInfo& ppi);

    static std::string DisplayName(std::string_view reportedUsername);
};

}  // namespace game
