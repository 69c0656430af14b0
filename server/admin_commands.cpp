// Admin commands.
#include "server/admin_commands.h"

#include <random>

#include "protocol/json_mapping.h"
#include "server/game_server.h"
#include "server/sample_paintings.h"

namespace server {

// Runs the host's theme, seeding and moderation commands against the store and turns each outcome
// into an exit code. Arguments out of range give 2 before the store is touched, a request that
// changed nothing gives 1, and success gives 0. The two listings print indented JSON and return 0
// even when there is nothing to list. Here a theme is stored as weekly, and a duplicate id is
// detected by the insert itself rather than by a lookup beforehand.
int AdminThemeAdd(Storage& storage, const std::string& id, int64_t startMs, int64_t endMs, std::ostream& out,
                  std::ostream& err) {
    if (id.empty() || id.size() > 100) {
        err << "theme id must be 1 to 100 characters\n";
        return 2;
    }
    if (endMs <= startMs) {
        err << "the theme must end after it starts\n";
        return 2;
    }
    if (storage.AddTheme(ThemeRow{id, true, startMs, endMs}) == InsertResult::Duplicate) {
        err << "a theme with that id exists already\n";
        return 1;
    }
    out << "added theme " << id << "\n";
    return 0;
}

int AdminThemeList(Storage& storage, std::ostream& out) {
    std::vector<protocol::WeeklyThemeData> themes;
    for (const ThemeRow& t : storage.Themes()) themes.push_back({t.id, t.weekly, t.start, t.end});
    out << protocol::ToJson(themes).dump(2) << "\n";
    return 0;
}

int AdminSeed(Storage& storage, ImageStore& images, int count, std::ostream& out, std::ostream& err) {
    if (count <= 0 || count > 100000) {
        err << "seed needs a count from 1 to 100000\n";
        return 2;
    }
    // A fresh random seed is drawn for each run, so repeating the command does not replay the same
    // sequence.
    int added = SeedSamplePaintings(storage, images, count, GameServer::SystemNowMs(), std::random_device{}());
    out << "added " << added << " sample paintings\n";
    // Adding fewer than asked still counts as success; only none at all gives 1.
    return added > 0 ? 0 : 1;
}

int AdminModerationList(Storage& storage, std::ostream& out) {
    // Starts as an array so that no reports prints "[]" rather than "null"; the ordered type keeps
    // the keys in the order they are set below.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PaintingRow& p : storage.ReportedPaintings()) {
        nlohmann::ordered_json item;
        item["id"] = p.id;
        // Why it is listed: hidden by reports from accounts, or only reported.
        item["hidden"] = p.hidden;
        item["accountReports"] = p.reports;
        item["anonymousReports"] = p.anonymousReports;
        item["step"] = p.step;
        // The total of both kinds: 2 from accounts and 3 anonymous give 5.
        item["reports"] = p.reports + p.anonymousReports;
        item["likes"] = p.likes;
        item["creator1Username"] = p.creator1Username;
        item["creator2Username"] = p.creator2Username;
        item["created"] = p.created;
        item["sample"] = p.isSample;
        list.push_back(std::move(item));
    }
    out << list.dump(2) << "\n";
    return 0;
}

int AdminModerationRestore(Storage& storage, const std::string& id, std::ostream& out, std::ostream& err) {
    // The store's answer decides the exit code, so an unknown id is reported without a separate
    // lookup.
    if (!storage.RestorePainting(id)) {
        err << "no painting with that id\n";
        return 1;
    }
    out << "restored " << id << "\n";
    return 0;
}

}  // namespace server
