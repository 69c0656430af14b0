// Deployment settings of the client's server connection: the API base URL (ends in
// "/api/"), the image host, the web site's base URL for the painting viewer and user
// pages, and the constants of the request-token scheme. --server URL (or UseServer)
// points all of them at another server. The default host is a placeholder under the
// reserved .example domain: a deployment sets its own. Plain data, main thread only.
// Depends on the protocol's token settings.
#pragma once

#include <string>
#include <string_view>

#include "protocol/token_scheme.h"

namespace game {

class NetSettings {
public:
    static constexpr const char* DEFAULT_API_BASE_URL = "https://overpaint.example/api/";
    static constexpr const char* DEFAULT_IMAGE_HOST = "https://overpaint.example/images/";
    static constexpr const char* DEFAULT_WEB_BASE_URL = "https://overpaint.example/";

    static std::string apiBaseUrl;
    static std::string imageHost;
    static std::string webBaseUrl;
    static protocol::TokenSettings tokenSettings;

    // Points every URL at the server whose root is `serverUrl` ("http://host:port" with or
    // without a trailing "/", or its "/api/" URL): API under "api/", images under
    // "images/", web pages at the root. False (and nothing changed) for a URL that is not
    // http:// or https:// with a host.
    static bool UseServer(std::string_view serverUrl);
    // Back to the defaults.
    static void Reset();

    // The painting viewer page and a user's page.
    static std::string ViewUrl(std::string_view pieceId);
    static std::string UserPageUrl(std::string_view username);
};

}  // namespace game
