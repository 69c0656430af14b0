// Report timing, the filter of the answer, and the avatars' life and gliding.
#include "game/net/other_player_pos_manager.h"

#include <algorithm>
#include <random>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "game/frame/anim_routines.h"
#include "game/net/art_networking.h"
#include "game/net/login_manager.h"
#include "game/net/net_utility.h"

namespace game {

// Reports the local player's pose at an interval and shows the other players of the same place as
// avatars. Update sends identity, pose and location; the answer returns to HandleResult, which
// filters the list and then creates, glides or destroys avatars to follow it. The report and the
// filter use the same identity and location texts, which is how a player leaves itself out. A
// logged-out identity is therefore drawn once and kept: a new draw would make the player's own
// earlier report look like a stranger.
std::string OtherPlayerPosManager::UniqueID() {
    if (LoginManager::IsLoggedIn()) return LoginManager::Username();
    if (!sessionUniqueId) {
        // A per-run seeded generator: with the engine's repeatable one, two logged-out
        // players would draw the same identity and each would take the other for itself.
        std::uniform_int_distribution<int> draw(1, 9999999);
        sessionUniqueId = ANONYMOUS_MARKER + std::to_string(draw(NetUtility::rnd));
    }
    return *sessionUniqueId;
}

// The theme is part of the place: scene "Hall" with theme "cats" gives "Hallcats", so players in
// one scene under different themes do not see each other.
std::string OtherPlayerPosManager::LocationID() {
    std::string location = engine::SceneManager::GetActiveScene().name();
    if (std::optional<std::string> theme = ArtNetworking::CurrentTheme()) location += *theme;
    return location;
}

std::string OtherPlayerPosManager::DisplayName(std::string_view reportedUsername) {
    if (reportedUsername.starts_with(ANONYMOUS_MARKER)) return ANONYMOUS_LABEL;
    return std::string(reportedUsername);
}

void OtherPlayerPosManager::Update() {
    float now = engine::Time::time();
    if (now - lastPosUpdateTime <= UPDATE_INTERVAL) return;
    // Noted before the checks below, so a missing networking object costs one attempt per interval
    // and not one per frame.
    lastPosUpdateTime = now;
    engine::Transform* reported = mainT ? mainT.Get() : transform();
    ArtNetworking* net = ArtNetworking::Instance();
    if (!net || !reported) return;
    // The answer may come after this component is destroyed; the reference then yields null and
    // the answer is dropped.
    engine::Ref<OtherPlayerPosManager> self(this);
    net->UpdatePlayerPosition(UniqueID(), reported->position(), reported->eulerAngles(), LocationID(),
                              [self](std::optional<std::vector<protocol::PlayerPosInfo>> players) {
                                  if (OtherPlayerPosManager* manager = self.Get()) manager->HandleResult(players);
                              });
}

void OtherPlayerPosManager::HandleResult(const std::optional<std::vector<protocol::PlayerPosInfo>>& allPlayers) {
    // A refused report tells nothing about who is here: keep the avatars as they are.
    if (!allPlayers) return;
    GetVisiblePlayers(*allPlayers, visiblePlayers);

    toRemove.clear();
    // Each known name starts as a candidate for removal and is struck off once its avatar is
    // moved. With A and B known and an answer of B and C, C is created, B glides and A is
    // destroyed.
    for (const auto& [name, avatar] : existingPlayers) toRemove.push_back(name);

    for (const protocol::PlayerPosInfo& ppi : visiblePlayers) {
        auto it = existingPlayers.find(ppi.username);
        if (it == existingPlayers.end()) {
            if (OtherPlayerAvatar* avatar = CreateNewAvatar(ppi)) existingPlayers.emplace(ppi.username, avatar);
        } else if (OtherPlayerAvatar* avatar = it->second.Get()) {
            // A name whose avatar object is already gone skips this branch and stays listed for
            // removal. Its entry is erased below, and the next answer that names the player
            // creates a new avatar.
            MoveAvatarToPosInfo(avatar, ppi);
            std::erase(toRemove, ppi.username);
        }
    }

    for (const std::string& name : toRemove) {
        auto it = existingPlayers.find(name);
        if (it == existingPlayers.end()) {
            engine::Log::Warning("No avatar with username: " + name);
            continue;
        }
        if (OtherPlayerAvatar* avatar = it->second.Get()) engine::Object::Destroy(avatar->gameObject());
        existingPlayers.erase(it);
    }
}

void OtherPlayerPosManager::GetVisiblePlayers(const std::vector<protocol::PlayerPosInfo>& allPlayers,
                                              std::vector<protocol::PlayerPosInfo>& result) {
    result.clear();
    std::string here = LocationID();
    std::string me = UniqueID();
    for (const protocol::PlayerPosInfo& ppi : allPlayers) {
        if (ppi.locationId == here && ppi.username != me) result.push_back(ppi);
    }
}

OtherPlayerAvatar* OtherPlayerPosManager::CreateNewAvatar(const protocol::PlayerPosInfo& ppi) {
    engine::Vector3 position{ppi.position.x, ppi.position.y, ppi.position.z};
    engine::Quaternion rotation = engine::Quaternion::Euler(engine::Vector3{ppi.rotation.x, ppi.rotation.y, ppi.rotation.z});
    OtherPlayerAvatar* avatar = nullptr;
    if (OtherPlayerAvatar* original = otherPlayerTemplate.Get()) {
        avatar = engine::Object::Instantiate(*original, position, rotation);
        // Makes the copy visible even when the template itself is kept inactive.
        if (avatar) avatar->gameObject()->SetActive(true);
    } else {
        engine::GameObject* go = engine::GameObject::Create("OtherPlayer");
        avatar = go->AddComponent<OtherPlayerAvatar>();
    }
    if (!avatar) return nullptr;
    // Anonymous players share one label, so the map has to be keyed by the reported username and
    // not by this name.
    avatar->gameObject()->name = "OtherPlayer " + DisplayName(ppi.username);
    avatar->SetUsername(DisplayName(ppi.username));
    // Needed for both branches: the plain object has no pose yet, and a template's root may be a
    // different transform from the one Instantiate placed.
    avatar->Root()->SetPositionAndRotation(position, rotation);
    return avatar;
}

void OtherPlayerPosManager::MoveAvatarToPosInfo(OtherPlayerAvatar* playerAvatar, const protocol::PlayerPosInfo& ppi) {
    if (!playerAvatar) return;
    engine::Vector3 toPosition{ppi.position.x, ppi.position.y, ppi.position.z};
    engine::Quaternion toRotation =
        engine::Quaternion::Euler(engine::Vector3{ppi.rotation.x, ppi.rotation.y, ppi.rotation.z});
    // The glide starts from where the avatar stands now, not from the last reported pose, so a new
    // report does not make it jump. Going from x 0 to x 4, a t of 0.25 puts it at x 1.
    engine::Vector3 fromPosition = playerAvatar->Root()->position();
    engine::Quaternion fromRotation = playerAvatar->Root()->rotation();
    engine::Ref<OtherPlayerAvatar> avatar(playerAvatar);
    AnimRoutines::CreateWorldAnimRoutine(*this, GLIDE_TIME, [=](float t) {
        OtherPlayerAvatar* current = avatar.Get();
        if (!current) return;
        current->Root()->SetPositionAndRotation(engine::Vector3::Lerp(fromPosition, toPosition, t),
                                                engine::Quaternion::Lerp(fromRotation, toRotation, t));
    });
}

}  // namespace game
