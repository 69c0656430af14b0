// Fuzzes the server's form bodies (x-www-form-urlencoded): a body that reads must
// read the same again after its fields are escaped the way the client escapes them,
// and the number and id checks the handlers apply to field values must keep their
// bounds. Depends on the server module and the protocol's escaping.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "protocol/uri_escape.h"
#include "server/handlers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), data ? size : 0);
    auto fields = server::ParseForm(body);
    if (!fields) return 0;

    std::string again;
    for (const auto& [key, value] : *fields) {
        if (!again.empty()) again += '&';
        again += protocol::EscapeQueryComponent(key) + "=" + protocol::EscapeQueryComponent(value);
        if (auto number = server::ParseBoundedInt(value, -5, 1000000)) {
            FUZZ_CHECK(*number >= -5 && *number <= 1000000);
            FUZZ_CHECK(std::to_string(*number) == value || value.front() == '0');
        }
        if (server::IsValidUserId(value)) FUZZ_CHECK(value.size() == 32);
    }
    auto reread = server::ParseForm(again);
    FUZZ_CHECK(reread && *reread == *fields);
    return 0;
}
