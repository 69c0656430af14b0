// Addresses compared as 16 bytes, IPv4 ones mapped into IPv6, so "10.0.0.1"
// and "::ffff:10.0.0.1" are one host and one prefix rule serves both.
#include "server/trusted_proxies.h"

#include <boost/asio/ip/address.hpp>

namespace server {
namespace {

std::string Trim(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// The text of an address as the server writes it elsewhere: IPv4-mapped
// addresses as plain IPv4.
std::string Canonical(const std::string& text) {
    boost::system::error_code ec;
    auto address = boost::asio::ip::make_address(text, ec);
    if (ec) return "";
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

}  // namespace

std::optional<std::array<uint8_t, 16>> TrustedProxies::Parse(const std::string& text) {
    boost::system::error_code ec;
    auto address = boost::asio::ip::make_address(text, ec);
    if (ec) return std::nullopt;
    if (address.is_v4()) return boost::asio::ip::make_address_v6(boost::asio::ip::v4_mapped, address.to_v4()).to_bytes();
    return address.to_v6().to_bytes();
}

bool TrustedProxies::Add(const std::string& entry) {
    std::string text = Trim(entry);
    size_t slash = text.find('/');
    auto bytes = Parse(text.substr(0, slash));
    if (!bytes) return false;
    bool v4 = text.find(':') == std::string::npos;
    int bits = 128;
    if (slash != std::string::npos) {
        std::string digits = text.substr(slash + 1);
        if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        int prefix = std::stoi(digits);
        if (prefix > (v4 ? 32 : 128)) return false;
        bits = v4 ? 96 + prefix : prefix;
    }
    ranges.push_back({*bytes, bits});
    return true;
}

bool TrustedProxies::Trusts(const std::array<uint8_t, 16>& address) const {
    for (const Range& range : ranges) {
        bool inside = true;
        for (int i = 0; i < 16 && inside; ++i) {
            int bits = std::min(8, std::max(0, range.bits - i * 8));
            uint8_t mask = static_cast<uint8_t>(0xff00 >> bits);
            inside = (address[i] & mask) == (range.bytes[i] & mask);
        }
        if (inside) return true;
    }
    return false;
}

bool TrustedProxies::Trusts(const std::string& address) const {
    auto bytes = Parse(address);
    return bytes && Trusts(*bytes);
}

std::string TrustedProxies::ClientAddress(const std::string& peer, const std::string& forwardedFor) const {
    if (forwardedFor.empty() || !Trusts(peer)) return peer;
    std::string client = peer;
    size_t end = forwardedFor.size();  // the hops not yet read are [0, end)
    while (true) {
        size_t comma = end == 0 ? std::string::npos : forwardedFor.rfind(',', end - 1);
        size_t start = comma == std::string::npos ? 0 : comma + 1;
        auto bytes = Parse(Trim(forwardedFor.substr(start, end - start)));
        // Garbage in the header was put there by the hop before the last one
        // trusted: that trusted hop is as far as the chain can be followed.
        if (!bytes) return client;
        client = Canonical(Trim(forwardedFor.substr(start, end - start)));
        if (!Trusts(*bytes) || comma == std::string::npos) return client;
        end = comma;
    }
}

}  // namespace server
