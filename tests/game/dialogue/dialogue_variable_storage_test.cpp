// The store's kind rules: lookups try text, then bool, then number, and never convert;
// a name may sit in two maps; the whole-set replace ignores its flag; the newest store is
// the instance, and a new one starts empty.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/dialogue/dialogue_variable_storage.h"

namespace {

using engine::dialogue::Value;
using engine::dialogue::ValueType;
using game::DialogueVariableStorage;

// Exercises the variable store alone, with no runner reading or writing it. The instance is static
// and reaches beyond one test, so the world is reset both before the store is made and after the
// test. A value goes in through SetValue or SetAllVariables and is read back by kind, by name
// alone, or from the maps directly, so a test can tell what a lookup reports from what is really
// held.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Reset();
        storage = engine::GameObject::Create("Storage")->AddComponent<DialogueVariableStorage>();
    }
    void TearDown() override { engine::World::Reset(); }
    DialogueVariableStorage* storage = nullptr;
};

// `result` is what the output must hold even when nothing is found: the empty value of the asked
// kind, or empty text for Any.
struct Lookup {
    const char* name;
    ValueType type;
    bool found;
    Value result;
};

TEST_F(StorageTest, LookupsFollowTheKindOrderWithoutConversion) {
    storage->SetValue("$n", 3.0f);
    // A string literal converts to bool more readily than to std::string; the $t lookups prove it
    // is kept as text.
    storage->SetValue("$t", "words");
    storage->SetValue("$b", true);
    storage->SetValue("$both", "text");  // the same name as text and as bool
    storage->SetValue("$both", false);
    const Lookup cases[] = {
        {"$n", ValueType::Number, true, 3.0f},
        {"$n", ValueType::Text, false, std::string()},
        {"$n", ValueType::Bool, false, false},
        {"$n", ValueType::Any, true, 3.0f},
        {"$t", ValueType::Text, true, std::string("words")},
        {"$t", ValueType::Number, false, 0.0f},
        {"$b", ValueType::Bool, true, true},
        {"$b", ValueType::Any, true, true},
        {"$both", ValueType::Bool, false, false},  // the text is found first and is no bool
        {"$both", ValueType::Text, true, std::string("text")},
        {"$missing", ValueType::Number, false, 0.0f},
        {"$missing", ValueType::Any, false, std::string()},
    };
    for (const Lookup& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + std::to_string(static_cast<int>(c.type)));
        // Starts with a number no case expects, so a failed lookup that left the output alone
        // would show.
        Value result = 123.0f;
        EXPECT_EQ(storage->TryGetValue(c.name, c.type, result), c.found);
        EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(storage->dialogueBools.at("$both"), false);
    EXPECT_TRUE(storage->Contains("$both"));
    EXPECT_FALSE(storage->Contains("both"));  // names keep their "$"
}

TEST_F(StorageTest, SetAllReplacesWhateverTheFlagAndGetAllGivesTheMapsThemselves) {
    for (bool clear : {false, true}) {
        storage->SetValue("$old", 1.0f);
        storage->SetAllVariables({{"$f", 2.0f}}, {{"$s", "x"}}, {{"$b", true}}, clear);
        EXPECT_FALSE(storage->Contains("$old")) << clear;
        EXPECT_TRUE(storage->Contains("$f") && storage->Contains("$s") && storage->Contains("$b"));
    }
    auto [floats, strings, bools] = storage->GetAllVariables();
    floats["$new"] = 5.0f;
    EXPECT_TRUE(storage->Contains("$new"));
    strings.clear();
    bools.clear();
    // $f is still in the number map here, as only text and bools were emptied by hand.
    storage->Clear();
    EXPECT_FALSE(storage->Contains("$f"));
}

TEST_F(StorageTest, TheNewestStoreIsTheInstanceAndStartsEmpty) {
    EXPECT_EQ(DialogueVariableStorage::instance.Get(), storage);
    storage->SetValue("$kept", true);
    auto* next = engine::GameObject::Create("Next scene")->AddComponent<DialogueVariableStorage>();
    EXPECT_EQ(DialogueVariableStorage::instance.Get(), next);
    EXPECT_FALSE(next->Contains("$kept"));
    // The older store is still alive, yet the instance becomes null and does not fall back to it.
    engine::Object::DestroyImmediate(next->gameObject());
    EXPECT_EQ(DialogueVariableStorage::instance.Get(), nullptr);
}

}  // namespace
