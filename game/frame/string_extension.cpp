#include "game/frame/string_extension.h"

namespace game {

std::string StringExtension::Color(std::string_view str, std::string_view clr) {
    std::string out;
    // The fixed parts take 7 + 1 + 8 = 16 characters, so the appends fit the reserved room.
    out.reserve(str.size() + clr.size() + 16);
    out.append("<color=").append(clr).append(">").append(str).append("</color>");
    return out;
}

std::string StringExtension::Size(std::string_view str, int size) {
    std::string out;
    // The fixed parts take 15 characters, which leaves 5 for the digits.
    out.reserve(str.size() + 20);
    out.append("<size=").append(std::to_string(size)).append("%>").append(str).append("</size>");
    return out;
}

}  // namespace game
