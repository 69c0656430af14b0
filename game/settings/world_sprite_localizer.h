// WorldSpriteLocalizer: a lettered picture on a sprite renderer in the world, shown blank
// with the translated text laid over it in every language but English.
// Depends on the sprite table, the engine's sprite renderers and labels.
#pragma once

#include <memory>

#include "engine/core/ref.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/text_label.h"
#include "game/settings/language_changed_handler.h"

namespace game {

class WorldSpriteLocalizer : public engine::Clonable<WorldSpriteLocalizer, LanguageChangedHandler> {
public:
    WorldSpriteLocalizer() = default;
    WorldSpriteLocalizer(engine::SpriteRenderer* renderer, engine::TextLabel* text) : mainRenderer(renderer), mainText(text) {}

    engine::Ref<engine::SpriteRenderer> mainRenderer;
    engine::Ref<engine::TextLabel> mainText;
    std::shared_ptr<engine::Sprite> startSprite;  // set when created

    void Awake() override;
    void Refresh() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        LanguageChangedHandler::RemapRefs(remap);
        remap(mainRenderer);
        remap(mainText);
    }
};

}  // namespace game
