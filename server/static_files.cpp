// Serving a folder: path checks, the choice of representation, cache headers.
#include "server/static_files.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "protocol/uri_escape.h"
#include "server/entity_tag.h"

namespace server {
namespace fs = std::filesystem;

namespace {

// Files smaller than this gain too little from gzip made on the fly to be worth it.
constexpr size_t MIN_GZIP_BYTES = 1024;
// Larger ones are sent as they are (zlib takes 32-bit lengths; no web build comes near).
constexpr size_t MAX_GZIP_BYTES = 512u * 1024 * 1024;
constexpr const char* IMMUTABLE = "public, max-age=31536000, immutable";
// Unhashed names change their bytes with every build: the client keeps them but
// asks with the ETag each time, which costs a 304 when nothing changed.
constexpr const char* REVALIDATE = "no-cache";

struct TypeRow {
    const char* extension;
    const char* type;
    bool compressible;
};

constexpr TypeRow TYPES[] = {
    {"html", "text/html; charset=utf-8", true},
    {"htm", "text/html; charset=utf-8", true},
    {"js", "text/javascript; charset=utf-8", true},
    {"mjs", "text/javascript; charset=utf-8", true},
    {"css", "text/css; charset=utf-8", true},
    {"json", "application/json", true},
    {"map", "application/json", true},
    {"webmanifest", "application/manifest+json", true},
    {"txt", "text/plain; charset=utf-8", true},
    {"csv", "text/csv; charset=utf-8", true},
    {"xml", "application/xml", true},
    {"svg", "image/svg+xml", true},
    {"wasm", "application/wasm", true},
    // Preloaded file packages: assets and fonts, mostly uncompressed.
    {"data", "application/octet-stream", true},
    {"bin", "application/octet-stream", true},
    {"ttf", "font/ttf", true},
    {"otf", "font/otf", true},
    {"woff", "font/woff", false},
    {"woff2", "font/woff2", false},
    {"png", "image/png", false},
    {"jpg", "image/jpeg", false},
    {"jpeg", "image/jpeg", false},
    {"gif", "image/gif", false},
    {"webp", "image/webp", false},
    {"avif", "image/avif", false},
    {"ico", "image/x-icon", false},
    {"wav", "audio/wav", true},
    {"ogg", "audio/ogg", false},
    {"mp3", "audio/mpeg", false},
    {"webm", "video/webm", false},
    {"mp4", "video/mp4", false},
    {"gz", "application/gzip", false},
    {"br", "application/octet-stream", false},
};

const TypeRow* RowOf(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const TypeRow& row : TYPES)
        if (extension == row.extension) return &row;
    return nullptr;
}

bool IsHtml(std::string_view name) {
    const TypeRow* row = RowOf(name);
    return row && std::string_view(row->type).rfind("text/html", 0) == 0;
}

// True when `path` (canonical) is `root` or lies below it.
bool IsInside(const fs::path& path, const fs::path& root) {
    auto [rootEnd, pathAt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end();
}

// A regular file inside `root` after its links are followed, and what stat says of it.
struct FoundFile {
    fs::path path;  // canonical
    struct stat info {};
};

std::optional<FoundFile> FindInside(const fs::path& candidate, const fs::path& root) {
    std::error_code ec;
    fs::path resolved = fs::canonical(candidate, ec);
    if (ec || !IsInside(resolved, root)) return std::nullopt;
    FoundFile found;
    if (::stat(resolved.c_str(), &found.info) != 0 || !S_ISREG(found.info.st_mode)) return std::nullopt;
    found.path = std::move(resolved);
    return found;
}

int64_t ModifiedNs(const struct stat& info) {
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Size and modification time: any rewrite of the file changes the tag.
std::string StatTag(const struct stat& info, const char* coding) {
    char tag[80];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx%s\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(ModifiedNs(info)), coding);
    return tag;
}

// The whole file, `size` bytes as stat saw it; nothing when it has changed size since.
std::optional<std::string> ReadWhole(const fs::path& path, off_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()) || in.peek() != std::ifstream::traits_type::eof())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> Gzip(const std::string& bytes) {
    z_stream stream{};
    // 15 window bits plus 16: a gzip wrapper rather than zlib's.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

std::string Trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    if (first == std::string_view::npos) return {};
    std::string out(text.substr(first, last - first + 1));
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A file being rewritten (a build in progress) while it was read: its bytes no
// longer match the tag already chosen, so none are sent.
ApiResponse Changing() {
    ApiResponse r = ApiResponse::Text(503, "the file is changing");
    r.headers.emplace_back("Retry-After", "1");
    return r;
}

}  // namespace

// Gzip made here, by canonical path; an entry is used only while the file's
// size and time are the ones it was made from.
struct StaticFiles::GzipCache {
    struct Entry {
        std::string tag;
        std::shared_ptr<const std::string> bytes;
    };
    std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;
    size_t bytes = 0;
};

StaticFiles::StaticFiles(std::string folder, StaticFilesOptions o)
    : options(o), gzipCache(std::make_unique<GzipCache>()) {
    if (folder.empty()) return;
    std::error_code ec;
    root = fs::canonical(folder, ec);
    if (ec || !fs::is_directory(root, ec)) throw std::runtime_error("not a folder to serve: " + folder);
}

StaticFiles::~StaticFiles() = default;

std::string StaticFiles::ContentTypeOf(std::string_view name) {
    const TypeRow* row = RowOf(name);
    return row ? row->type : "application/octet-stream";
}

bool StaticFiles::IsHashedName(std::string_view name) {
    size_t dot = name.rfind('.');
    std::string_view stem = name.substr(0, dot);
    size_t run = 0;
    bool allHex = true;
    for (size_t i = 0; i <= stem.size(); ++i) {
        char c = i < stem.size() ? stem[i] : '.';
        if (c == '.' || c == '-' || c == '_') {
            if (allHex && run >= 8) return true;
            run = 0;
            allHex = true;
        } else {
            allHex = allHex && (std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'));
            ++run;
        }
    }
    return false;
}

bool StaticFiles::AcceptsEncoding(std::string_view header, std::string_view coding) {
    std::optional<bool> named, any;
    size_t start = 0;
    while (start <= header.size()) {
        size_t comma = header.find(',', start);
        std::string_view item =
            header.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        size_t semicolon = item.find(';');
        std::string name = Trimmed(item.substr(0, semicolon));
        bool wanted = true;
        if (semicolon != std::string_view::npos) {
            std::string parameter = Trimmed(item.substr(semicolon + 1));
            if (parameter.rfind("q=", 0) == 0) wanted = std::strtod(parameter.c_str() + 2, nullptr) > 0;
        }
        if (name == coding) named = wanted;
        if (name == "*") any = wanted;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return named ? *named : any.value_or(false);
}

ApiResponse StaticFiles::Serve(const ApiRequest& request, std::string_view mount, std::string_view rest) const {
    if (request.method != "GET" && request.method != "HEAD") {
        ApiResponse r = ApiResponse::Text(405, "method not allowed");
        r.headers.emplace_back("Allow", "GET, HEAD");
        return r;
    }
    if (root.empty()) return ApiResponse::Text(404, "not found");

    // Each segment is judged after decoding, so "%2e%2e", "%2f" and "%5c" are
    // what they spell. The empty last segment of "dir/" asks for its index.
    fs::path relative;
    std::string escaped;  // the same path escaped anew, for a redirect
    bool wantsIndex = rest.empty() || rest.back() == '/';
    size_t start = 0;
    while (start < rest.size()) {
        size_t slash = rest.find('/', start);
        std::string_view raw =
            rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        auto segment = protocol::DecodePathSegment(raw);
        if (!segment) return ApiResponse::Text(400, "bad escape in path");
        // Hidden names (".git", ".env", "." and "..") are never served.
        if (segment->empty() || segment->front() == '.' ||
            segment->find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
            return ApiResponse::Text(404, "not found");
        relative /= *segment;
        escaped += protocol::EscapePathSegment(*segment);
        if (slash == std::string_view::npos) break;
        escaped += "/";
        start = slash + 1;
    }

    std::error_code ec;
    fs::path requested = root / relative;
    if (!wantsIndex) {
        fs::path resolved = fs::canonical(requested, ec);
        if (!ec && IsInside(resolved, root) && fs::is_directory(resolved, ec)) {
            // "game" for the folder "game/": its relative links need the slash.
            ApiResponse r = ApiResponse::Text(301, "moved");
            r.headers.emplace_back("Location", std::string(mount) + escaped + "/");
            return r;
        }
    }
    if (wantsIndex) requested /= "index.html";
    auto file = FindInside(requested, root);
    if (!file) return ApiResponse::Text(404, "not found");

    const std::string name = requested.filename().string();
    const TypeRow* row = RowOf(name);
    const bool compressible = row && row->compressible;

    ApiResponse r;
    r.contentType = ContentTypeOf(name);
    r.headers.emplace_back("Cache-Control", IsHtml(name) || !IsHashedName(name) ? REVALIDATE : IMMUTABLE);
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (compressible) r.headers.emplace_back("Vary", "Accept-Encoding");
    if (options.crossOriginIsolation) {
        r.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
        r.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
    }

    // The representation: a compressed file beside the original when the client
    // takes it and it is no older than the original (a stale one is from an
    // earlier build), else gzip made here, else the file itself.
    std::string coding, etag;
    std::optional<FoundFile> source;
    if (compressible) {
        struct Variant {
            const char* suffix;
            const char* coding;
            const char* tag;
        };
        for (const Variant& v : {Variant{".br", "br", "-br"}, Variant{".gz", "gzip", "-gz"}}) {
            if (!AcceptsEncoding(request.acceptEncoding, v.coding)) continue;
            auto variant = FindInside(fs::path(requested.string() + v.suffix), root);
            if (!variant || ModifiedNs(variant->info) < ModifiedNs(file->info)) continue;
            coding = v.coding;
            etag = StatTag(variant->info, v.tag);
            source = std::move(variant);
            break;
        }
    }
    const bool gzipHere = compressible && !source && AcceptsEncoding(request.acceptEncoding, "gzip") &&
                          static_cast<size_t>(file->info.st_size) >= MIN_GZIP_BYTES &&
                          static_cast<size_t>(file->info.st_size) <= MAX_GZIP_BYTES;
    if (gzipHere) coding = "gzip";
    if (!source && !gzipHere) etag = StatTag(file->info, "");
    if (gzipHere) etag = StatTag(file->info, "-gzip");
    if (!coding.empty()) r.headers.emplace_back("Content-Encoding", coding);
    r.headers.emplace_back("ETag", etag);

    if (EntityTagMatches(request.ifNoneMatch, etag)) {
        r.status = 304;
        r.contentType.clear();
        return r;
    }
    if (gzipHere) {
        const std::string key = file->path.string();
        {
            std::lock_guard lock(gzipCache->mutex);
            auto it = gzipCache->entries.find(key);
            if (it != gzipCache->entries.end() && it->second.tag == etag) {
                r.body = *it->second.bytes;
                return r;
            }
        }
        auto bytes = ReadWhole(file->path, file->info.st_size);
        auto packed = bytes ? Gzip(*bytes) : std::nullopt;
        if (!packed) return Changing();
        r.body = *packed;
        std::lock_guard lock(gzipCache->mutex);
        auto& entries = gzipCache->entries;
        if (auto old = entries.find(key); old != entries.end()) {
            gzipCache->bytes -= old->second.bytes->size();
            entries.erase(old);
        }
        if (packed->size() <= options.compressedCacheBytes) {
            // Over the budget the cache starts again: a new build replaces most files at once anyway.
            if (gzipCache->bytes + packed->size() > options.compressedCacheBytes) {
                entries.clear();
                gzipCache->bytes = 0;
            }
            gzipCache->bytes += packed->size();
            entries[key] = {etag, std::make_shared<const std::string>(std::move(*packed))};
        }
        return r;
    }
    const FoundFile& sent = source ? *source : *file;
    auto bytes = ReadWhole(sent.path, sent.info.st_size);
    if (!bytes) return Changing();
    r.body = std::move(*bytes);
    return r;
}

}  // namespace server
