// The account fields' cleaner: which characters stay, and that a field it is attached to
// is cleaned as it is typed into and settles after one more notification.
#include "game/accounts/field_cleaner.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_factory.h"
#include "tests/game/accounts/kiosk_fixture.h"

namespace {

using game::FieldCleaner;

TEST(FieldCleaner, KeepsOnlyLowerCaseLettersDigitsAndFewMarks) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"ann@example.com", "ann@example.com"},
        {"a!b_c+d-e.f@g", "a!b_c+d-e.f@g"},
        {"Ann Smith", "nnmith"},              // upper case and spaces are dropped, not lowered
        {"0123456789", "0123456789"},
        {"tab\there\nnew", "tabherenew"},
        {"<b>x</b>", "bxb"},                  // markup characters go
        {"a\\b/c?d#e%f&g=h", "abcdefgh"},     // path and query characters go
        {"caf\xC3\xA9", "caf"},               // a multi-byte character goes whole
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FieldCleaner::CleanInput(c.in), c.out) << c.in;
}

class FieldCleanerAttached : public kiosktest::KioskTest {};

TEST_F(FieldCleanerAttached, CleansTheFieldAsItChangesAndSettles) {
    engine::Canvas* canvas = engine::UIFactory::CreateScreenCanvas("Form");
    engine::InputField* field = engine::UIFactory::CreateInputField(canvas->transform(), "Name", "", {0.5f, 0.5f}, {0, 0});
    FieldCleaner::Attach(*field);
    std::vector<std::string> seen;
    field->onValueChanged.Add([&](const std::string& text) { seen.push_back(text); });
    field->SetText("Bob Ray!");
    EXPECT_EQ(field->text(), "obay!");
    field->SetText("obay!7");
    EXPECT_EQ(field->text(), "obay!7");
    // The dirty text, then its cleaned form once; a clean text changes nothing more.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "obay!7");
    for (const std::string& s : seen) EXPECT_TRUE(s == FieldCleaner::CleanInput(s) || s == "Bob Ray!") << s;
}

}  // namespace
