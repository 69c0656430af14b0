// The external links the link portals open, and the colours a portal cycles through for
// each. The addresses are deployment settings (defaults below; the command line or a test
// may change them). Depends on the engine's colours.
#pragma once

#include <string>
#include <vector>

#include "engine/math/color.h"

namespace game {

enum class ExternalLink { Discord = 0, Duskhold = 1 };

// Where the links go.
struct ExternalLinkSettings {
    static constexpr const char* DEFAULT_CHAT_INVITE_URL = "https://overpaint.org/community";
    static constexpr const char* DEFAULT_PARTNER_STORE_URL = "https://overpaint.org/partner-game";
    static std::string chatInviteUrl;     // the game's chat community invite
    static std::string partnerStoreUrl;   // the partner game's store page
    static void Reset();
};

class ExternalLinkExtensions {
public:
    static const std::vector<engine::Color> DISCORD_COLORS;
    static const std::vector<engine::Color> DH_COLORS;
    // The address to open; empty for any other value.
    static std::string LinkText(ExternalLink externalLink);
    // The colours of the link kind; a single opaque white for any other value.
    static std::vector<engine::Color> LinkColors(ExternalLink externalLink);
};

}  // namespace game
