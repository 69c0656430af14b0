// Entity tags of replies and the If-None-Match test against them, shared by every
// part of the server that lets a client revalidate what it holds. Pure string work:
// no sockets, files or storage.
#pragma once

#include <string>

namespace server {

// True when an If-None-Match header names `etag` (or is "*"). Weak tags ("W/")
// compare by their opaque part, as the weak comparison that If-None-Match uses.
bool EntityTagMatches(const std::string& ifNoneMatch, const std::string& etag);

}  // namespace server
