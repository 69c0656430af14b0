/*
 * Maps each link kind to its address and its colours. The addresses are mutable process-wide
 * settings that start at the defaults and return to them through Reset, while the colour lists are
 * constant. LinkText reads the settings on every call, so a changed address applies from the next
 * call on.
 */
#include "game/frame/external_link.h"

namespace game {

std::string ExternalLinkSettings::chatInviteUrl = DEFAULT_CHAT_INVITE_URL;
std::string ExternalLinkSettings::partnerStoreUrl = DEFAULT_PARTNER_STORE_URL;

void ExternalLinkSettings::Reset() {
    chatInviteUrl = DEFAULT_CHAT_INVITE_URL;
    partnerStoreUrl = DEFAULT_PARTNER_STORE_URL;
}

const std::vector<engine::Color> ExternalLinkExtensions::DISCORD_COLORS = {
    {0.345098f, 0.3960784f, 0.9490196f, 1}, {0.215686f, 0.223529f, 0.243137f, 1}, {1, 1, 1, 1}};
const std::vector<engine::Color> ExternalLinkExtensions::DH_COLORS = {
    {0, 0, 0, 1}, {1, 0.2941176f, 0.2941176f, 1}, {0.22352941f, 0.898f, 0.83529f, 1}};

std::string ExternalLinkExtensions::LinkText(ExternalLink externalLink) {
    switch (externalLink) {
        case ExternalLink::Discord: return ExternalLinkSettings::chatInviteUrl;
        case ExternalLink::Duskhold: return ExternalLinkSettings::partnerStoreUrl;
        default: return "";
    }
}

// Returns a copy, so a caller may alter its list without touching the shared constants.
std::vector<engine::Color> ExternalLinkExtensions::LinkColors(ExternalLink externalLink) {
    switch (externalLink) {
        case ExternalLink::Discord: return DISCORD_COLORS;
        case ExternalLink::Duskhold: return DH_COLORS;
        default: return {engine::Color(1, 1, 1, 1)};
    }
}

}  // namespace game
