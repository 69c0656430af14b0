// DialogueUtility: reads the inline markup of a dialogue line (pauses, typing speed,
// animated passages, sounds, portraits) into timed commands and gives back the line with
// that markup removed. A command's position counts visible characters of the final text,
// so the other rich-text tags the label understands (colours, sizes) take no position.
// Depends on the standard library and the engine's log only; nothing of the UI.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class DialogueCommandType { Pause = 0, TextSpeedChange = 1, AnimStart = 2, AnimEnd = 3, Sound = 4, Portrait = 5 };

enum class TextAnimationType { none = 0, shake = 1, wave = 2 };

struct DialogueCommand {
    int32_t position = 0;  // the visible character before which it acts
    DialogueCommandType type = DialogueCommandType::Pause;
    float floatValue = 0;
    std::string stringValue;
    TextAnimationType textAnimValue = TextAnimationType::none;
};

struct TextAnimInfo {
    int32_t startIndex = 0;  // first animated visible character
    int32_t endIndex = 0;    // first character after the range
    TextAnimationType type = TextAnimationType::none;
};

class DialogueUtility {
public:
    // Characters per second of a speed tag whose value is not a number.
    static constexpr float DEFAULT_TEXT_SPEED = 150.0f;

    // Seconds of each named pause.
    static const std::map<std::string, float, std::less<>>& PauseDictionary();

    // The commands of `message` in handling order (pauses, speeds, animation starts and
    // ends, sounds, portraits), and the message without those tags.
    static std::vector<DialogueCommand> ProcessInputString(std::string_view message, std::string& processedMessage);

    // The animation named by `stringVal` in any letter case; `none` (and an error in the
    // log) for a name that is none of them.
    static TextAnimationType GetTextAnimationType(std::string_view stringVal);

    // How many characters of `message` before byte `index` are shown: rich-text tags count
    // nothing, except that a tag naming an inline sprite counts as one. Counts code points
    // of UTF-8 text, as the label lays them out.
    static int32_t VisibleCharactersUpToIndex(std::string_view message, size_t index);

    // One handler per tag kind: each adds the commands of its tags in order of appearance
    // and returns the message without them.
    static std::string HandlePauseTags(const std::string& message, std::vector<DialogueCommand>& result);
    static std::string HandleSpeedTags(const std::string& message, std::vector<DialogueCommand>& result);
    static std::string HandleAnimStartTags(const std::string& message, std::vector<DialogueCommand>& result);
    static std::string HandleAnimEndTags(const std::string& message, std::vector<DialogueCommand>& result);
    static std::string HandleSoundTags(const std::string& message, std::vector<DialogueCommand>& result);
    static std::string HandlePortraitTags(const std::string& message, std::vector<DialogueCommand>& result);
};

}  // namespace game
