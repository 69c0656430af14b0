// Reading a line's markup into commands: where each command acts (in visible characters
// of the final text, whatever other tags surround it), the values read from each tag
// kind, and how unknown names and odd values are taken.
#include "game/dialogue/dialogue_utility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

using game::DialogueCommand;
using game::DialogueCommandType;
using game::DialogueUtility;
using game::TextAnimationType;
using Type = DialogueCommandType;

namespace {

struct Expected {
    Type type;
    int position;
};

std::vector<Expected> Kinds(const std::vector<DialogueCommand>& commands) {
    std::vector<Expected> out;
    for (const auto& c : commands) out.push_back({c.type, c.position});
    return out;
}

bool operator==(const Expected& a, const Expected& b) { return a.type == b.type && a.position == b.position; }

void PrintTo(const Expected& e, std::ostream* os) {
    *os << "{type " << static_cast<int>(e.type) << ", at " << e.position << "}";
}

TEST(ProcessInputString, PositionsCountVisibleCharactersOfTheFinalText) {
    struct Case {
        const char* message;
        const char* processed;
        std::vector<Expected> commands;  // in handling order: pauses, speeds, anims, ends, sounds, portraits
    };
    const Case cases[] = {
        {"ab<p:long>cd", "abcd", {{Type::Pause, 2}}},
        // Tags of later kinds are still in the text when a pause is placed: they count nothing.
        {"<sound:bell>a<p:short>b", "ab", {{Type::Pause, 1}, {Type::Sound, 0}}},
        // A colour tag takes no position; the pause acts before the first coloured letter.
        {"hi <color=#f00><p:tiny>red</color>", "hi <color=#f00>red</color>", {{Type::Pause, 3}}},
        {"<anim:wave>wa<anim:shake>sh</anim>ve</anim>!", "washve!",
         {{Type::AnimStart, 0}, {Type::AnimStart, 2}, {Type::AnimEnd, 4}, {Type::AnimEnd, 6}}},
        {"<sp:10>slow<sp:40> fast", "slow fast", {{Type::TextSpeedChange, 0}, {Type::TextSpeedChange, 4}}},
        {"<portrait:smile>Hello<sound:bell>", "Hello", {{Type::Sound, 5}, {Type::Portrait, 0}}},
        // Unknown tags stay for the label and count nothing; an inline picture counts one.
        {"a<wobble>b<p:short>c", "a<wobble>bc", {{Type::Pause, 2}}},
        {"a<sprite=star>b<p:short>c", "a<sprite=star>bc", {{Type::Pause, 3}}},
        // Letters of several bytes count once each.
        {"caf\xC3\xA9<p:short>!", "caf\xC3\xA9!", {{Type::Pause, 4}}},
        {"no tags at all", "no tags at all", {}},
    };
    for (const Case& c : cases) {
        std::string processed;
        std::vector<DialogueCommand> commands = DialogueUtility::ProcessInputString(c.message, processed);
        EXPECT_EQ(processed, c.processed) << c.message;
        EXPECT_EQ(Kinds(commands), c.commands) << c.message;
    }
}

TEST(ProcessInputString, ReadsEachTagsValue) {
    std::string processed;
    auto commands = DialogueUtility::ProcessInputString(
        "<p:read>a<sp:12.5>b<sp:fast>c<anim:WAVE>d</anim><sound:door_creak><portrait:frown>", processed);
    ASSERT_EQ(commands.size(), 7u);
    EXPECT_EQ(commands[0].type, Type::Pause);
    EXPECT_FLOAT_EQ(commands[0].floatValue, 2.0f);
    EXPECT_FLOAT_EQ(commands[1].floatValue, 12.5f);
    EXPECT_FLOAT_EQ(commands[2].floatValue, DialogueUtility::DEFAULT_TEXT_SPEED) << "not a number";
    EXPECT_EQ(commands[3].textAnimValue, TextAnimationType::wave) << "names ignore letter case";
    EXPECT_EQ(commands[4].type, Type::AnimEnd);
    EXPECT_EQ(commands[5].stringValue, "door_creak");
    EXPECT_EQ(commands[6].stringValue, "frown");
    EXPECT_EQ(processed, "abcd");
}

TEST(ProcessInputString, NamedPausesHaveTheirLengths) {
    const std::pair<const char*, float> pauses[] = {
        {"tiny", 0.1f}, {"short", 0.25f}, {"normal", 0.666f}, {"long", 1.0f}, {"read", 2.0f}};
    for (auto [name, seconds] : pauses) {
        std::string processed;
        auto commands = DialogueUtility::ProcessInputString(std::string("x<p:") + name + ">y", processed);
        ASSERT_EQ(commands.size(), 1u) << name;
        EXPECT_FLOAT_EQ(commands[0].floatValue, seconds) << name;
    }
}

TEST(ProcessInputString, AnUnknownPauseNameIsLoggedAndReadAsNoPause) {
    engine::LogCapture log;
    std::string processed;
    auto commands = DialogueUtility::ProcessInputString("wait<p:forever> here<p:short>!", processed);
    EXPECT_EQ(processed, "wait here!");
    ASSERT_EQ(commands.size(), 1u) << "only the known pause remains";
    EXPECT_EQ(commands[0].position, 9);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "forever"));
}

TEST(GetTextAnimationType, NamesInAnyCaseAndUnknownNamesLogged) {
    const std::pair<const char*, TextAnimationType> names[] = {
        {"wave", TextAnimationType::wave}, {"WAVE", TextAnimationType::wave}, {"Shake", TextAnimationType::shake},
        {"none", TextAnimationType::none}};
    for (auto [name, type] : names) {
        engine::LogCapture log;
        EXPECT_EQ(DialogueUtility::GetTextAnimationType(name), type) << name;
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << name;
    }
    engine::LogCapture log;
    EXPECT_EQ(DialogueUtility::GetTextAnimationType("wobble"), TextAnimationType::none);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Invalid Text Animation Type: wobble"));
}

TEST(VisibleCharactersUpToIndex, TagsCountNothingButInlinePictures) {
    struct Case {
        const char* message;
        size_t index;
        int visible;
    };
    const Case cases[] = {
        {"hello", 0, 0},
        {"hello", 3, 3},
        {"hello", 99, 5},                   // past the end: the whole text
        {"<b>bold</b>", 11, 4},
        {"<b>bo", 2, 0},                    // inside an open tag
        {"a>b", 3, 2},                      // a stray ">" never counts
        {"x<sprite=1>y", 12, 3},            // the picture is one character
        {"x<sprite", 8, 1},                 // the word must lie before the index
        {"\xE6\x97\xA5\xE6\x9C\xAC", 6, 2}, // two letters of three bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogueUtility::VisibleCharactersUpToIndex(c.message, c.index), c.visible)
            << c.message << " up to " << c.index;
}

}  // namespace
