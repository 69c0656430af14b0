/*
 * Mirrors glyph atlas pages as textures on demand, copying a page's pixels and applying them only
 * when its version differs from the one last copied.
 */
#include "engine/text/atlas_textures.h"

#include <cstring>

#include "engine/text/glyph_atlas.h"

namespace engine {

std::shared_ptr<Texture2D> AtlasTextures::Page(int page) {
    struct Entry {
        std::shared_ptr<Texture2D> texture;
        uint64_t version = 0;
    };
    // Static, so textures persist between calls. The list grows with the atlas and never shrinks,
    // so an index keeps its texture.
    static std::vector<Entry> entries;
    const auto& pages = GlyphAtlas::Instance().pages();
    if (page < 0 || page >= static_cast<int>(pages.size())) return nullptr;
    if (entries.size() < pages.size()) entries.resize(pages.size());
    Entry& e = entries[static_cast<size_t>(page)];
    const AtlasPage& p = pages[static_cast<size_t>(page)];
    if (!e.texture) {
        e.texture = Texture2D::Create(p.width, p.height);
        e.texture->name = "Glyph atlas " + std::to_string(page);
        e.texture->filterMode = FilterMode::Bilinear;
    }
    if (e.version != p.version) {
        std::span<Color32> dst = e.texture->MutablePixels32();
        // Compared in bytes, four per pixel, so memcpy cannot run past either buffer.
        if (dst.size() * 4 == p.rgba.size()) std::memcpy(dst.data(), p.rgba.data(), p.rgba.size());
        e.texture->Apply();
        e.version = p.version;
    }
    return e.texture;
}

}  // namespace engine
