// If-None-Match against one entity tag.
#include "server/entity_tag.h"

namespace server {

// Cuts the header at commas, trims blanks and a leading "W/" from each piece, and stops at the
// first that equals `etag` or "*". An empty header matches nothing. `etag` is compared as given,
// so it must not carry "W/".
bool EntityTagMatches(const std::string& ifNoneMatch, const std::string& etag) {
    size_t start = 0;
    while (start < ifNoneMatch.size()) {
        size_t comma = ifNoneMatch.find(',', start);
        std::string tag = ifNoneMatch.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t first = tag.find_first_not_of(" \t"), last = tag.find_last_not_of(" \t");
        tag = first == std::string::npos ? "" : tag.substr(first, last - first + 1);
        if (tag.rfind("W/", 0) == 0) tag = tag.substr(2);
        if (tag == etag || tag == "*") return true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return false;
}

}  // namespace server
