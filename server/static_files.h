// The files of a folder served over HTTP under one mount point ("/play/": the
// game's web build). Answers GET and HEAD with the content type of the file's
// extension, a compressed copy when the client takes one (a ".br" or ".gz" file
// beside the original, else gzip made here and kept in memory), cache headers
// (hashed names are immutable, everything else is revalidated by its ETag) and,
// when asked for, the cross-origin isolation headers a page needs for
// SharedArrayBuffer and threads.
//
// A request never reaches outside the folder: every segment is decoded and
// checked ("..", ".", hidden names, backslashes, NUL and encoded slashes are
// refused), and the path with its symbolic links resolved must still lie inside
// the folder.
//
// Must not depend on sockets, the storage or the game's routes: it sees only
// ApiRequest and the file system.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "server/http_types.h"

namespace server {

struct StaticFilesOptions {
    // Adds Cross-Origin-Opener-Policy and Cross-Origin-Embedder-Policy to every
    // reply, so the page is cross-origin isolated (threads need it).
    bool crossOriginIsolation = false;
    // Bytes of gzip made here that are kept for the next request.
    size_t compressedCacheBytes = 128u * 1024 * 1024;
};

class StaticFiles {
public:
    // An empty `root` serves nothing: every request gets 404.
    explicit StaticFiles(std::string root = {}, StaticFilesOptions options = {});
    ~StaticFiles();
    StaticFiles(const StaticFiles&) = delete;
    StaticFiles& operator=(const StaticFiles&) = delete;

    bool Enabled() const { return !root.empty(); }

    // `mount` is the path the folder is served under ("/play/"), `rest` the
    // request path after it, still percent-escaped. Any thread may call this.
    ApiResponse Serve(const ApiRequest& request, std::string_view mount, std::string_view rest) const;

    // The Content-Type of a file name, by its extension.
    static std::string ContentTypeOf(std::string_view name);
    // A name with a part of 8 or more lower-case hex digits ("game.3fa4c2d1.wasm",
    // "app-0123abcd.js"): its bytes never change under that name.
    static bool IsHashedName(std::string_view name);
    // Whether the Accept-Encoding header takes `coding` ("gzip", "br").
    static bool AcceptsEncoding(std::string_view acceptEncoding, std::string_view coding);

private:
    struct GzipCache;
    std::filesystem::path root;  // canonical; empty when nothing is served
    StaticFilesOptions options;
    std::unique_ptr<GzipCache> gzipCache;
};

}  // namespace server
