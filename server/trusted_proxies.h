// Which connections come from a proxy of the host's own, and the client's
// address behind one. A proxy appends the address it heard from to
// "X-Forwarded-For", so only the entries added by trusted proxies can be
// believed: the client's address is the last entry, read from the right, that
// is not a trusted proxy itself. A connection from anywhere else keeps its own
// address whatever the header says, so a client cannot pick the address its
// rate limits and votes are counted under.
//
// Must not depend on sockets, HTTP or the storage interface.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

class TrustedProxies {
public:
    // Adds "ADDRESS" or "ADDRESS/BITS" (IPv4 or IPv6); false when it is neither.
    bool Add(const std::string& entry);
    bool Empty() const { return ranges.empty(); }
    bool Trusts(const std::string& address) const;
    // The address requests from `peer` are counted under; `forwardedFor` is the
    // request's X-Forwarded-For header (all of its lines joined by commas).
    std::string ClientAddress(const std::string& peer, const std::string& forwardedFor) const;

private:
    struct Range {
        std::array<uint8_t, 16> bytes{};  // IPv4 as IPv4-mapped IPv6
        int bits = 0;                     // of the 128
    };
    static std::optional<std::array<uint8_t, 16>> Parse(const std::string& address);
    bool Trusts(const std::array<uint8_t, 16>& address) const;
    std::vector<Range> ranges;
};

}  // namespace server
