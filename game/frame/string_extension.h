// Rich-text wrapping of strings with colour and size tags for the text renderer.
// Depends only on the standard library.
#pragma once

#include <string>
#include <string_view>

namespace game {

class StringExtension {
public:
    // "<color={clr}>{str}</color>"; `clr` is a colour name or "#RRGGBB[AA]".
    static std::string Color(std::string_view str, std::string_view clr);
    // "<size={size}%>{str}</size>"; `size` in percent of the label's size.
    static std::string Size(std::string_view str, int size);
};

}  // namespace game
