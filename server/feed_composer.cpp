// Feed pages, top lists and the hall of fame.
//
// Page composition of "get/files/<page>": the client asks for pages 0 to 4 in a
// shuffled order and then 5, 6, 7 ... until a page comes back empty. So the
// newest 5 x N paintings of each kind (N per page: 12 step-one, 30 step-two by
// default) are dealt round-robin over pages 0 to 4 (page k takes the k-th,
// (k+5)-th, ... newest), and whichever page the shuffle asks first already holds
// a fair share of the newest work. Pages 5 onwards go on by age, N at a time,
// until nothing is left. Each page is a slice of one ordered query, so no id
// appears twice in a page. Step-one paintings already completed are not offered,
// and a logged-in player is never handed their own step-one paintings. Hidden
// (reported) paintings appear in no list.
#include "protocol/json_mapping.h"
#include "server/handlers.h"

namespace server {
namespace {

constexpr int SHUFFLED_PAGES = 5;
constexpr int64_t MAX_PAGE = 1000000;
constexpr int64_t DAY_MS = 24LL * 60 * 60 * 1000;

std::vector<PaintingRow> PageOf(Storage& storage, PaintingQuery query, int64_t page, int perPage) {
    if (page < SHUFFLED_PAGES) {
        query.offset = 0;
        query.limit = perPage * SHUFFLED_PAGES;
        std::vector<PaintingRow> window = storage.ListPaintings(query);
        std::vector<PaintingRow> out;
        for (size_t i = static_cast<size_t>(page); i < window.size(); i += SHUFFLED_PAGES)
            out.push_back(std::move(window[i]));
        return out;
    }
    query.offset = static_cast<int>(perPage * SHUFFLED_PAGES + (page - SHUFFLED_PAGES) * perPage);
    query.limit = perPage;
    return storage.ListPaintings(query);
}

std::optional<std::string> ThemeArg(RequestContext& ctx, size_t index) {
    if (index < ctx.args.size()) return ctx.args[index];
    return std::nullopt;
}

ApiResponse FileArray(RequestContext& ctx, const std::vector<PaintingRow>& rows) {
    return ApiResponse::Json(protocol::ToJsonText(ToFileData(ctx.config, rows)));
}

// Answers from the list cache, or makes the reply with `make` and keeps it.
template <class Make>
ApiResponse Cached(RequestContext& ctx, const std::string& key, Make make) {
    if (!ctx.listCache) return make();
    if (auto body = ctx.listCache->Get(key, ctx.now)) return ApiResponse::Json(std::move(*body));
    uint64_t version = ctx.listCache->Version();
    ApiResponse reply = make();
    if (reply.status == 200) ctx.listCache->Put(key, version, ctx.now, reply.body);
    return reply;
}

std::string CacheKey(const RequestContext& ctx, const char* kind, const std::string& extra = "") {
    std::string key = kind;
    for (const std::string& arg : ctx.args) key += '\x1f' + arg;
    return key + '\x1e' + extra;
}

}  // namespace

ApiResponse HandleFeedPage(RequestContext& ctx) {
    auto page = ParseBoundedInt(ctx.args[0], 0, MAX_PAGE);
    if (!page) return ApiResponse::Text(400, "bad page number");
    std::optional<std::string> theme = ThemeArg(ctx, 1);
    std::string viewer = ctx.session ? ctx.session->userId : std::string();
    return Cached(ctx, CacheKey(ctx, "files", viewer), [&] {
    // The main gallery shows every painting; a theme gallery only its own.
    PaintingQuery step1;
    step1.step = 1;
    step1.theme = theme;
    step1.onlyOpen = true;
    step1.excludeCreator1Id = viewer;
    PaintingQuery step2;
    step2.step = 2;
    step2.theme = theme;
    protocol::FileListResponse response;
    response.step1 = ToFileData(ctx.config, PageOf(ctx.storage, step1, *page, ctx.config.feedStep1PerPage));
    response.step2 = ToFileData(ctx.config, PageOf(ctx.storage, step2, *page, ctx.config.feedStep2PerPage));
    return ApiResponse::Json(protocol::ToJsonText(response));
    });
}

namespace {

ApiResponse TopList(RequestContext& ctx, int64_t page, int64_t sinceMs, std::optional<std::string> theme) {
    PaintingQuery q;
    q.step = 2;
    q.theme = std::move(theme);
    q.order = PaintingOrder::MostLiked;
    q.createdSince = sinceMs;
    q.offset = static_cast<int>(page * ctx.config.topPerPage);
    q.limit = ctx.config.topPerPage;
    return Cached(ctx, CacheKey(ctx, "top"), [&] { return FileArray(ctx, ctx.storage.ListPaintings(q)); });
}

}  // namespace

ApiResponse HandleTop(RequestContext& ctx) {
    auto page = ParseBoundedInt(ctx.args[0], 0, MAX_PAGE);
    if (!page) return ApiResponse::Text(400, "bad page number");
    return TopList(ctx, *page, 0, ThemeArg(ctx, 1));
}

ApiResponse HandleTopInDays(RequestContext& ctx) {
    auto days = ParseBoundedInt(ctx.args[0], 1, 1000000);
    auto page = ParseBoundedInt(ctx.args[1], 0, MAX_PAGE);
    if (!days || !page) return ApiResponse::Text(400, "bad number of days or page");
    return TopList(ctx, *page, ctx.now - *days * DAY_MS, ThemeArg(ctx, 2));
}

ApiResponse HandleHallOfFame(RequestContext& ctx) {
    // A theme's hall of fame is its best work of all time; the main one is the
    // best of the last month, so it keeps changing.
    PaintingQuery q;
    q.step = 2;
    q.theme = ThemeArg(ctx, 0);
    q.order = PaintingOrder::MostLiked;
    q.onlyLiked = true;
    q.createdSince = q.theme ? 0 : ctx.now - ctx.config.hallOfFameWindowMs;
    q.limit = ctx.config.hallOfFameSize;
    return Cached(ctx, CacheKey(ctx, "hot"), [&] { return FileArray(ctx, ctx.storage.ListPaintings(q)); });
}

}  // namespace server
