// The markup parser. Styles are kept in a small table so that long texts with a few tags
// stay cheap; a stack per tag kind gives nesting with the innermost tag winning.
#include "engine/text/rich_text.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "engine/text/utf8.h"

namespace engine {

namespace {

// Turns marked-up text into a flat list of elements, characters or sprites, that refer by index to
// a table of styles. Parse looks for '<', has SplitTag cut the inside into name and value, and
// updates a colour stack, a size stack and an underline depth. From these, refreshStyle picks the
// style index that later elements receive. Whatever is not accepted as a tag comes out as ordinary
// text, so mistakes in markup stay visible. Tags hold views into the input, which must outlive the
// parse.
std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Removes one pair of matching quotes around a value.
std::string_view Unquote(std::string_view s) {
    s = Trim(s);
    // The length check keeps a lone quote from matching itself. Spaces inside the quotes are kept,
    // since trimming happens only before they are removed.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

bool ParseFloat(std::string_view s, float& out) {
    s = Trim(s);
    if (s.empty()) return false;
    // strtof needs a terminated string, which a view into the text does not provide.
    std::string tmp(s);
    char* end = nullptr;
    out = std::strtof(tmp.c_str(), &end);
    // The whole text must be consumed, so "12abc" fails, as do infinities and NaN. `out` may have
    // been written even when the result is false.
    return end == tmp.c_str() + tmp.size() && std::isfinite(out);
}

// At most one of value and attributes is filled: value when '=' directly follows the name,
// attributes otherwise.
struct Tag {
    bool closing = false;
    std::string name;       // lower case
    std::string_view value; // after '=' (raw), empty when none
    bool hasValue = false;
    std::string_view attributes;  // the rest after the name, for sprite name="…"
};

// Splits the inside of "<…>" into name and value; false when it cannot be a tag.
bool SplitTag(std::string_view inner, Tag& tag) {
    if (inner.empty()) return false;
    if (inner.front() == '/') {
        tag.closing = true;
        inner.remove_prefix(1);
    }
    size_t n = 0;
    while (n < inner.size() && (std::isalpha(static_cast<unsigned char>(inner[n])))) ++n;
    // A tag needs at least one letter up front, so "<3" stays text.
    if (n == 0) return false;
    tag.name = Lower(inner.substr(0, n));
    std::string_view rest = inner.substr(n);
    if (!rest.empty() && rest.front() == '=') {
        tag.hasValue = true;
        tag.value = rest.substr(1);
    } else {
        tag.attributes = rest;
        // Anything after the name has to be set off by a space: "u2" is refused. "color =red"
        // passes here but has no value, so Parse leaves it as text.
        if (!Trim(rest).empty() && !std::isspace(static_cast<unsigned char>(rest.front()))) return false;
    }
    return true;
}

// Reads attribute `key` from ` name="x" index=3`.
bool FindAttribute(std::string_view attrs, std::string_view key, std::string& out) {
    // Only the search uses the lower-case copy. It has the same length, so its positions also fit
    // `attrs`, from which the value is taken with its case intact.
    std::string lower = Lower(attrs);
    size_t pos = 0;
    while ((pos = lower.find(key, pos)) != std::string::npos) {
        // The key must begin a word; otherwise "name" would be found inside "filename=".
        bool startOk = pos == 0 || std::isspace(static_cast<unsigned char>(lower[pos - 1]));
        size_t eq = pos + key.size();
        while (eq < lower.size() && lower[eq] == ' ') ++eq;
        if (startOk && eq < lower.size() && lower[eq] == '=') {
            std::string_view v = attrs.substr(eq + 1);
            v = Trim(v);
            if (!v.empty() && (v.front() == '"' || v.front() == '\'')) {
                size_t close = v.find(v.front(), 1);
                if (close == std::string_view::npos) return false;
                out = std::string(v.substr(1, close - 1));
            } else {
                size_t end = 0;
                while (end < v.size() && !std::isspace(static_cast<unsigned char>(v[end]))) ++end;
                out = std::string(v.substr(0, end));
            }
            // An empty value counts as not found.
            return !out.empty();
        }
        pos += key.size();
    }
    return false;
}

}  // namespace

bool RichText::ParseColor(std::string_view value, Color& out) {
    value = Unquote(value);
    if (value.empty()) return false;
    if (value.front() == '#') {
        std::string hex(value.substr(1));
        if (hex.size() == 3 || hex.size() == 4) {
            // Short forms double each digit: "#f80" becomes "ff8800", and a fourth digit supplies
            // the alpha pair.
            std::string wide;
            for (char c : hex) { wide.push_back(c); wide.push_back(c); }
            hex = wide;
        }
        if (hex.size() != 6 && hex.size() != 8) return false;
        return Color::TryParseHtml(hex.c_str(), out);
    }
    struct Named { const char* name; Color color; };
    static const Named NAMES[] = {
        {"black", {0, 0, 0, 1}},          {"white", {1, 1, 1, 1}},
        {"red", {1, 0, 0, 1}},            {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},           {"yellow", {1, 1, 0, 1}},
        {"orange", {1, 0.5f, 0, 1}},      {"purple", {0.63f, 0.13f, 0.94f, 1}},
        {"cyan", {0, 1, 1, 1}},           {"magenta", {1, 0, 1, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},  {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"brown", {0.6f, 0.4f, 0.2f, 1}}, {"pink", {1, 0.75f, 0.8f, 1}},
    };
    std::string lower = Lower(value);
    for (const auto& n : NAMES)
        if (lower == n.name) {
            out = n.color;
            return true;
        }
    // An unknown name leaves `out` untouched.
    return false;
}

std::u32string RichText::PlainText() const {
    std::u32string s;
    // Each sprite becomes exactly one placeholder character, so positions in the string equal
    // positions in `elements`.
    for (const auto& e : elements) s.push_back(e.isSprite ? U'\uFFFC' : e.character);
    return s;
}

RichText RichText::Parse(std::string_view text, float baseSize, bool richText) {
    RichText rt;
    RichTextStyle base;
    base.size = baseSize;
    // Entry 0 is the untagged style; currentStyle starts there, so text before the first tag needs
    // no refresh.
    rt.styles.push_back(base);

    std::vector<Color> colorStack;
    std::vector<float> sizeStack;
    // Underline has no value to restore, so a count is enough: in "<u><u>a</u>b</u>" the b is
    // still underlined.
    int underlineDepth = 0;
    int currentStyle = 0;

    // Rebuilds the style from the stacks and reuses an equal entry, so the table grows only with
    // distinct styles. It has to run after every change to the stacks or the depth, before more
    // elements are added.
    auto refreshStyle = [&]() {
        RichTextStyle s;
        if (!colorStack.empty()) s.color = colorStack.back();
        s.size = sizeStack.empty() ? baseSize : sizeStack.back();
        s.underline = underlineDepth > 0;
        for (size_t i = 0; i < rt.styles.size(); ++i)
            if (rt.styles[i] == s) {
                currentStyle = static_cast<int>(i);
                return;
            }
        rt.styles.push_back(s);
        currentStyle = static_cast<int>(rt.styles.size()) - 1;
    };
    auto literal = [&](std::string_view bytes) {
        // Pieces are cut only next to '<' or '>', which never occur inside a multi-byte UTF-8
        // sequence, so decoding them separately splits no character.
        for (char32_t cp : Utf8::Decode(bytes)) {
            RichTextElement e;
            e.character = cp;
            e.styleIndex = currentStyle;
            rt.elements.push_back(std::move(e));
        }
    };

    size_t i = 0;
    while (i < text.size()) {
        size_t lt = richText ? text.find('<', i) : std::string_view::npos;
        if (lt == std::string_view::npos) {
            literal(text.substr(i));
            break;
        }
        literal(text.substr(i, lt - i));
        size_t gt = text.find('>', lt + 1);
        size_t nextLt = text.find('<', lt + 1);
        // In "a < b <u>" the first '<' meets another before any '>', so it becomes text and the
        // scan resumes right behind it, still finding "<u>".
        if (gt == std::string_view::npos || (nextLt != std::string_view::npos && nextLt < gt)) {
            // No closing bracket before the next tag: the '<' is an ordinary character.
            literal(text.substr(lt, 1));
            i = lt + 1;
            continue;
        }
        std::string_view inner = text.substr(lt + 1, gt - lt - 1);
        Tag tag;
        bool handled = false;
        if (SplitTag(inner, tag)) {
            if (tag.closing) {
                // Skips the slash and the name; anything left but spaces, as in "</color=red>",
                // makes the tag ordinary text.
                bool empty = Trim(inner.substr(1 + tag.name.size())).empty();
                // A closing tag pops only its own kind, so tags may overlap:
                // "<color=red><size=20></color>" ends the red and keeps the size. Without an open
                // tag of that kind it stays text.
                if (empty && tag.name == "color" && !colorStack.empty()) {
                    colorStack.pop_back();
                    handled = true;
                } else if (empty && tag.name == "size" && !sizeStack.empty()) {
                    sizeStack.pop_back();
                    handled = true;
                } else if (empty && tag.name == "u" && underlineDepth > 0) {
                    --underlineDepth;
                    handled = true;
                }
                if (handled) refreshStyle();
            } else if (tag.name == "color" && tag.hasValue) {
                Color c;
                // The stack changes only once the colour has parsed, so a bad value leaves the
                // current colour alone.
                if (ParseColor(tag.value, c)) {
                    colorStack.push_back(c);
                    refreshStyle();
                    handled = true;
                }
            } else if (tag.name == "size" && tag.hasValue) {
                std::string v(Unquote(tag.value));
                float current = sizeStack.empty() ? baseSize : sizeStack.back();
                float amount = 0;
                bool ok = false;
                float result = 0;
                // With a base size of 20, "150%" gives 30. Percentages refer to the base size, not
                // the enclosing one.
                if (!v.empty() && v.back() == '%') {
                    ok = ParseFloat(std::string_view(v).substr(0, v.size() - 1), amount);
                    result = baseSize * amount / 100.0f;
                } else if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
                    ok = ParseFloat(std::string_view(v).substr(1), amount);
                    result = current + (v.front() == '+' ? amount : -amount);
                } else {
                    std::string_view num = v;
                    // "18px" is read as 18; a bare "px" is left whole and then fails as a number.
                    if (num.size() > 2 && Lower(num.substr(num.size() - 2)) == "px") num.remove_suffix(2);
                    ok = ParseFloat(num, amount);
                    result = amount;
                }
                // Bounds the final size, not the amount: "-40" inside 20 gives -20, is refused and
                // appears as text.
                if (ok && result > 0 && result < 10000) {
                    sizeStack.push_back(result);
                    refreshStyle();
                    handled = true;
                }
            } else if (tag.name == "u" && !tag.hasValue && Trim(tag.attributes).empty()) {
                ++underlineDepth;
                refreshStyle();
                handled = true;
            } else if (tag.name == "sprite") {
                // The sprite takes the style in force at its position. A value after '=' is read
                // as a name, and a name attribute takes precedence over an index.
                RichTextElement e;
                e.isSprite = true;
                e.styleIndex = currentStyle;
                std::string value;
                if (tag.hasValue) {
                    value = std::string(Unquote(tag.value));
                    if (!value.empty()) {
                        e.spriteName = value;
                        handled = true;
                    }
                } else if (FindAttribute(tag.attributes, "name", value)) {
                    e.spriteName = value;
                    handled = true;
                } else if (FindAttribute(tag.attributes, "index", value)) {
                    int idx = -1;
                    auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), idx);
                    // The digits must use up the whole value, so "3a" is refused, as is a negative
                    // index.
                    if (ec == std::errc() && p == value.data() + value.size() && idx >= 0) {
                        e.spriteIndex = idx;
                        handled = true;
                    }
                }
                if (handled) rt.elements.push_back(std::move(e));
            }
        }
        if (handled) {
            i = gt + 1;
        } else {
            // Only the '<' is put out here. The scan then resumes behind it and adds the rest as
            // text, so "<b>" appears unchanged.
            literal(text.substr(lt, 1));
            i = lt + 1;
        }
    }
    return rt;
}

}  // namespace engine
