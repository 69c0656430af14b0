// A key checking against a stored one must agree with recording a second key and comparing
// the two: any changed, missing or extra value is a difference, wherever it falls.
// Depends on UIDrawKey alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui_draw_key.h"

using namespace engine;

namespace {

struct Values {
    std::string text = "Sunset over the bay";
    float size = 36;
    Vector3 position{0, 2, 3};
    bool active = true;
    int extra = 0;  // how many trailing words to add
};

void PutAll(UIDrawKey& key, const Values& v) {
    key.Put(v.active);
    key.Put(std::string_view(v.text));
    key.Put(v.size);
    key.Put(v.position);
    for (int i = 0; i < v.extra; ++i) key.Put(static_cast<uint32_t>(i));
}

}  // namespace

TEST(UIDrawKeyTest, CheckingAgreesWithRecordingAndComparing) {
    struct Case {
        const char* change;
        std::function<void(Values&)> apply;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Values&) {}},
        {"first word", [](Values& v) { v.active = false; }},
        {"a letter inside the text", [](Values& v) { v.text[7] = 'O'; }},
        {"the text's last, padded word", [](Values& v) { v.text += "s"; }},
        {"the text shorter", [](Values& v) { v.text.pop_back(); }},
        {"the text empty", [](Values& v) { v.text.clear(); }},
        {"the last word", [](Values& v) { v.position.z = 4; }},
        {"a word more", [](Values& v) { v.extra = 1; }},
        {"minus zero for zero (values compare by their bits)", [](Values& v) { v.position.x = -0.0f; }},
    };
    const Values original;
    UIDrawKey stored;
    PutAll(stored, original);
    for (const Case& c : cases) {
        Values changed = original;
        c.apply(changed);
        UIDrawKey recorded;
        PutAll(recorded, changed);
        UIDrawKey checking;
        checking.BeginCheck(stored);
        PutAll(checking, changed);
        EXPECT_EQ(checking.matchesStored(), recorded == stored) << c.change;
        EXPECT_EQ(checking.differs(), !(recorded == stored)) << c.change;
    }
    // A key that stops short of the stored one differs without any word having differed.
    UIDrawKey shorter;
    shorter.BeginCheck(stored);
    shorter.Put(true);
    EXPECT_FALSE(shorter.differs());
    EXPECT_FALSE(shorter.matchesStored());
    // Clearing goes back to recording.
    shorter.Clear();
    PutAll(shorter, original);
    EXPECT_TRUE(shorter == stored);
}
