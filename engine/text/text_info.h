// What a laid-out text is made of: quads grouped into meshes (one per texture), and one
// record per character pointing at its quad. A component may rewrite the vertex positions
// and colours of the meshes every frame (the dialogue reveal does) and push them back to
// the label. Positions are in the label's local space (y up), in layout units.
// Depends only on the math types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {

// What a mesh samples: a page of the glyph atlas or an inline picture.
struct TextTextureRef {
    enum class Kind { AtlasPage, Sprite } kind = Kind::AtlasPage;
    int index = 0;           // atlas page, or sprite number in TextInfo::sprites
    bool operator==(const TextTextureRef&) const = default;
};

struct TextMeshInfo {
    TextTextureRef texture;
    // Four vertices per quad: bottom-left, top-left, top-right, bottom-right.
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<Color32> colors32;
    std::vector<uint32_t> indices;  // two triangles per quad
    int vertexCount() const { return static_cast<int>(vertices.size()); }
};

struct TextCharacterInfo {
    char32_t character = 0;      // 0 for an inline picture
    bool isVisible = false;      // has a quad (not white space, not a line break)
    bool isSprite = false;
    int meshIndex = -1;          // into TextInfo::meshInfo, when visible
    int vertexIndex = -1;        // first of its four vertices, when visible
    int lineNumber = 0;
    float pointSize = 0;         // the font size it was laid out at
    Vector2 origin;              // pen position on the baseline
    float xAdvance = 0;          // pen position after it
    Vector2 bottomLeft, topRight;  // its quad's corners
    Color32 color;
};

struct TextLineInfo {
    int firstCharacterIndex = 0;
    int lastCharacterIndex = -1;
    float baseline = 0;          // y of the baseline
    float ascender = 0, descender = 0;  // above and below the baseline (descender negative)
    float width = 0;             // without trailing spaces
};

struct TextSpriteRef {
    std::string name;
    int index = -1;
};

struct TextInfo {
    std::vector<TextCharacterInfo> characterInfo;
    std::vector<TextMeshInfo> meshInfo;
    std::vector<TextLineInfo> lineInfo;
    std::vector<TextSpriteRef> sprites;  // inline pictures, by order of first use
    int characterCount() const { return static_cast<int>(characterInfo.size()); }
    int lineCount() const { return static_cast<int>(lineInfo.size()); }
    float preferredWidth = 0;   // widest line without any wrapping
    float preferredHeight = 0;  // from the first line's top to the last line's bottom, as wrapped
    int missingGlyphCount = 0;  // characters shown as a replacement box
};

}  // namespace engine
