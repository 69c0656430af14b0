// The cleaner works byte by byte: every allowed character is ASCII, so a multi-byte
// UTF-8 sequence is dropped whole and no half character can remain.
#include "game/accounts/field_cleaner.h"

#include "engine/ui/input_field.h"

namespace game {

namespace {

bool Allowed(char c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    switch (c) {
        case '!':
        case '@':
        case '_':
        case '+':
        case '-':
        case '.': return true;
        default: return false;
    }
}

}  // namespace

std::string FieldCleaner::CleanInput(std::string_view strIn) {
    std::string out;
    out.reserve(strIn.size());
    for (char c : strIn)
        if (Allowed(c)) out += c;
    return out;
}

void FieldCleaner::Attach(engine::InputField& inputField) {
    engine::Ref<engine::InputField> field(&inputField);
    // Setting the cleaned text raises the notification once more; it then finds nothing
    // to remove and stops there.
    inputField.onValueChanged.Add(field, [field](const std::string& text) {
        engine::InputField* f = field.Get();
        if (!f) return;
        std::string cleaned = CleanInput(text);
        if (cleaned != text) f->SetText(cleaned);
    });
}

}  // namespace game
