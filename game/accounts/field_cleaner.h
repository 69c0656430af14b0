// FieldCleaner: keeps account text fields (user names, e-mail addresses) to the characters
// the server's accounts use, stripping everything else as it is typed. Password fields are
// never cleaned: a password is taken exactly as typed. Depends on the engine's InputField
// only; it knows nothing of the pages that use it.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class InputField;
}

namespace game {

class FieldCleaner {
public:
    // From now on every change of the field's text is cleaned in place.
    static void Attach(engine::InputField& inputField);
    // `strIn` without every character outside a-z, 0-9 and ! @ _ + - . (upper-case
    // letters, spaces and anything else are dropped, not converted).
    static std::string CleanInput(std::string_view strIn);
};

}  // namespace game
