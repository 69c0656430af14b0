// The web pages: a painting's viewer page and a user's page, plain HTML with
// every stored text escaped.
#include "protocol/file_id.h"
#include "protocol/uri_escape.h"
#include "server/handlers.h"

namespace server {
namespace {

// Builds the two public pages by joining strings and sends them as ApiResponse values. Each
// handler checks the id or name it was given, asks the storage for the row and answers 404 when
// there is none. Otherwise it writes the body, escaping stored text as it goes, and passes it to
// Page, which adds the frame, the style and the headers. HandleViewPage then swaps one of those
// headers when the painting has a stroke log to play.
constexpr const char* STYLE =
    "<style>body{font-family:sans-serif;background:#ebebeb;color:#111;margin:2em}"
    "img{width:512px;max-width:100%;image-rendering:pixelated;border:8px solid #111;background:#fff}"
    ".grid img{width:160px;border-width:4px}.grid a{display:inline-block;margin:6px}"
    "a{color:#c25400}</style>";

// Escapes `title` but inserts `body` as it is, so callers pass a plain title and a body whose
// stored text is already escaped. A title escaped by the caller would show its entities.
ApiResponse Page(int status, const std::string& title, const std::string& body) {
    ApiResponse r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) + "</title>" + STYLE +
             "</head><body>" + body + "</body></html>";
    AddPageHeaders(r);
    return r;
}

// The name is escaped for the URL first and then, with the whole address, for the attribute; the
// visible text needs only the second. "user/" is joined straight on, so publicUrl has to end in a
// slash.
std::string UserLink(const ServerConfig& config, const std::string& name) {
    return "<a class=\"painter\" href=\"" + HtmlEscape(config.publicUrl + "user/" + protocol::EscapePathSegment(name)) +
           "\">" + HtmlEscape(name) + "</a>";
}

}  // namespace

// Appends without looking for headers already there, so call it once per response.
void AddPageHeaders(ApiResponse& response) {
    // 'none' blocks whatever is not listed, scripts included. 'unsafe-inline' is what lets the
    // inline STYLE block apply. frame-ancestors has to be named because default-src does not cover
    // it.
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; img-src *; style-src 'unsafe-inline'; frame-ancestors 'none'");
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
}

// One pass over the input, so the ampersands it adds are not escaped again: a<b&c becomes
// a&lt;b&amp;c. Both quote marks are replaced too, which makes the result fit for attribute values
// as well as text.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            // Bytes of multi-byte UTF-8 characters are all above the ASCII range, so they match no
            // case and pass unchanged.
            default: out.push_back(c);
        }
    }
    return out;
}

ApiResponse HandleViewPage(Storage& storage, const ServerConfig& config, const std::string& paintingId) {
    std::optional<PaintingRow> painting;
    // A malformed id never reaches the storage and ends in the same 404 as an unknown one.
    if (protocol::IsValidFileId(paintingId)) painting = storage.GetPainting(paintingId);
    // A hidden painting gets the same answer as a missing one, so the page does not reveal that it
    // exists.
    if (!painting || painting->hidden) return Page(404, "Not found", "<h1>No such painting</h1>");
    std::string body = "<h1>Painting " + HtmlEscape(painting->id) + "</h1>";
    body += "<p><img id=\"painting\" alt=\"the painting\" src=\"" + HtmlEscape(ImageUrl(config, painting->imageHash)) +
            "\"></p>";
    std::string first = painting->creator1Username.empty() ? "someone anonymous" : painting->creator1Username;
    if (painting->step == 2) {
        body += "<p id=\"credits\">Started by " +
                (painting->creator1Username.empty() ? HtmlEscape(first) : UserLink(config, first)) +
                ", completed by " +
                (painting->creator2Username.empty() ? std::string("someone anonymous")
                                                    : UserLink(config, painting->creator2Username)) +
                ".</p>";
        // Only exactly one is singular: "0 likes", "1 like", "2 likes".
        body += "<p>" + std::to_string(painting->likes) + (painting->likes == 1 ? " like" : " likes") + "</p>";
        body += "<h2>The step-one painting it was painted over</h2><p><img id=\"original\" alt=\"step one\" src=\"" +
                HtmlEscape(ImageUrl(config, painting->originalHash)) + "\"></p>";
    } else {
        body += "<p id=\"credits\">Started by " +
                (painting->creator1Username.empty() ? HtmlEscape(first) : UserLink(config, first)) +
                ", waiting for someone to complete it.</p>";
    }
    // The player, when the painting's making can be watched. Its pictures and logs are
    // read from this page's own origin, so the canvas may read its pixels back.
    const bool hasLog = storage.StrokeLogOf(painting->id) ||
                        (painting->step == 2 && storage.StrokeLogOf(painting->parentId));
    // For a step-two painting the first painter's log alone is enough. The player then replays
    // that part and shows the finished picture for the second.
    if (hasLog) {
        const std::string second = painting->creator2Username.empty() ? "someone" : painting->creator2Username;
        const std::string firstName = painting->creator1Username.empty() ? "someone" : painting->creator1Username;
        // TimelapseScript finds these elements by id and reads the data attributes, so both must
        // change together. The canvas width is the script's drawing size, and the selected 4x
        // matches its starting speed. The script tag comes last because the script looks up its
        // buttons as soon as it runs.
        body += "<h2>Watch it being made</h2><p><button id=\"timelapse-play\">watch</button></p>"
                "<p><canvas id=\"timelapse\" width=\"512\" height=\"512\" hidden"
                " data-id=\"" + HtmlEscape(painting->id) + "\" data-step=\"" + std::to_string(painting->step) +
                "\" data-log=\"/view/" + HtmlEscape(protocol::EscapePathSegment(painting->id)) + "/strokelog\"" +
                " data-first=\"" + HtmlEscape(firstName) + "\" data-second=\"" + HtmlEscape(second) + "\"" +
                " data-step-one=\"/images/" + HtmlEscape(painting->originalHash) + ".png\"" +
                " data-finished=\"/images/" + HtmlEscape(painting->imageHash) + ".png\"></canvas></p>"
                "<p id=\"timelapse-controls\" hidden><span id=\"timelapse-painter\"></span> "
                "<button id=\"timelapse-pause\">pause</button> <select id=\"timelapse-speed\">"
                "<option value=\"1\">1x</option><option value=\"2\">2x</option><option value=\"4\" selected>4x</option>"
                "<option value=\"8\">8x</option><option value=\"16\">16x</option></select> "
                "<button id=\"timelapse-skip\">skip</button> <button id=\"timelapse-download\">download video</button></p>"
                "<p><button id=\"timelapse-download-start\" hidden></button></p>"
                "<script src=\"/timelapse.js\"></script>";
    }
    ApiResponse page = Page(200, "Overpaint painting " + painting->id, body);
    // The value is replaced, not added as a second header: browsers enforce every policy they
    // receive, so the strict one would still block the script.
    if (hasLog) {
        // The page runs its one script, from this server, and reads logs from it too.
        for (auto& [name, value] : page.headers)
            if (name == "Content-Security-Policy")
                value = "default-src 'none'; img-src *; style-src 'unsafe-inline'; script-src 'self'; connect-src 'self'; "
                        "media-src blob:; frame-ancestors 'none'";
    }
    return page;
}

ApiResponse HandleUserPage(Storage& storage, const ServerConfig& config, const std::string& username) {
    std::optional<UserRow> user;
    // The limit counts bytes, not characters. An empty or longer name gets the 404 without a
    // lookup.
    if (!username.empty() && username.size() <= 64) user = storage.FindUserByUsername(username);
    if (!user) return Page(404, "Not found", "<h1>No such painter</h1>");
    std::string body = "<h1 id=\"name\">" + HtmlEscape(user->username) + "</h1><div class=\"grid\">";
    int shown = 0;
    for (const PaintingRow& p : storage.PaintingsOfUser(user->id, config.userListLimit)) {
        // userListLimit is handed to the storage before step-one paintings are skipped here, so
        // the grid can hold fewer than that number.
        if (p.step != 2) continue;
        ++shown;
        body += "<a href=\"" + HtmlEscape(config.publicUrl + "view/" + p.id) + "\"><img alt=\"painting " +
                HtmlEscape(p.id) + "\" src=\"" + HtmlEscape(ImageUrl(config, p.imageHash)) + "\"></a>";
    }
    body += "</div>";
    // Also shown to a user whose listed paintings are all still at step one.
    if (shown == 0) body += "<p>No finished paintings yet.</p>";
    return Page(200, user->username + " on Overpaint", body);
}

}  // namespace server
