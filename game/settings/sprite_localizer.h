// SpriteLocalizer: the pictures that carry English lettering, each with a blank version and
// the key of its text. In every language but English a lettered picture is shown blank
// with the translated text laid over it. A data asset registered as the resource
// "SpriteLocalizer" (an empty table when nothing registers one); sets are found by the
// name of their English picture. Depends on the Localizer and the engine's sprites.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "game/settings/supported_language.h"

namespace game {

struct SpriteSet {
    std::shared_ptr<engine::Sprite> englishSprite;
    std::shared_ptr<engine::Sprite> blankSprite;
    std::string locID;
    // True (and the English picture, no text) in English; otherwise the blank picture and
    // the text of locID, and false.
    bool GetLocalizedSpriteInfo(SupportedLanguage sl, std::shared_ptr<engine::Sprite>& outputSprite,
                                std::string& outputString) const;
};

class SpriteLocalizer : public engine::Object {
public:
    static constexpr const char* RESOURCE_NAME = "SpriteLocalizer";

    explicit SpriteLocalizer(std::vector<SpriteSet> sets = {});

    std::vector<SpriteSet> spriteSets;
    // English picture name → set (a later set with the same name replaces an earlier one).
    std::unordered_map<std::string, SpriteSet> spriteDictionary;

    static SpriteLocalizer* Instance();
    static void ResetInstance();
    // The picture to show for `inputSprite` and the text to lay over it; true when it is
    // shown as it is, without text.
    static bool GetLocalizedSpriteInfo(const std::shared_ptr<engine::Sprite>& inputSprite,
                                       std::shared_ptr<engine::Sprite>& outputSprite, std::string& outputString);
};

}  // namespace game
