// What the handlers share: responses, forms, URLs, records, the upload check.
#include <boost/asio/ip/address.hpp>

#include <cctype>
#include <charconv>

#include "engine/image/png_codec.h"
#include "protocol/uri_escape.h"
#include "server/handlers.h"
#include "server/passwords.h"

namespace server {

ApiResponse ApiResponse::Text(int status, std::string body) {
    ApiResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// The status stays at the ApiResponse default, so a JSON reply with another status must have it
// set afterwards.
ApiResponse ApiResponse::Json(std::string body) {
    ApiResponse r;
    r.contentType = "application/json; charset=utf-8";
    r.body = std::move(body);
    return r;
}

// Only the first '?' splits: "/a?b=1?c" gives "/a" and "b=1?c". Without one, substr(0, npos) takes
// the whole target as the path. Neither output may be the same string as target, because path is
// written before target is read for the query.
void SplitTarget(const std::string& target, std::string& path, std::string& query) {
    size_t q = target.find('?');
    path = target.substr(0, q);
    query = q == std::string::npos ? std::string() : target.substr(q + 1);
}

// The first line of an error message with long runs of letters and digits (ids,
// hashes, tokens a database might quote) blanked out.
std::string SafeLogText(const std::string& message) {
    std::string line = message.substr(0, message.find('\n'));
    std::string out;
    size_t run = 0;
    // One step past the end, so that a run reaching the end of the line is flushed too.
    for (size_t i = 0; i <= line.size(); ++i) {
        bool word = i < line.size() && std::isalnum(static_cast<unsigned char>(line[i]));
        if (word) {
            ++run;
            continue;
        }
        std::string token = line.substr(i - run, run);
        // A run of 12 or more becomes "...", while one of 11 stays readable. Between two
        // separators the run is empty and adds nothing.
        out += token.size() >= 12 ? std::string("...") : token;
        if (i < line.size()) out.push_back(line[i]);
        run = 0;
    }
    // Cut after the blanking, so a long run lying across the limit is already replaced and leaves
    // no piece behind.
    return out.substr(0, 200);
}

// The client gets a fixed text; what the exception says goes only into the log note.
ApiResponse InternalError(const std::exception& error) {
    ApiResponse r = ApiResponse::Text(500, "internal error");
    r.logNote = SafeLogText(error.what());
    return r;
}

// Rethrowing is the only way to reach the exception behind the pointer, which must not be null.
// Something not derived from std::exception carries no message, so its reply has no log note.
ApiResponse InternalError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return InternalError(e);
    } catch (...) {
        return ApiResponse::Text(500, "internal error");
    }
}

std::string VoterAddress(const std::string& remoteAddress) {
    boost::system::error_code ec;
    auto address = boost::asio::ip::make_address(remoteAddress, ec);
    // Text that does not parse as an address still serves as a key, unchanged.
    if (ec) return remoteAddress;
    // An IPv4 client seen through an IPv6 socket arrives in mapped form. Unwrapping it gives the
    // same key as a plain IPv4 connection, and keeps all such clients from falling into one shared
    // /64.
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).to_string();
    if (address.is_v4()) return address.to_string();
    // One IPv6 host commonly holds a whole /64 and may pick any address in it.
    auto bytes = address.to_v6().to_bytes();
    for (size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

// The prefixes keep accounts and addresses from ever sharing a key. LikeVoter tests the same
// userId to decide whether to append the day number, so the two conditions must stay in step.
std::string RequestContext::VoterKey() const {
    if (!userId.empty()) return "u:" + userId;
    // Not the game id: the client picks it, so every fresh session would be a new
    // voter. The address is kept as a digest only.
    return "a:" + HashToken(VoterAddress(request.remoteAddress));
}

// The first pair with the key wins. The key is compared as sent, without decoding, and a missing
// key, an empty value and a malformed escape all come back as an empty string.
std::string RequestContext::QueryValue(const std::string& key) const {
    const std::string& q = request.query;
    size_t start = 0;
    while (start <= q.size()) {
        size_t end = q.find('&', start);
        if (end == std::string::npos) end = q.size();
        std::string_view pair(q.data() + start, end - start);
        size_t eq = pair.find('=');
        if (pair.substr(0, eq) == key) {
            auto value = protocol::DecodeQueryComponent(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
            return value.value_or("");
        }
        start = end + 1;
    }
    return {};
}

// publicUrl has to end in a slash, since none is added here.
std::string ImageUrl(const ServerConfig& config, const std::string& hash) {
    return config.publicUrl + "images/" + hash + ".png";
}

// Named by the draft key instead of the image hash: saving or clearing a draft passes in a fresh
// key.
std::string DraftUrl(const ServerConfig& config, const std::string& draftKey) {
    return config.publicUrl + "drafts/" + draftKey + ".png";
}

protocol::FileData ToFileData(const ServerConfig& config, const PaintingRow& row) {
    protocol::FileData f;
    f.id = row.id;
    f.path = ImageUrl(config, row.imageHash);
    // A first-step painting has the same hash in both fields; a completed one keeps its parent's
    // image as the original.
    f.originalPath = row.originalHash == row.imageHash ? f.path : ImageUrl(config, row.originalHash);
    f.creator1Username = row.creator1Username;
    f.creator2Username = row.creator2Username;
    f.likes = row.likes;
    f.authorMaxLikes = row.authorMaxLikes;
    f.created = row.created;
    f.updated = row.updated;
    return f;
}

std::vector<protocol::FileData> ToFileData(const ServerConfig& config, const std::vector<PaintingRow>& rows) {
    std::vector<protocol::FileData> out;
    out.reserve(rows.size());
    for (const PaintingRow& row : rows) out.push_back(ToFileData(config, row));
    return out;
}

// Storage is queried by user.id, while the client sees publicId. HandleLogin therefore has to fill
// publicId from the sealed copy before it calls this.
protocol::UserRecord BuildUserRecord(RequestContext& ctx, const UserRow& user) {
    protocol::UserRecord r;
    r.username = user.username;
    r.email = user.email;
    r.id = user.publicId;  // handed back to its owner only: login, sign-up, by-id
    r.myPieces = ToFileData(ctx.config, ctx.storage.PaintingsOfUser(user.id, ctx.config.userListLimit));
    r.likedPieces = ToFileData(ctx.config, ctx.storage.LikedPaintings(user.id, ctx.config.userListLimit));
    for (const FeedRow& row : ctx.storage.ActivityFeed(user.id, ctx.config.userListLimit)) {
        protocol::FeedEntry e;
        e.date = row.latest;
        e.type = "like";
        e.pieceId = row.paintingId;
        e.path = ImageUrl(ctx.config, row.imageHash);
        e.count = row.count;
        r.feed.push_back(std::move(e));
    }
    r.lastCheckedFeed = user.lastCheckedFeed;
    for (const DraftRow& d : ctx.storage.Drafts(user.id)) {
        // A draft row can exist without an image, and then the slot gets an empty URL, not a link
        // to nothing.
        std::string url = d.imageHash.empty() ? std::string() : DraftUrl(ctx.config, d.draftKey);
        if (d.slot == 1) { r.draft = url; r.draftPaintingId = d.paintingId; }
        if (d.slot == 2) { r.draft2 = url; r.draft2PaintingId = d.paintingId; }
        if (d.slot == 3) { r.draft3 = url; r.draft3PaintingId = d.paintingId; }
    }
    r.moderatorMessage = user.moderatorMessage;
    return r;
}

// An empty body is a valid form without fields, whereas nullopt means malformed. Repeated keys are
// kept in order, and a lookup through Field takes the first.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> fields;
    if (body.empty()) return fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string_view pair(body.data() + start, end - start);
        // Stray separators are skipped: "a=1&&b=2&" gives two fields.
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            auto key = protocol::DecodeQueryComponent(pair.substr(0, eq));
            auto value = protocol::DecodeQueryComponent(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
            // One bad escape refuses the whole form, unlike QueryValue, which turns it into an
            // empty value.
            if (!key || !value) return std::nullopt;
            fields.emplace_back(std::move(*key), std::move(*value));
        }
        start = end + 1;
    }
    return fields;
}

// Digits only, so signs and spaces are refused and a negative number can never come back. Leading
// zeros pass: "02" reads as 2.
std::optional<int64_t> ParseBoundedInt(const std::string& text, int64_t min, int64_t max) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The largest int64_t has 19 digits, but so do larger numbers, such as 9999999999999999999;
    // from_chars reports those through ec.
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
    return value;
}

bool IsValidUserId(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Returns nullopt on success and the refusal otherwise; stored is written only on success. The
// checks run from cheap to costly.
std::optional<ApiResponse> CheckAndStoreUpload(RequestContext& ctx, std::string& stored) {
    const std::string& body = ctx.request.body;
    if (body.size() > ctx.config.maxUploadBytes) return ApiResponse::Text(413, "image too large");
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    if (!engine::HasPngSignature(bytes)) return ApiResponse::Text(400, "not a PNG file");
    engine::PngLimits limits;
    limits.maxWidth = limits.maxHeight = static_cast<uint32_t>(ctx.config.canvasSize);
    limits.maxChunkCache = 16;
    limits.maxChunkBytes = ctx.config.maxUploadBytes;
    // Read ahead of decoding, so a picture of the wrong size or pixel format is refused before
    // DecodePng runs.
    auto info = engine::ReadPngInfo(bytes, limits);
    if (!info.Ok()) return ApiResponse::Text(400, "bad PNG: " + info.error);
    if (info.info.width != ctx.config.canvasSize || info.info.height != ctx.config.canvasSize || !info.info.IsRgba8())
        return ApiResponse::Text(400, "expected an 8-bit RGBA PNG of " + std::to_string(ctx.config.canvasSize) +
                                          " x " + std::to_string(ctx.config.canvasSize) + " pixels");
    auto decoded = engine::DecodePng(bytes, limits);
    if (!decoded.Ok()) return ApiResponse::Text(400, "bad PNG: " + decoded.error);
    // Stored re-encoded, so nothing but pixels of the checked size ever reaches disk.
    auto encoded = engine::EncodePng(decoded.image.rgba, decoded.image.width, decoded.image.height);
    // The upload has passed its checks by now, so failures from here on are the server's and
    // answer 500, not 400.
    if (!encoded.Ok()) return ApiResponse::Text(500, "cannot store image");
    // The file is stored before any row names it; the callers save the painting or draft row
    // afterwards with this hash.
    auto hash = ctx.images.Put(encoded.bytes, &ctx.uploadHold);
    if (!hash) return ApiResponse::Text(500, "cannot store image");
    stored = *hash;
    return std::nullopt;
}

std::string RandomHexKey() { return RandomHex(16); }

// One generator per thread, seeded on first use, so no lock is needed; the reference must not be
// handed to another thread. It is predictable by design and serves painting ids and draws, while
// session tokens and draft keys come from RandomHex.
std::mt19937& ThreadRng() {
    thread_local std::mt19937 rng([] {
        std::random_device device;
        // Four draws feed the seed, since a single 32-bit value could start only about four
        // billion different sequences.
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937(seed);
    }());
    return rng;
}

}  // namespace server
