// Fuzzes the rich-text markup of labels (texts come from the localisation tables and
// from players' names): every element must point at a style that exists, the plain
// text must have one character per element, and the same text with markup off must
// keep every '<'. The first byte picks the label's base size. Depends on the engine's
// rich-text parser only.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/text/rich_text.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    float baseSize = 1.0f + static_cast<float>(input.Pick(96));
    std::string_view text = input.Rest();

    engine::RichText rich = engine::RichText::Parse(text, baseSize);
    FUZZ_CHECK(!rich.styles.empty());
    for (const auto& element : rich.elements) {
        FUZZ_CHECK(element.styleIndex >= 0 && static_cast<size_t>(element.styleIndex) < rich.styles.size());
        FUZZ_CHECK(!element.isSprite || element.character == 0);
    }
    for (const auto& style : rich.styles) FUZZ_CHECK(style.size >= 0);
    FUZZ_CHECK(rich.PlainText().size() == rich.elements.size());

    engine::RichText plain = engine::RichText::Parse(text, baseSize, false);
    auto plainText = plain.PlainText();
    FUZZ_CHECK(static_cast<size_t>(std::count(plainText.begin(), plainText.end(), U'<')) ==
               static_cast<size_t>(std::count(text.begin(), text.end(), '<')));
    engine::Color color;
    engine::RichText::ParseColor(text, color);
    return 0;
}
