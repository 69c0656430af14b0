// LobbyCanvas: one framed painting on a wall of the entrance rooms. It shows a blank
// white canvas until it is given a painting record; then it names the painting and its
// painters on a small plaque beneath and downloads the image (through the byte cache, so
// a painting seen before is decoded from memory). The download runs on the canvas
// itself: a canvas that goes away first simply never shows it. A painting whose image
// cannot be had stays blank with its plaque. Main thread only.
// Depends on the engine (objects, sprites, world canvases), the network layer's image
// download and the protocol records; knows nothing of the scenes that hang it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reset_on_copy.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "game/net/net_utility.h"
#include "protocol/records.h"

namespace engine {
class SpriteRenderer;
class TextLabel;
}  // namespace engine

namespace game {

class LobbyCanvas : public engine::Clonable<LobbyCanvas> {
public:
    // Width and height of the painting in world units (a painting is one unit across on
    // its sprite; the lobby hangs them larger so they read from the entrance).
    static constexpr float SIZE = 2.0f;
    static constexpr float FRAME_BORDER = 0.12f;
    static constexpr float FRAME_DEPTH = 0.06f;

    // Hangs a blank framed canvas with an empty plaque. `rotation` turns the canvas's
    // forward axis into the wall it hangs on, so the painting faces -forward.
    static LobbyCanvas* Build(engine::Scene scene, const std::string& name, engine::Vector3 position,
                              engine::Quaternion rotation);

    // "<id> — <painter 1> & <painter 2>", leaving out a blank painter (and the dash when
    // both are blank).
    static std::string LabelText(const protocol::FileData& data);

    // Shows `data`: the plaque at once, the image once it is downloaded and decoded.
    void SetupForData(protocol::FileData data);
    // Shows `texture` one SIZE across, or the blank canvas for none.
    void SetCanvasTexture(NetTexture texture);

    const std::optional<protocol::FileData>& fileData() const { return data; }
    const NetTexture& mainTex() const { return texture; }
    bool HasTexture() const { return texture != nullptr; }
    // True once the download of the current record failed.
    bool LoadFailed() const { return loadFailed; }
    std::string LabelShown() const;

    engine::Ref<engine::SpriteRenderer> canvasSpriteRenderer;
    engine::Ref<engine::TextLabel> label;
    engine::Ref<engine::GameObject> plaque;  // shown once the canvas has a record

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine LoadImage(std::string url);
    std::optional<protocol::FileData> data;
    NetTexture texture;
    bool loadFailed = false;
    engine::ResetOnCopy<engine::RoutineHandle> loadRoutine;  // a clone runs its own
};

}  // namespace game
