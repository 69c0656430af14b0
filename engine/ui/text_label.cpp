// Label layout caching and mesh output (with the outline drawn as offset copies beneath).
#include "engine/ui/text_label.h"

#include "engine/text/atlas_textures.h"
#include "engine/ui/canvas.h"

namespace engine {

TextLabel::TextLabel() {
    raycastTarget = false;
    color = Color(0.067f, 0.067f, 0.067f, 1);
}

// Only stores the text; the layout key notices the change when the layout is next needed.
void TextLabel::SetText(std::string_view value) { content = std::string(value); }

TextLayoutSettings TextLabel::Settings() const {
    TextLayoutSettings s;
    s.font = font ? font : Font::Default();
    s.fontSize = fontSize;
    s.color = color;
    s.richText = richText;
    s.wordWrap = enableWordWrapping;
    s.alignment = alignment;
    s.lineSpacing = lineSpacing;
    if (RectTransform* rt = rectTransform()) {
        Rect r = rt->rect();
        s.rectMin = r.min();
        s.rectSize = r.size();
    }
    Canvas* c = canvas();
    s.rasterScale = c ? c->rasterScale() : 1;
    const std::vector<InlineSprite>* sprites = &spriteAsset;
    // Captures a pointer to this label's sprite list, so the settings must not outlive the label.
    s.spriteLookup = [sprites](const TextSpriteRef& ref, TextSpriteMetrics& m) {
        const InlineSprite* found = nullptr;
        if (ref.index >= 0 && ref.index < static_cast<int>(sprites->size())) found = &(*sprites)[static_cast<size_t>(ref.index)];
        // Runs after the index lookup, so a matching name overrides the index, and the last of
        // several equal names wins.
        for (const auto& sp : *sprites)
            if (!ref.name.empty() && sp.name == ref.name) found = &sp;
        if (!found) return false;
        m.aspect = found->aspect;
        m.uvMin = found->uvRect.min();
        m.uvMax = found->uvRect.max();
        return true;
    };
    return s;
}

// Holds the inputs that Settings feeds to the layout; an input added there must be added here, or
// changing it will not cause a relayout. Sprites enter by count alone, so swapping one for another
// needs ForceMeshUpdate.
TextLabel::Key TextLabel::MakeKey() const {
    Key k;
    k.text = content;
    k.font = font.get();
    k.fontSize = fontSize;
    k.lineSpacing = lineSpacing;
    Canvas* c = canvas();
    k.rasterScale = c ? c->rasterScale() : 1;
    k.alignment = alignment;
    k.wrap = enableWordWrapping;
    k.rich = richText;
    k.color = color;
    if (RectTransform* rt = rectTransform()) k.rect = rt->rect();
    k.sprites = spriteAsset.size();
    return k;
}

bool TextLabel::NeedsLayout() const { return !hasLayout || !(MakeKey() == laidOut); }

// Replaces the whole TextInfo, so pointers a caller kept into the old vertices are no longer
// valid.
void TextLabel::ForceMeshUpdate() {
    info = TextLayout::Layout(content, Settings());
    laidOut = MakeKey();
    hasLayout = true;
    ++layouts;
}

TextInfo& TextLabel::CurrentLayout() {
    if (NeedsLayout()) ForceMeshUpdate();
    return info;
}

// The counter is part of the draw key: vertex edits made through the returned reference show in no
// other field. Code in this class that only reads should use CurrentLayout, which leaves the key
// alone.
TextInfo& TextLabel::textInfo() {
    ++layoutHandedOut;
    return CurrentLayout();
}

bool TextLabel::AppendDrawKey(UIDrawKey& key) const {
    key.Put(std::string_view(content));
    key.Put(static_cast<const void*>(font.get()));
    key.Put(static_cast<const void*>(fontSharedMaterial.get()));
    // The material's address stays the same when its outline is edited in place, so the outline
    // values go into the key as well.
    if (fontSharedMaterial) {
        key.Put(fontSharedMaterial->outlineColor);
        key.Put(fontSharedMaterial->outlineWidth);
    }
    key.Put(fontSize);
    key.Put(static_cast<int>(alignment));
    key.Put(enableWordWrapping);
    key.Put(richText);
    key.Put(lineSpacing);
    key.Put(static_cast<uint32_t>(spriteAsset.size()));
    for (const InlineSprite& s : spriteAsset) {
        key.Put(std::string_view(s.name));
        key.Put(static_cast<const void*>(s.texture.get()));
        key.Put(s.uvRect);
        key.Put(s.aspect);
    }
    key.Put(layoutHandedOut);
    return true;
}

float TextLabel::preferredWidth() { return CurrentLayout().preferredWidth; }
float TextLabel::preferredHeight() { return CurrentLayout().preferredHeight; }

// Measures with a copy of the settings and leaves the cached layout, with any vertex edits,
// untouched.
Vector2 TextLabel::GetPreferredValues(std::string_view text, float width) {
    TextLayoutSettings s = Settings();
    s.rectSize = {width, 0};
    s.wordWrap = width > 0 && enableWordWrapping;
    return TextLayout::PreferredSize(text, s);
}

void TextLabel::PopulateMesh(UIMeshBuilder& builder) {
    const TextInfo& ti = CurrentLayout();
    float outline = fontSharedMaterial ? fontSharedMaterial->outlineWidth : 0;
    // Pass 0 draws the outlines and pass 1 the faces; with no outline it starts at 1. Finishing
    // pass 0 for all meshes first keeps one mesh's outline from covering another's faces. An
    // outlined glyph costs nine quads, eight copies and the face.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        for (const TextMeshInfo& mesh : ti.meshInfo) {
            std::shared_ptr<Texture> tex;
            if (mesh.texture.kind == TextTextureRef::Kind::AtlasPage) {
                tex = AtlasTextures::Page(mesh.texture.index);
            } else {
                // Inline sprites get no outline.
                if (pass == 0) continue;
                const TextSpriteRef& ref = ti.sprites[static_cast<size_t>(mesh.texture.index)];
                // A sprite reference with a name is matched by name, otherwise by its index in the
                // list; with no match the texture stays null.
                for (const auto& sp : spriteAsset)
                    if ((!ref.name.empty() && sp.name == ref.name) || (ref.name.empty() && ref.index >= 0 &&
                         ref.index < static_cast<int>(spriteAsset.size()) && &sp == &spriteAsset[static_cast<size_t>(ref.index)]))
                        tex = sp.texture;
            }
            builder.SetTexture(tex);
            size_t quads = mesh.vertices.size() / 4;
            if (pass == 0) {
                // The diagonals use 0.7 so that their length, about 0.99, matches the straight
                // offsets and the outline keeps an even width.
                static const Vector2 OFFSETS[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                                   {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
                Color oc = fontSharedMaterial->outlineColor;
                for (const Vector2& o : OFFSETS)
                    for (size_t q = 0; q < quads; ++q) {
                        Vector3 c[4];
                        Vector2 uv[4];
                        Color32 col[4];
                        for (size_t k = 0; k < 4; ++k) {
                            c[k] = mesh.vertices[q * 4 + k] + Vector3(o.x * outline, o.y * outline, 0);
                            uv[k] = mesh.uvs[q * 4 + k];
                            Color v = oc;
                            // Follows the glyph's own alpha, so text faded by vertex edits fades
                            // its outline too: an outline alpha of 0.5 with a vertex alpha of 51
                            // gives 0.5 * 0.2 = 0.1.
                            v.a *= mesh.colors32[q * 4 + k].a / 255.0f;
                            col[k] = Color32::FromColor(v);
                        }
                        builder.AddQuad(c, uv, col);
                    }
                continue;
            }
            // Passes the layout's vertices straight through, four in a row per quad, which is how
            // edits made through textInfo reach the screen.
            for (size_t q = 0; q < quads; ++q) builder.AddQuad(&mesh.vertices[q * 4], &mesh.uvs[q * 4], &mesh.colors32[q * 4]);
        }
    }
}

}  // namespace engine
