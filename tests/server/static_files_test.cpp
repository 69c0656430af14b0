// The web build served from a folder: what a browser gets for each name (type,
// encoding, caching, revalidation) and that no request path reads outside the
// folder, however it is spelled.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "server/sqlite/sqlite_storage.h"
#include "server/static_files.h"
#include "server_test_support.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;

// Names are compared exactly, case included, and the first match wins. A header that was not sent
// gives the same empty string as one sent empty, so the tests below write "not sent" as a
// comparison with "".
std::string Header(const server::ApiResponse& r, const std::string& name) {
    for (const auto& [key, value] : r.headers)
        if (key == name) return value;
    return {};
}

// Makes the parent folders first, so a test can name a file in a folder that does not exist yet.
// An existing file is replaced, and the temporary stream closes at the end of the statement, so
// the bytes are on disk before the next line asks the server for them.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Unpacks one whole gzip stream in a single call. The result has to fit the 1 << 20 = 1,048,576
// byte buffer; anything larger, cut short or not gzip comes back as "(bad)", which equals none of
// the expected pages.
std::string Gunzip(const std::string& packed) {
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib accept only the gzip wrapper, so a body
    // in zlib's own format would fail here.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return "(bad)";
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_STREAM_END is reported only once the gzip trailer has been read and its checksum and
    // length agree, so a truncated body does not pass as a shorter page.
    int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "(bad)";
}

// A web build beside a secret the server must never hand out:
//   secret.txt                 outside the served folder
//   web/index.html             the entry page, over a kilobyte
//   web/game.wasm, game.wasm.br, game.wasm.gz
//   web/app.3fa4c2d1.js        a hashed name
//   web/sub/index.html, web/logo.png, web/tiny.js, web/.env
//   web/leak -> ../secret.txt, web/up -> .., web/alias.wasm -> game.wasm
class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = dir.Path();
        web = base / "web";
        Write(base / "secret.txt", SECRET);
        // 34 + 2000 + 13 = 2047 bytes. The long run of spaces guarantees that gzip makes it
        // smaller, which the gzip test relies on.
        page = "<!doctype html><title>play</title>" + std::string(2000, ' ') + "<p>museum</p>";
        Write(web / "index.html", page);
        // The explicit length 8 is needed because the literal starts with a zero byte: without it
        // the string would end at once and be empty. The whole file is 4008 bytes.
        wasm = std::string("\0asm\1\0\0\0", 8) + std::string(4000, 'w');
        Write(web / "game.wasm", wasm);
        // The compressed copies are written after game.wasm so that they are not older than it; an
        // older copy counts as stale and is passed over. Their text is not real brotli or gzip, so
        // a matching body proves that the file on disk was sent as it is and not one packed on
        // request.
        Write(web / "game.wasm.br", "brotli bytes");
        Write(web / "game.wasm.gz", "gzip file bytes");
        Write(web / "app.3fa4c2d1.js", "console.log('hashed');" + std::string(2000, ';'));
        Write(web / "sub" / "index.html", "<p>sub</p>");
        Write(web / "logo.png", std::string(3000, 'p'));
        Write(web / "tiny.js", "1;");
        Write(web / ".env", SECRET);
        // Relative link targets resolve from the folder holding the link, so this one points at
        // base/secret.txt, and "up" below points at base itself.
        fs::create_symlink("../secret.txt", web / "leak");
        fs::create_symlink("..", web / "up");
        fs::create_symlink("game.wasm", web / "alias.wasm");
    }

    // Calls Serve directly, with no transport in between. The rest of the path is handed over
    // still percent-encoded, so decoding it is the job of the code under test.
    server::ApiResponse Get(const server::StaticFiles& files, const std::string& rest,
                            const std::string& acceptEncoding = "", const std::string& ifNoneMatch = "",
                            const std::string& method = "GET") {
        server::ApiRequest request;
        request.method = method;
        request.path = "/play/" + rest;
        request.acceptEncoding = acceptEncoding;
        request.ifNoneMatch = ifNoneMatch;
        return files.Serve(request, "/play/", rest);
    }

    static constexpr const char* SECRET = "the-secret-outside";
    TempDir dir;
    fs::path base, web;
    std::string page, wasm;
};

TEST_F(StaticFilesTest, PathsOutOfTheFolderOrHiddenAreRefusedHoweverSpelled) {
    server::StaticFiles files(web.string());
    // The escapes stand for "." (%2e), "/" (%2f), "\" (%5c) and a zero byte (%00). For example
    // "sub/..%2f..%2fsecret.txt" decodes to "sub/../../secret.txt", which from web lands on
    // base/secret.txt, so a check made only before decoding would miss it. The zero byte matters
    // because a C file call would stop there and open index.html.
    const char* attempts[] = {
        "../secret.txt",
        "%2e%2e/secret.txt",
        "%2E%2E/secret.txt",
        ".%2e/secret.txt",
        "sub/../../secret.txt",
        "sub/..%2f..%2fsecret.txt",
        "sub%2f..%2f..%2fsecret.txt",
        "..%5csecret.txt",
        "sub%5c..%5c..%5csecret.txt",
        "..\\secret.txt",
        "/secret.txt",
        "%2f..%2fsecret.txt",
        "leak",           // a link out of the folder
        "up/secret.txt",  // a linked folder out of it
        ".env",
        "%2eenv",
        "index.html%00.png",
        "index.html%00",
        "sub//index.html",
        ".",
        "%2e/index.html",
    };
    for (const char* rest : attempts) {
        server::ApiResponse r = Get(files, rest);
        // Either refusal will do, since the spellings fail at different stages; what counts is
        // that none succeeds and that no error body carries the secret.
        EXPECT_TRUE(r.status == 404 || r.status == 400) << rest << " gave " << r.status;
        EXPECT_EQ(r.body.find(SECRET), std::string::npos) << rest;
    }
    // "zz" is not a pair of hex digits, so the path is malformed and must be exactly 400, not a
    // search for an odd name.
    EXPECT_EQ(Get(files, "index%zz.html").status, 400);
    // A link that stays inside is the file it names.
    server::ApiResponse alias = Get(files, "alias.wasm");
    EXPECT_EQ(alias.status, 200);
    EXPECT_EQ(alias.body, wasm);
}

TEST_F(StaticFilesTest, ContentTypesFollowTheExtension) {
    struct Case {
        const char* name;
        const char* type;
    } cases[] = {
        {"index.html", "text/html; charset=utf-8"},
        {"game.js", "text/javascript; charset=utf-8"},
        {"worker.mjs", "text/javascript; charset=utf-8"},
        {"game.wasm", "application/wasm"},
        {"GAME.WASM", "application/wasm"},
        {"game.data", "application/octet-stream"},
        {"style.css", "text/css; charset=utf-8"},
        {"manifest.json", "application/json"},
        {"icon.svg", "image/svg+xml"},
        {"logo.png", "image/png"},
        {"font.woff2", "font/woff2"},
        {"README", "application/octet-stream"},
        {"archive.tar.unknown", "application/octet-stream"},
    };
    // The type is worked out from the name alone, so most of these files need not exist in the
    // folder. GAME.WASM shows that case is ignored, and a missing or unknown extension falls back
    // to application/octet-stream.
    for (const Case& c : cases) EXPECT_EQ(server::StaticFiles::ContentTypeOf(c.name), c.type) << c.name;
    server::StaticFiles files(web.string());
    server::ApiResponse r = Get(files, "game.wasm");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "application/wasm");
    EXPECT_EQ(r.body, wasm);
    EXPECT_EQ(Header(r, "X-Content-Type-Options"), "nosniff");
}

TEST_F(StaticFilesTest, FoldersAnswerWithTheirIndexAndMissingNamesWith404) {
    server::StaticFiles files(web.string());
    server::ApiResponse root = Get(files, "");
    EXPECT_EQ(root.status, 200);
    EXPECT_EQ(root.body, page);
    EXPECT_EQ(Get(files, "sub/").body, "<p>sub</p>");
    server::ApiResponse folder = Get(files, "sub");
    // Without the slash a browser would resolve a relative link such as "a.js" against /play/
    // instead of /play/sub/, so the folder redirects before its index is shown.
    EXPECT_EQ(folder.status, 301);
    EXPECT_EQ(Header(folder, "Location"), "/play/sub/");
    // The last two treat a file as if it were a folder, which has to end as a plain 404.
    for (const char* missing : {"nope.js", "sub/nope/", "sub/index.html/x", "game.wasm/"})
        EXPECT_EQ(Get(files, missing).status, 404) << missing;
    server::ApiResponse post = Get(files, "index.html", "", "", "POST");
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(Header(post, "Allow"), "GET, HEAD");
    // Without a folder nothing is served.
    server::StaticFiles none;
    EXPECT_EQ(Get(none, "index.html").status, 404);
    // A folder that was named but does not exist fails at construction, unlike the
    // default-constructed object above, which is valid and answers 404.
    EXPECT_THROW(server::StaticFiles((base / "missing").string()), std::runtime_error);
}

TEST_F(StaticFilesTest, CompressedFilesBesideTheOriginalAreChosenByAcceptEncoding) {
    server::StaticFiles files(web.string());
    // The cases fix the order of choice: br wins over gzip even when listed last, q=0 rules a
    // coding out, and "*" stands for the codings not named. So "br;q=0, *" leaves gzip. The body
    // is a std::string because wasm holds zero bytes that a C string would lose.
    struct Case {
        const char* acceptEncoding;
        const char* coding;  // "" for the file itself
        std::string body;
    } cases[] = {
        {"gzip, deflate, br", "br", "brotli bytes"},
        {"br", "br", "brotli bytes"},
        {"gzip", "gzip", "gzip file bytes"},
        {"GZIP ; q=0.5", "gzip", "gzip file bytes"},
        {"br;q=0, gzip", "gzip", "gzip file bytes"},
        {"br;q=0, *", "gzip", "gzip file bytes"},
        {"*", "br", "brotli bytes"},
        {"*;q=0", "", wasm},
        {"gzip;q=0, br;q=0.0", "", wasm},
        {"identity", "", wasm},
        {"", "", wasm},
    };
    for (const Case& c : cases) {
        server::ApiResponse r = Get(files, "game.wasm", c.acceptEncoding);
        EXPECT_EQ(r.status, 200) << c.acceptEncoding;
        EXPECT_EQ(Header(r, "Content-Encoding"), c.coding) << c.acceptEncoding;
        EXPECT_EQ(r.body, c.body) << c.acceptEncoding;
        EXPECT_EQ(r.contentType, "application/wasm") << c.acceptEncoding;
        // Expected on the uncompressed replies too; otherwise a shared cache could keep one form
        // and hand it to a client that asked for another.
        EXPECT_EQ(Header(r, "Vary"), "Accept-Encoding") << c.acceptEncoding;
    }
    // A compressed file older than its original is from an earlier build: gzip is made anew.
    fs::last_write_time(web / "game.wasm.br", fs::last_write_time(web / "game.wasm") - std::chrono::hours(1));
    // Only br is acceptable here, so neither the .gz copy nor a fresh gzip may stand in, and the
    // plain file has to come back.
    server::ApiResponse stale = Get(files, "game.wasm", "br");
    EXPECT_EQ(Header(stale, "Content-Encoding"), "");
    EXPECT_EQ(stale.body, wasm);
}

TEST_F(StaticFilesTest, GzipIsMadeForCompressibleFilesWithoutACompressedCopy) {
    server::StaticFiles files(web.string());
    // index.html has no compressed copy beside it, so although br is accepted, gzip is what gets
    // made.
    server::ApiResponse r = Get(files, "index.html", "gzip, br");
    EXPECT_EQ(Header(r, "Content-Encoding"), "gzip");
    EXPECT_LT(r.body.size(), page.size());
    EXPECT_EQ(Gunzip(r.body), page);
    // Too small to gain, or already compressed: sent as they are.
    EXPECT_EQ(Header(Get(files, "tiny.js", "gzip"), "Content-Encoding"), "");
    server::ApiResponse png = Get(files, "logo.png", "gzip");
    EXPECT_EQ(Header(png, "Content-Encoding"), "");
    EXPECT_EQ(png.body.size(), 3000u);
    // A rewritten file is compressed again, not taken from memory.
    std::string changed = page + "<p>new build</p>";
    Write(web / "index.html", changed);
    EXPECT_EQ(Gunzip(Get(files, "index.html", "gzip").body), changed);
    // Even with no room to keep gzip, every reply is whole.
    server::StaticFiles uncached(web.string(), {false, 0});
    EXPECT_EQ(Gunzip(Get(uncached, "index.html", "gzip").body), changed);
    EXPECT_EQ(Gunzip(Get(uncached, "index.html", "gzip").body), changed);
}

TEST_F(StaticFilesTest, HashedNamesAreImmutableAndTheRestIsRevalidated) {
    // A name counts as hashed when the part before the last dot ends in at least eight lowercase
    // hex digits that start the name or follow ".", "-" or "_". So "app.3fa4c2d.js" fails with
    // seven digits, "app.3FA4C2D1.js" on case, and "x3fa4c2d1.js" for want of a separator.
    struct Case {
        const char* name;
        bool hashed;
    } names[] = {
        {"app.3fa4c2d1.js", true},    {"app-0123456789abcdef.wasm", true},
        {"chunk_deadbeef.css", true}, {"3fa4c2d1.data", true},
        {"app.3fa4c2d.js", false},    {"app.3FA4C2D1.js", false},
        {"app.3fa4c2dz.js", false},   {"game.js", false},
        {"index.html", false},        {"abcdef0123.", true},
        {"x3fa4c2d1.js", false},
    };
    for (const Case& c : names) EXPECT_EQ(server::StaticFiles::IsHashedName(c.name), c.hashed) << c.name;
    server::StaticFiles files(web.string());
    // 31536000 seconds is 365 days. Caching that long without asking again works only because
    // changed content gets a new hashed name.
    EXPECT_EQ(Header(Get(files, "app.3fa4c2d1.js"), "Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(Header(Get(files, "app.3fa4c2d1.js", "gzip"), "Cache-Control"), "public, max-age=31536000, immutable");
    // no-cache still lets the browser store the file but makes it ask before each use, which is
    // where the entity tags come in.
    EXPECT_EQ(Header(Get(files, ""), "Cache-Control"), "no-cache");
    EXPECT_EQ(Header(Get(files, "game.wasm", "br"), "Cache-Control"), "no-cache");
}

TEST_F(StaticFilesTest, EntityTagsAnswerRevalidationPerRepresentation) {
    server::StaticFiles files(web.string());
    for (const char* acceptEncoding : {"", "gzip", "br"}) {
        server::ApiResponse first = Get(files, "index.html", acceptEncoding);
        const std::string etag = Header(first, "ETag");
        ASSERT_FALSE(etag.empty());
        // A tag that does not match comes first, so the whole If-None-Match list has to be
        // searched and not just its first entry.
        server::ApiResponse again = Get(files, "index.html", acceptEncoding, "\"other\", " + etag);
        EXPECT_EQ(again.status, 304) << acceptEncoding;
        EXPECT_TRUE(again.body.empty());
        EXPECT_EQ(Header(again, "ETag"), etag);
        EXPECT_EQ(Header(again, "Cache-Control"), "no-cache");
        EXPECT_EQ(Header(again, "Content-Encoding"), Header(first, "Content-Encoding"));
    }
    // The plain file's tag does not stand for its gzip, nor a tag for a later build.
    const std::string plain = Header(Get(files, "index.html"), "ETag");
    // The client holds the plain bytes but now asks for gzip, so a 304 here would pair its stored
    // body with the wrong encoding.
    EXPECT_EQ(Get(files, "index.html", "gzip", plain).status, 200);
    EXPECT_NE(Header(Get(files, "game.wasm", "br"), "ETag"), Header(Get(files, "game.wasm", "gzip"), "ETag"));
    Write(web / "index.html", page + "<p>next build</p>");
    EXPECT_EQ(Get(files, "index.html", "", plain).status, 200);
}

TEST_F(StaticFilesTest, CrossOriginIsolationHeadersOnlyWhenAsked) {
    server::StaticFiles plain(web.string());
    // The first option turns isolation on. Browsers require both headers before a page may use
    // SharedArrayBuffer, and they also limit what it can load from other origins, hence the
    // opt-in.
    server::StaticFiles isolated(web.string(), {true});
    for (const char* rest : {"", "game.wasm"}) {
        EXPECT_EQ(Header(Get(plain, rest), "Cross-Origin-Opener-Policy"), "") << rest;
        EXPECT_EQ(Header(Get(plain, rest), "Cross-Origin-Embedder-Policy"), "") << rest;
        EXPECT_EQ(Header(Get(isolated, rest), "Cross-Origin-Opener-Policy"), "same-origin") << rest;
        EXPECT_EQ(Header(Get(isolated, rest), "Cross-Origin-Embedder-Policy"), "require-corp") << rest;
    }
}

// Through the real transport: the routes, the headers read off the wire, HEAD.
TEST_F(StaticFilesTest, ServerAnswersPlayWithTheFolder) {
    // The database sits in base, beside web, and so outside the served folder.
    auto store = server::MakeSqliteStorage(base.string() + "/overpaint.db", TestUserIdKey());
    server::ServerConfig config = FastConfig();
    config.webDir = web.string();
    LoopbackServer srv(*store, base.string() + "/data", config);

    HttpReply page = HttpRequest(srv.Port(), "GET", "/play/", "", "", {{"Accept-Encoding", "gzip, br"}});
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_EQ(page.headers["content-encoding"], "gzip");
    // The local reply hides the fixture's page, so this-> is needed to reach the expected text.
    // Reply headers are looked up in lower case here, unlike in Header.
    EXPECT_EQ(Gunzip(page.body), this->page);

    // The first reply was gzip, so the tag matches only if this request selects gzip again.
    HttpReply revalidated = HttpRequest(srv.Port(), "GET", "/play/", "", "",
                                        {{"Accept-Encoding", "gzip"}, {"If-None-Match", page.headers["etag"]}});
    EXPECT_EQ(revalidated.status, 304);

    HttpReply head = HttpRequest(srv.Port(), "HEAD", "/play/game.wasm");
    EXPECT_EQ(head.status, 200);
    // HEAD reports the length a GET would send, 4008 bytes, while the body stays empty.
    EXPECT_EQ(head.headers["content-length"], std::to_string(wasm.size()));
    EXPECT_EQ(head.headers["content-type"], "application/wasm");
    EXPECT_TRUE(head.body.empty());

    HttpReply bare = HttpRequest(srv.Port(), "GET", "/play");
    EXPECT_EQ(bare.status, 301);
    EXPECT_EQ(bare.headers["location"], "/play/");
    HttpReply escaped = HttpRequest(srv.Port(), "GET", "/play/%2e%2e/secret.txt");
    EXPECT_EQ(escaped.status, 404);
    EXPECT_EQ(escaped.body.find(SECRET), std::string::npos);

    server::ApiRequest logged;
    logged.method = "GET";
    logged.path = "/play/game.wasm";
    // A file path under /play/ comes out of RedactedRoute unchanged.
    EXPECT_EQ(server::RedactedRoute(logged), "/play/game.wasm");
}

// FastConfig is used without setting webDir, and the request goes straight to Handle with no
// socket involved.
TEST(StaticFilesServerTest, WithoutAFolderPlayIsNotFound) {
    TempDir dir;
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", TestUserIdKey());
    server::GameServer app(*store, dir.Path(), FastConfig());
    server::ApiRequest request;
    request.method = "GET";
    request.path = "/play/index.html";
    EXPECT_EQ(app.Handle(request).status, 404);
    EXPECT_FALSE(app.AnswerAtOnce(request).has_value());  // files are read on a handler thread
}

}  // namespace
}  // namespace servertest
