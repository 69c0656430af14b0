// Fuzzes the server's reading of a request line's target: the split into path and
// query, the route matching with its path-segment unescaping (through the log's
// redacted route, which runs the same matcher), the query values handlers read, and
// the whole request handling behind them (session check, image and page paths)
// against an empty store. Depends on the server module only.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/server_fixture.h"
#include "server/handlers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const METHODS[] = {"GET", "POST", "HEAD", "PUT"};
    fuzz::FuzzInput input(data, size);
    server::ApiRequest request;
    request.method = METHODS[input.Pick(4)];
    std::string target = input.Part();
    request.body = std::string(input.Rest());
    request.contentType = "application/x-www-form-urlencoded";
    request.remoteAddress = "127.0.0.1";

    server::SplitTarget(target, request.path, request.query);
    if (target.find('?') == std::string::npos) {
        FUZZ_CHECK(request.path == target && request.query.empty());
    } else {
        FUZZ_CHECK(request.path + "?" + request.query == target);
    }

    FUZZ_CHECK(!server::RedactedRoute(request).empty());

    auto& fixture = fuzz::ServerFixture::Get();
    server::ApiResponse response = fixture.App().Handle(request);
    FUZZ_CHECK(response.status >= 100 && response.status <= 599);
    std::string line = fixture.App().LogLine(request, response, 1.0);
    FUZZ_CHECK(!line.empty());

    server::PresenceTable presence(60000);
    server::RequestContext ctx{request, fixture.Storage(), fixture.App().Images(), fixture.App().Config(), presence, 0, {}, {}, {}, nullptr, {}};
    for (const char* key : {"token", "userId", "id", "page", ""}) {
        std::string value = ctx.QueryValue(key);
        if (auto number = server::ParseBoundedInt(value, 0, 1000)) FUZZ_CHECK(*number >= 0 && *number <= 1000);
    }
    return 0;
}
