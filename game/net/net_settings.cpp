// The settings' defaults and the mapping of one server root onto the three URLs.
#include "game/net/net_settings.h"

#include "protocol/uri_escape.h"

namespace game {

// Maps one server root onto three base URLs that all end in a slash, so callers append a relative
// path without adding a separator. UseServer checks a working copy first and assigns the three
// together at the end, so a rejected URL leaves the previous server in force. The page builders
// read the shared web base at each call and follow the latest switch.
std::string NetSettings::apiBaseUrl = DEFAULT_API_BASE_URL;
std::string NetSettings::imageHost = DEFAULT_IMAGE_HOST;
std::string NetSettings::webBaseUrl = DEFAULT_WEB_BASE_URL;
protocol::TokenSettings NetSettings::tokenSettings = protocol::TokenSettings::Default();

bool NetSettings::UseServer(std::string_view serverUrl) {
    std::string root(serverUrl);
    size_t schemeEnd = root.find("://");
    if (schemeEnd == std::string::npos) return false;
    std::string scheme = root.substr(0, schemeEnd);
    if (scheme != "http" && scheme != "https") return false;
    size_t hostStart = schemeEnd + 3;
    if (hostStart >= root.size() || root[hostStart] == '/') return false;
    if (root.find_first_of("?#", hostStart) != std::string::npos) return false;

    if (root.back() != '/') root.push_back('/');
    constexpr std::string_view API = "api/";
    // A root given as its API URL: drop the "api/" path segment (never part of the host).
    if (root.ends_with(API)) {
        size_t slash = root.size() - API.size() - 1;
        if (slash > hostStart && root[slash] == '/') root.resize(root.size() - API.size());
    }
    apiBaseUrl = root + "api/";
    imageHost = root + "images/";
    webBaseUrl = root;
    return true;
}

void NetSettings::Reset() {
    apiBaseUrl = DEFAULT_API_BASE_URL;
    imageHost = DEFAULT_IMAGE_HOST;
    webBaseUrl = DEFAULT_WEB_BASE_URL;
    tokenSettings = protocol::TokenSettings::Default();
}

std::string NetSettings::ViewUrl(std::string_view pieceId) {
    return webBaseUrl + "view/" + protocol::EscapePathSegment(pieceId);
}

std::string NetSettings::UserPageUrl(std::string_view username) {
    return webBaseUrl + "user/" + protocol::EscapePathSegment(username);
}

}  // namespace game
