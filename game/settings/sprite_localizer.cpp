/*
 * Looks a picture up by name and answers with what to draw: the picture itself, or a blank one
 * plus translated text. The static lookup makes sure the Localizer is loaded, fetches the shared
 * table through Instance and lets the matching set decide by language. The table stays loaded
 * until ResetInstance drops it; the next lookup then loads it again.
 */
#include "game/settings/sprite_localizer.h"

#include "engine/core/resources.h"
#include "game/settings/localizer.h"

namespace game {

namespace {
std::shared_ptr<SpriteLocalizer>& Kept() {
    static std::shared_ptr<SpriteLocalizer> kept;
    return kept;
}
}  // namespace

bool SpriteSet::GetLocalizedSpriteInfo(SupportedLanguage sl, std::shared_ptr<engine::Sprite>& outputSprite,
                                       std::string& outputString) const {
    // Australian and UWU are not exempt: they too get the blank picture and text.
    if (sl == SupportedLanguage::English) {
        outputSprite = englishSprite;
        outputString.clear();
        return true;
    }
    outputSprite = blankSprite;
    outputString = Localizer::GetText(locID);
    return false;
}

SpriteLocalizer::SpriteLocalizer(std::vector<SpriteSet> sets) : spriteSets(std::move(sets)) {
    name = RESOURCE_NAME;
    spriteDictionary.reserve(16);
    // The dictionary holds copies, so later edits to spriteSets do not reach lookups.
    for (const SpriteSet& s : spriteSets)
        if (s.englishSprite) spriteDictionary[s.englishSprite->name] = s;
}

SpriteLocalizer* SpriteLocalizer::Instance() {
    auto& kept = Kept();
    if (!kept) {
        if (!engine::Resources::Has(RESOURCE_NAME))
            engine::Resources::Register(RESOURCE_NAME, [] { return std::make_shared<SpriteLocalizer>(); });
        kept = engine::Resources::Load<SpriteLocalizer>(RESOURCE_NAME);
        // Callers dereference the result unchecked, so a failed load still has to yield a table.
        if (!kept) kept = std::make_shared<SpriteLocalizer>();
    }
    return kept.get();
}

void SpriteLocalizer::ResetInstance() { Kept().reset(); }

bool SpriteLocalizer::GetLocalizedSpriteInfo(const std::shared_ptr<engine::Sprite>& inputSprite,
                                             std::shared_ptr<engine::Sprite>& outputSprite, std::string& outputString) {
    Localizer::EnsureLoaded();
    const SpriteLocalizer* table = Instance();
    // A null picture is treated like an unlisted one and comes back unchanged, with true.
    auto it = inputSprite ? table->spriteDictionary.find(inputSprite->name) : table->spriteDictionary.end();
    if (it == table->spriteDictionary.end()) {
        outputSprite = inputSprite;
        outputString.clear();
        return true;
    }
    return it->second.GetLocalizedSpriteInfo(Localizer::CurrentLanguage(), outputSprite, outputString);
}

}  // namespace game
