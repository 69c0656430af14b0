// The tag patterns run on std::regex (ECMAScript grammar). That grammar has lookahead and
// lazy repetition but no named groups, so each pattern keeps its value in the first
// capture group where a named group would otherwise hold it.
#include "game/dialogue/dialogue_utility.h"

#include <cctype>
#include <charconv>
#include <regex>

#include "engine/core/log.h"

namespace game {

namespace {

// A tag's value runs lazily up to the closing ">" (or a "/" or the end of the text).
const std::regex& PausePattern() {
    // Built once, on first use, since compiling a regex is costly. Group 1 holds the value: a tag
    // reading p:short gives "short". The opening bracket directly before "p:" keeps this pattern
    // from matching sp or portrait tags. The dot does not match a line break, so a tag split over
    // two lines is left in the text.
    static const std::regex re("<p:((.*?((?=>)|(/|$))))>");
    return re;
}
const std::regex& SpeedPattern() {
    static const std::regex re("<sp:((.*?((?=>)|(/|$))))>");
    return re;
}
const std::regex& AnimStartPattern() {
    static const std::regex re("<anim:((.*?((?=>)|(/|$))))>");
    return re;
}
const std::regex& AnimEndPattern() {
    // There is no capture group here, so HandleTags hands the handler an empty value.
    static const std::regex re("</anim>");
    return re;
}
const std::regex& SoundPattern() {
    static const std::regex re("<sound:((.*?((?=>)|(/|$))))>");
    return re;
}
const std::regex& PortraitPattern() {
    static const std::regex re("<portrait:((.*?((?=>)|(/|$))))>");
    return re;
}

// Calls `make(value)` for every match in order, with the match's position in visible
// characters, then removes every match.
template <class Make>
std::string HandleTags(const std::string& message, const std::regex& pattern, std::vector<DialogueCommand>& result,
                       Make make) {
    // The match iterator points into message, so the text must stay unchanged until the loop ends.
    // Positions are measured with the tags still present, which works because tags count as
    // nothing: in "Hi " followed by a pause tag and "there", the tag starts at byte 3 and its
    // command gets position 3, just before the "t".
    for (auto it = std::sregex_iterator(message.begin(), message.end(), pattern); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        const int32_t position =
            DialogueUtility::VisibleCharactersUpToIndex(message, static_cast<size_t>(m.position(0)));
        // size() counts the whole match as well as the groups, so a pattern without groups has
        // size 1.
        const std::string value = m.size() > 1 ? m.str(1) : std::string();
        make(position, value, result);
    }
    // Removes tags whose handler added no command too, such as an unknown pause.
    return std::regex_replace(message, pattern, "");
}

bool StartsWithSprite(std::string_view message, size_t i, size_t index) {
    // The word has to end before index, so a sprite tag cut off by index inside its name is not
    // counted.
    return i + 6 < index && message.substr(i, 6) == "sprite";
}

// The result is a view into the caller's characters and lives no longer than they do. The casts
// matter because std::isspace is undefined for negative char values, which UTF-8 bytes can be.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Equal lengths are what make indexing b with a's index valid below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const std::map<std::string, float, std::less<>>& DialogueUtility::PauseDictionary() {
    // Names are matched exactly, letter case included: "short" is found and "Short" is not, unlike
    // the animation names.
    static const std::map<std::string, float, std::less<>> pauses{
        {"tiny", 0.1f}, {"short", 0.25f}, {"normal", 0.666f}, {"long", 1.0f}, {"read", 2.0f}};
    return pauses;
}

// Each handler works on the text left by the one before. The commands therefore come out grouped
// by kind rather than sorted by position, and a reader has to select them by position. Positions
// from different passes still agree, because a tag that a later pass will remove already counts as
// nothing.
std::vector<DialogueCommand> DialogueUtility::ProcessInputString(std::string_view message,
                                                                 std::string& processedMessage) {
    std::vector<DialogueCommand> result;
    processedMessage = std::string(message);
    processedMessage = HandlePauseTags(processedMessage, result);
    processedMessage = HandleSpeedTags(processedMessage, result);
    processedMessage = HandleAnimStartTags(processedMessage, result);
    processedMessage = HandleAnimEndTags(processedMessage, result);
    processedMessage = HandleSoundTags(processedMessage, result);
    processedMessage = HandlePortraitTags(processedMessage, result);
    return result;
}

std::string DialogueUtility::HandlePauseTags(const std::string& message, std::vector<DialogueCommand>& result) {
    return HandleTags(message, PausePattern(), result, [](int32_t position, const std::string& value, auto& out) {
        auto it = PauseDictionary().find(value);
        // A pause with a name of its own is a writing mistake: say so and type on.
        if (it == PauseDictionary().end()) {
            // No command is added, but the tag still disappears from the shown text.
            engine::Log::Error("Unknown pause name: " + value);
            return;
        }
        DialogueCommand c;
        c.position = position;
        c.type = DialogueCommandType::Pause;
        c.floatValue = it->second;
        out.push_back(c);
    });
}

std::string DialogueUtility::HandleSpeedTags(const std::string& message, std::vector<DialogueCommand>& result) {
    return HandleTags(message, SpeedPattern(), result, [](int32_t position, const std::string& value, auto& out) {
        DialogueCommand c;
        c.position = position;
        c.type = DialogueCommandType::TextSpeedChange;
        // A view into value, which outlives the parsing below.
        const std::string_view v = Trim(value);
        float speed = 0;
        const char* first = v.data();
        const char* last = v.data() + v.size();
        // std::from_chars does not accept a leading plus sign, so it is skipped by hand and "+30"
        // reads as 30.
        if (!v.empty() && *first == '+') ++first;
        auto [end, ec] = std::from_chars(first, last, speed, std::chars_format::general);
        // The whole value has to be a number. "30" gives 30, while "30x" stops early with end
        // short of last and gives 150, as does an empty value.
        c.floatValue = (v.empty() || ec != std::errc() || end != last) ? DEFAULT_TEXT_SPEED : speed;
        out.push_back(c);
    });
}

std::string DialogueUtility::HandleAnimStartTags(const std::string& message, std::vector<DialogueCommand>& result) {
    return HandleTags(message, AnimStartPattern(), result, [](int32_t position, const std::string& value, auto& out) {
        DialogueCommand c;
        c.position = position;
        c.type = DialogueCommandType::AnimStart;
        // An unknown name still yields a start command, of type none, so the starts and ends keep
        // matching in number when they are paired later.
        c.textAnimValue = GetTextAnimationType(value);
        out.push_back(c);
    });
}

std::string DialogueUtility::HandleAnimEndTags(const std::string& message, std::vector<DialogueCommand>& result) {
    return HandleTags(message, AnimEndPattern(), result, [](int32_t position, const std::string&, auto& out) {
        DialogueCommand c;
        c.position = position;
        c.type = DialogueCommandType::AnimEnd;
        out.push_back(c);
    });
}

std::string DialogueUtility::HandleSoundTags(const std::string& message, std::vector<DialogueCommand>& result) {
    return HandleTags(message, SoundPattern(), result, [](int32_t position, const std::string& value, auto& out) {
        DialogueCommand c;
        c.position = position;
        c.type = DialogueCommandType::Sound;
        // Kept exactly as written, spaces included; PlaySound appends it to a resource path.
        c.stringValue = value;
        out.push_back(c);
    });
}

std::string DialogueUtility::HandlePortraitTags(const std::string& message, std::vector<DialogueCommand>& result) {
    return HandleTags(message, PortraitPattern(), result, [](int32_t position, const std::string& value, auto& out) {
        DialogueCommand c;
        c.position = position;
        c.type = DialogueCommandType::Portrait;
        c.stringValue = value;
        out.push_back(c);
    });
}

TextAnimationType DialogueUtility::GetTextAnimationType(std::string_view stringVal) {
    if (EqualsIgnoreCase(stringVal, "none")) return TextAnimationType::none;
    if (EqualsIgnoreCase(stringVal, "shake")) return TextAnimationType::shake;
    if (EqualsIgnoreCase(stringVal, "wave")) return TextAnimationType::wave;
    engine::Log::Error("Invalid Text Animation Type: " + std::string(stringVal));
    return TextAnimationType::none;
}

int32_t DialogueUtility::VisibleCharactersUpToIndex(std::string_view message, size_t index) {
    // An index past the end means the whole message.
    index = std::min(index, message.size());
    bool insideTag = false;
    int32_t count = 0;
    for (size_t i = 0; i < index; ++i) {
        const char c = message[i];
        if (c == '<') {
            insideTag = true;
            if (StartsWithSprite(message, i, index)) ++count;
        } else if (c == '>') {
            insideTag = false;
        } else if (insideTag) {
            // Tested at each character inside a tag, and true where the word begins. For a 10-byte
            // tag "sprite=0" in brackets and index 10, the test at i = 1 finds 7 < 10 and adds
            // one.
            if (StartsWithSprite(message, i, index)) ++count;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;  // the lead byte of a code point; continuation bytes add nothing
        }
    }
    // For "é", a bold tag and "x", the result is 2: the two bytes of "é" count once, the tag adds
    // nothing and "x" adds one.
    return count;
}

}  // namespace game
