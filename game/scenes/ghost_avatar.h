// Other players as they appear in the gallery: a soft, half-see-through sheet ghost with
// two ink eyes and a faint shadow, and a name plate above it that turns to face the
// player about the vertical axis and stays readable from ten metres. A reported name is
// shown as plain text: a name can never bring markup of its own into the label.
// BuildPresence puts the presence manager into a scene with the ghost as its template.
// Depends on the presence logic (OtherPlayerPosManager), the player, the frame's
// billboard, dark mode and the engine's meshes, materials and UI.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/scene_manager.h"
#include "engine/render/mesh.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "game/net/other_player_avatar.h"
#include "game/net/other_player_pos_manager.h"

namespace game {

class Player;

class GhostAvatar : public engine::Clonable<GhostAvatar, OtherPlayerAvatar> {
public:
    static constexpr float HEIGHT = 1.9f;         // the figure, from the floor
    static constexpr float LABEL_HEIGHT = 2.35f;  // the plate's centre

    engine::Ref<engine::TextLabel> nameLabel;
    engine::Ref<engine::RectTransform> namePlate;  // sized to the name

    void SetUsername(std::string_view text) override;
    void RemapRefs(const engine::RefRemap& remap) override;
};

// The inactive ghost the presence manager clones, in `scene`.
GhostAvatar* BuildGhostAvatarTemplate(engine::Scene scene);

// The presence manager for `player` (its body's pose is reported), with a ghost template.
OtherPlayerPosManager* BuildPresence(engine::Scene scene, Player* player);

// The sheet ghost's body: a dome on a gently flaring sheet with a wavy hem, shaded by a
// light from above in front, at most `height` tall, standing on the origin.
std::shared_ptr<engine::Mesh> GhostBodyMesh(float height);

}  // namespace game
