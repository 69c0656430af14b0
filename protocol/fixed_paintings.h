// The fixed step-one paintings: seven that fixed canvases placed in scenes take in turn,
// and one featured painting. Their ids are shared by the game, which shows them, and
// the game's own server, which makes sure it holds a painting under each, so a fixed
// canvas always finds its image there. No socket, engine or storage code may be
// included here.
#pragma once

#include <array>
#include <string_view>

namespace protocol {

inline constexpr std::array<std::string_view, 7> FIXED_PAINTING_IDS{
    "4180339_1577836800_2", "7720151_1580515200_2", "2649913_1583020800_2", "9031774_1585699200_2",
    "5517208_1588291200_2", "3386042_1590969600_2", "8862410_1593561600_2"};
inline constexpr std::string_view FEATURED_PAINTING_ID = "6043187_1596240000_2";

// The name under the image host of a painting's step-one image: "1_", the id, ".png".
inline constexpr std::string_view STEP_ONE_IMAGE_PREFIX = "1_";

}  // namespace protocol
