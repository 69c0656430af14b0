// Feed pages, top lists and the hall of fame.
//
// Page composition of "get/files/<page>": the client asks for pages 0 to 4 in a
// shuffled order and then 5, 6, 7 ... until a page comes back empty. So the
// newest 5 x N paintings of each kind (N per page: 12 step-one, 30 step-two by
// default) are dealt round-robin over pages 0 to 4 (page k takes the k-th,
// (k+5)-th, ... newest), and whichever page the shuffle asks first already holds
// a fair share of the newest work. Pages 5 onwards go on by age, N at a time,
// until nothing is left. Every page is cut from one snapshot of the gallery
// (feed_snapshots.h), so pages of one walk neither repeat nor skip a painting
// while others upload. A logged-in player's own step-one paintings are taken out
// of the list before it is dealt (that never changes within a snapshot); step-one
// paintings completed and paintings hidden since the snapshot are dropped from
// the page they fall on, so a page may come back short, but the rest of the walk
// stays where it was. Hidden (reported) paintings appear in no list.
#include <algorithm>

#include "protocol/json_mapping.h"
#include "server/handlers.h"

namespace server {
namespace {

constexpr int SHUFFLED_PAGES = 5;
constexpr int64_t MAX_PAGE = 1000000;
constexpr int64_t DAY_MS = 24LL * 60 * 60 * 1000;

// Pages past the snapshot's end come back empty: far more than anyone pages through.
constexpr int SNAPSHOT_ROWS = 20000;

// The indexes of `page` in a list of `size` entries.
std::vector<size_t> PageSlots(size_t size, int64_t page, int perPage) {
    std::vector<size_t> slots;
    const auto window = static_cast<size_t>(perPage) * SHUFFLED_PAGES;
    if (page < SHUFFLED_PAGES) {
        for (size_t i = static_cast<size_t>(page); i < std::min(window, size); i += SHUFFLED_PAGES) slots.push_back(i);
        return slots;
    }
    const size_t first = window + static_cast<size_t>(page - SHUFFLED_PAGES) * static_cast<size_t>(perPage);
    for (size_t i = first; i < size && i < first + static_cast<size_t>(perPage); ++i) slots.push_back(i);
    return slots;
}

// The page's paintings as they are now, in the snapshot's order; those gone from
// the gallery since the snapshot are left out.
std::vector<PaintingRow> PageOf(Storage& storage, const std::vector<FeedEntry>& list, const std::string& viewer,
                                bool stepOne, int64_t page, int perPage) {
    std::vector<const FeedEntry*> offered;
    offered.reserve(list.size());
    for (const FeedEntry& e : list) {
        if (!(stepOne && !viewer.empty() && e.creator1Id == viewer)) offered.push_back(&e);
    }
    std::vector<std::string> ids;
    for (size_t slot : PageSlots(offered.size(), page, perPage)) ids.push_back(offered[slot]->id);
    std::vector<PaintingRow> rows = storage.GetPaintings(ids);
    std::vector<PaintingRow> out;
    for (const std::string& id : ids) {
        auto it = std::find_if(rows.begin(), rows.end(), [&](const PaintingRow& r) { return r.id == id; });
        if (it == rows.end() || it->hidden || (stepOne && it->completed)) continue;
        out.push_back(std::move(*it));
    }
    return out;
}

FeedSnapshot LoadSnapshot(Storage& storage, const std::optional<std::string>& theme) {
    auto entries = [&](PaintingQuery query) {
        query.theme = theme;
        query.limit = SNAPSHOT_ROWS;
        std::vector<FeedEntry> out;
        for (PaintingRow& row : storage.ListPaintings(query))
            out.push_back(FeedEntry{std::move(row.id), std::move(row.creator1Id)});
        return out;
    };
    // The main gallery shows every painting; a theme gallery only its own.
    PaintingQuery step1;
    step1.step = 1;
    step1.onlyOpen = true;
    PaintingQuery step2;
    step2.step = 2;
    FeedSnapshot snapshot;
    snapshot.step1 = entries(step1);
    snapshot.step2 = entries(step2);
    return snapshot;
}

ApiResponse FileArray(RequestContext& ctx, const std::vector<PaintingRow>& rows) {
    return ApiResponse::Json(protocol::ToJsonText(ToFileData(ctx.config, rows)));
}

// Answers from the list cache, or makes the reply with `make` (which lists the
// paintings it shows in `shown`) and keeps it.
template <class Make>
ApiResponse Cached(RequestContext& ctx, const std::string& key, ResponseCache::Kind kind, Make make) {
    std::vector<std::string> shown;
    if (!ctx.listCache) return make(shown);
    if (auto body = ctx.listCache->Get(key, ctx.now)) return ApiResponse::Json(std::move(*body));
    ResponseCache::Stamp stamp = ctx.listCache->Now();
    ApiResponse reply = make(shown);
    if (reply.status == 200) ctx.listCache->Put(key, kind, stamp, ctx.now, reply.body, std::move(shown));
    return reply;
}

std::vector<PaintingRow> Shown(std::vector<PaintingRow> rows, std::vector<std::string>& shown) {
    for (const PaintingRow& row : rows) shown.push_back(row.id);
    return rows;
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
    return Cached(ctx, *ListCacheKey(ctx, HandleFeedPage), ResponseCache::Kind::Feed, [&](auto& shown) {
        auto load = [&] { return LoadSnapshot(ctx.storage, theme); };
        std::string key = theme ? "t:" + *theme : std::string("main");
        std::shared_ptr<const FeedSnapshot> snapshot =
            ctx.feedSnapshots ? ctx.feedSnapshots->Get(key, ctx.now, load) : std::make_shared<FeedSnapshot>(load());
        protocol::FileListResponse response;
        response.step1 = ToFileData(
            ctx.config,
            Shown(PageOf(ctx.storage, snapshot->step1, viewer, true, *page, ctx.config.feedStep1PerPage), shown));
        response.step2 = ToFileData(
            ctx.config,
            Shown(PageOf(ctx.storage, snapshot->step2, viewer, false, *page, ctx.config.feedStep2PerPage), shown));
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
    return Cached(ctx, key, ResponseCache::Kind::Ranked,
                  [&](auto& shown) { return FileArray(ctx, Shown(ctx.storage.ListPaintings(q), shown)); });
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
    return Cached(ctx, *ListCacheKey(ctx, HandleHallOfFame), ResponseCache::Kind::Ranked,
                  [&](auto& shown) { return FileArray(ctx, Shown(ctx.storage.ListPaintings(q), shown)); });
}

}  // namespace server
