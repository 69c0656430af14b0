// Path patterns of the API's routes with named segments: "upload/draft/{user}/{slot}"
// has two literal segments and two named ones; "{theme?}" may be left off (only
// at the end). Handlers read segments by name from RouteArgs instead of by
// position, so a route can gain a segment without shifting every reader.
//
// Must not depend on HTTP, the storage or the handlers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// The named segments of one matched path, decoded, in path order.
class RouteArgs {
public:
    void Add(std::string name, std::string value) { fields.emplace_back(std::move(name), std::move(value)); }
    // The segment's value; empty when the path left it off.
    const std::string& Get(std::string_view name) const;
    // The value when the path has the segment (perhaps empty), else nothing.
    std::optional<std::string> Find(std::string_view name) const;
    bool Has(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields; }

private:
    std::vector<std::pair<std::string, std::string>> fields;
};

class RoutePattern {
public:
    // Throws std::invalid_argument for a named segment before a literal one, an
    // optional one before a required one, or a malformed name.
    explicit RoutePattern(std::string_view pattern);

    // Whether the raw (still escaped) segments have this pattern's literals and
    // a number of further segments it accepts.
    bool Matches(const std::vector<std::string>& raw) const;
    const std::vector<std::string>& Literals() const { return literals; }
    // Names of the segments after the literals, in order.
    const std::vector<std::string>& Names() const { return names; }
    size_t Required() const { return required; }

private:
    std::vector<std::string> literals;
    std::vector<std::string> names;
    size_t required = 0;
};

}  // namespace server
