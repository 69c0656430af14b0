// Parsing and matching of route patterns.
#include "server/route_pattern.h"

#include <stdexcept>

namespace server {

const std::string& RouteArgs::Get(std::string_view name) const {
    // Static, so the reference returned for a missing name outlives the call. A found value's
    // reference points into `fields` instead, and a later Add may invalidate it.
    static const std::string EMPTY;
    for (const auto& [key, value] : fields) {
        if (key == name) return value;
    }
    return EMPTY;
}

std::optional<std::string> RouteArgs::Find(std::string_view name) const {
    for (const auto& [key, value] : fields) {
        if (key == name) return value;
    }
    return std::nullopt;
}

// True for a segment that is present but empty, which Get cannot tell from one left off.
bool RouteArgs::Has(std::string_view name) const { return Find(name).has_value(); }

RoutePattern::RoutePattern(std::string_view pattern) {
    size_t start = 0;
    bool optionalSeen = false;
    // `<=` lets the part after a final slash count as a segment: "a/" gives the literals "a" and
    // "", and an empty pattern gives one empty literal.
    while (start <= pattern.size()) {
        size_t end = pattern.find('/', start);
        if (end == std::string_view::npos) end = pattern.size();
        std::string_view segment = pattern.substr(start, end - start);
        bool named = segment.size() >= 2 && segment.front() == '{' && segment.back() == '}';
        if (named) {
            std::string_view name = segment.substr(1, segment.size() - 2);
            bool optional = !name.empty() && name.back() == '?';
            if (optional) name.remove_suffix(1);
            // Both "{}" and "{?}" end up here with an empty name.
            if (name.empty() || name.find_first_of("{}?/") != std::string_view::npos)
                throw std::invalid_argument("bad segment name in route " + std::string(pattern));
            if (!optional && optionalSeen)
                throw std::invalid_argument("required segment after an optional one in " + std::string(pattern));
            optionalSeen |= optional;
            if (!optional) ++required;
            names.emplace_back(name);
        } else {
            // Matches compares literals by position from the front, so they have to come before
            // all names.
            if (!names.empty())
                throw std::invalid_argument("literal segment after a named one in " + std::string(pattern));
            if (segment.find_first_of("{}") != std::string_view::npos)
                throw std::invalid_argument("stray brace in route " + std::string(pattern));
            literals.emplace_back(segment);
        }
        start = end + 1;
    }
}

bool RoutePattern::Matches(const std::vector<std::string>& raw) const {
    if (raw.size() < literals.size()) return false;
    for (size_t i = 0; i < literals.size(); ++i) {
        if (raw[i] != literals[i]) return false;
    }
    // Cannot wrap below zero, because shorter paths were refused above. With
    // "upload/draft/{user}/{slot}" four segments leave a count of 2, which matches; three or five
    // leave 1 or 3, which do not.
    size_t count = raw.size() - literals.size();
    return count >= required && count <= names.size();
}

}  // namespace server
