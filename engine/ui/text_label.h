// TextLabel: a rich-text label on a canvas. It lays its text out inside its rectangle
// (markup, fallback fonts, wrapping, alignment) only when something that matters changed,
// and draws the quads of the layout. The layout's glyph quads are open: a component may
// rewrite textInfo().meshInfo vertices and colours every frame (the dialogue reveal does);
// they are drawn as they stand until the next relayout (ForceMeshUpdate, or a change of
// text, font, size, colour, alignment or rectangle). Main thread only.
// Depends on the text module and Graphic.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/font.h"
#include "engine/text/font_material.h"
#include "engine/text/text_info.h"
#include "engine/text/text_layout.h"
#include "engine/ui/graphic.h"

namespace engine {

// A picture a label can show inline with <sprite=name> or <sprite index=N>.
struct InlineSprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
    float aspect = 1;  // width over height
};

class TextLabel : public Clonable<TextLabel, Graphic> {
public:
    TextLabel();

    std::shared_ptr<Font> font;             // Font::Default() when empty
    FontMaterialPtr fontSharedMaterial;     // outline; none when empty
    float fontSize = 36;                    // canvas units
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool enableWordWrapping = true;
    bool richText = true;
    float lineSpacing = 1;
    std::vector<InlineSprite> spriteAsset;

    const std::string& text() const { return content; }
    void SetText(std::string_view value);

    // The layout, brought up to date first (its vertices may then be edited in place).
    TextInfo& textInfo();
    // Lays the text out again now, dropping any vertex edits.
    void ForceMeshUpdate();
    // Marks edited vertices for drawing (they are drawn as they stand; kept for clarity
    // at call sites that edit meshInfo).
    void UpdateVertexData() {}

    // Width of the text without wrapping; height when wrapped at the current width.
    float preferredWidth();
    float preferredHeight();
    // The preferred size of some other text with this label's settings, wrapped at `width`
    // (0: no wrapping).
    Vector2 GetPreferredValues(std::string_view text, float width = 0);

    void PopulateMesh(UIMeshBuilder& builder) override;
    bool AppendDrawKey(UIDrawKey& key) const override;
    // Times the text was laid out (tests watch it).
    int layoutCount() const { return layouts; }

private:
    TextLayoutSettings Settings() const;
    bool NeedsLayout() const;
    // The layout, brought up to date, for reading here (not handed out for edits).
    TextInfo& CurrentLayout();
    std::string content;
    TextInfo info;
    struct Key {
        std::string text;
        const Font* font = nullptr;
        float fontSize = 0, lineSpacing = 0, rasterScale = 0;
        TextAlignment alignment{};
        bool wrap = false, rich = false;
        Color color;
        Rect rect;
        size_t sprites = 0;
        bool operator==(const Key&) const = default;
    };
    Key MakeKey() const;
    Key laidOut;
    bool hasLayout = false;
    int layouts = 0;
    // Counts handing out the layout for editing: its vertices may have been rewritten.
    uint64_t layoutHandedOut = 0;
};

}  // namespace engine
