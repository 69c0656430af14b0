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

// Named segments, so "top/{page}/{theme}" and "topinxdays/{days}/{page}" never share a key.
std::string CacheKey(const RequestContext& ctx, const char* kind, const std::string& extra = "") {
    std::string key = kind;
    for (const auto& [name, value] : ctx.route.Fields()) key += '\x1f' + name + '=' + value;
    return key + '\x1e' + extra;
}

std::string Viewer(const RequestContext& ctx) { return ctx.session ? ctx.session->userId : std::string(); }

}  // namespace

std::optional<std::string> ListCacheKey(const RequestContext& ctx, ApiResponse (*handler)(RequestContext&)) {
    // A feed page leaves out the viewer's own step-one paintings: one entry per viewer.
    if (handler == HandleFeedPage) return CacheKey(ctx, "files", Viewer(ctx));
    if (handler == HandleTop) return CacheKey(ctx, "top");
    if (handler == HandleTopInDays) return CacheKey(ctx, "topinxdays");
    if (handler == HandleHallOfFame) return CacheKey(ctx, "hot");
    return std::nullopt;
}

ApiResponse HandleFeedPage(RequestContext& ctx) {
    auto page = ParseBoundedInt(ctx.route.Get("page"), 0, MAX_PAGE);
    if (!page) return ApiResponse::Text(400, "bad page number");
    std::optional<std::string> theme = ctx.route.Find("theme");
    std::string viewer = Viewer(ctx);
    return Cached(ctx, *ListCacheKey(ctx, HandleFeedPage), [&] {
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

ApiResponse TopList(RequestContext& ctx, const std::string& key, int64_t page, int64_t sinceMs,
                    std::optional<std::string> theme) {
    PaintingQuery q;
    q.step = 2;
    q.theme = std::move(theme);
    q.order = PaintingOrder::MostLiked;
    q.createdSince = sinceMs;
    q.offset = static_cast<int>(page * ctx.config.topPerPage);
    q.limit = ctx.config.topPerPage;
    return Cached(ctx, key, [&] { return FileArray(ctx, ctx.storage.ListPaintings(q)); });
}

}  // namespace

ApiResponse HandleTop(RequestContext& ctx) {
    auto page = ParseBoundedInt(ctx.route.Get("page"), 0, MAX_PAGE);
    if (!page) return ApiResponse::Text(400, "bad page number");
    return TopList(ctx, *ListCacheKey(ctx, HandleTop), *page, 0, ctx.route.Find("theme"));
}

ApiResponse HandleTopInDays(RequestContext& ctx) {
    auto days = ParseBoundedInt(ctx.route.Get("days"), 1, 1000000);
    auto page = ParseBoundedInt(ctx.route.Get("page"), 0, MAX_PAGE);
    if (!days || !page) return ApiResponse::Text(400, "bad number of days or page");
    return TopList(ctx, *ListCacheKey(ctx, HandleTopInDays), *page, ctx.now - *days * DAY_MS,
                   ctx.route.Find("theme"));
}

ApiResponse HandleHallOfFame(RequestContext& ctx) {
    // A theme's hall of fame is its best work of all time; the main one is the
    // best of the last month, so it keeps changing.
    PaintingQuery q;
    q.step = 2;
    q.theme = ctx.route.Find("theme");
    q.order = PaintingOrder::MostLiked;
    q.onlyLiked = true;
    q.createdSince = q.theme ? 0 : ctx.now - ctx.config.hallOfFameWindowMs;
    q.limit = ctx.config.hallOfFameSize;
    return Cached(ctx, *ListCacheKey(ctx, HandleHallOfFame),
                  [&] { return FileArray(ctx, ctx.storage.ListPaintings(q)); });
}

}  // namespace server
