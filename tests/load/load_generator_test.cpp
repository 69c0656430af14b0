// The load generator's own arithmetic (latency percentiles, base URLs, counting)
// and a short run of a few players against an embedded server: no errors, every
// kind of request made, and every write it logged as acknowledged in the store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "apps/overpaint-load/latency_histogram.h"
#include "apps/overpaint-load/load_run.h"
#include "apps/overpaint-load/load_stats.h"
#include "server/embedded_server.h"
#include "tests/support/temp_dir.h"

namespace {

using loadgen::LatencyHistogram;

// The histogram may round a percentile up but never down. For an expected 9900 the accepted
// answers run from 9900 to 10000, which is one percent plus one microsecond; the extra one leaves
// room at very small values.
TEST(LatencyHistogram, PercentilesWithinOnePercent) {
    struct Case {
        const char* name;
        std::vector<int64_t> samples;
        double fraction;
        int64_t expected;
    };
    std::vector<int64_t> ramp;
    for (int64_t us = 1; us <= 10000; ++us) ramp.push_back(us);
    // 990 fast samples and 10 slow ones make 1000. The 99th percentile is sample 990, the last
    // fast one, while the 99.9th is sample 999, well inside the stall.
    std::vector<int64_t> tail(990, 1000);
    tail.insert(tail.end(), 10, 250000);  // a hundredth of the requests stall
    const std::vector<Case> cases = {
        {"median of a ramp", ramp, 0.5, 5000},
        {"p99 of a ramp", ramp, 0.99, 9900},
        {"p99.9 of a ramp", ramp, 0.999, 9990},
        {"all of a ramp is its maximum", ramp, 1.0, 10000},
        {"p99 below a stalled hundredth", tail, 0.99, 1000},
        {"p99.9 inside the stalled hundredth", tail, 0.999, 250000},
        {"one sample is every percentile", {42}, 0.5, 42},
        {"nothing recorded", {}, 0.99, 0},
    };
    for (const Case& c : cases) {
        LatencyHistogram h;
        for (int64_t us : c.samples) h.Record(us);
        int64_t got = h.Percentile(c.fraction);
        EXPECT_GE(got, c.expected) << c.name;
        EXPECT_LE(static_cast<double>(got), static_cast<double>(c.expected) * 1.01 + 1) << c.name;
    }
}

TEST(LatencyHistogram, MergedHalvesEqualTheWhole) {
    LatencyHistogram whole, low, high;
    // Steps of 7 from 1 alternate between odd and even, so each half receives 1429 of the 2858
    // samples. The last one, 20000, is even and goes to high, so Max is right only if Merge
    // carries the maximum over.
    for (int64_t us = 1; us <= 20000; us += 7) {
        whole.Record(us);
        (us % 2 ? low : high).Record(us);
    }
    low.Merge(high);
    EXPECT_EQ(low.Count(), whole.Count());
    EXPECT_EQ(low.Max(), whole.Max());
    // Compared exactly, without the one percent allowance: merging must lose nothing beyond what
    // recording already rounds.
    for (double f : {0.5, 0.9, 0.99, 0.999}) EXPECT_EQ(low.Percentile(f), whole.Percentile(f)) << f;
}

TEST(LoadBaseUrl, HostPortAndApiPrefix) {
    struct Case {
        std::string url, host, port, apiPrefix;
    };
    // The closing slash is optional, a missing port means 80, a path goes in front of /api/, and
    // the brackets around an IPv6 address are not part of the host.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8080/", "127.0.0.1", "8080", "/api/"},
        {"http://127.0.0.1:8080", "127.0.0.1", "8080", "/api/"},
        {"http://localhost:81/museum", "localhost", "81", "/museum/api/"},
        {"http://[::1]:9000/", "::1", "9000", "/api/"},
        {"http://museum.test/", "museum.test", "80", "/api/"},
    };
    for (const Case& c : cases) {
        loadgen::BaseUrl base = loadgen::ParseBaseUrl(c.url);
        EXPECT_EQ(base.host, c.host) << c.url;
        EXPECT_EQ(base.port, c.port) << c.url;
        EXPECT_EQ(base.apiPrefix, c.apiPrefix) << c.url;
    }
    // Refused for a scheme other than http, for no scheme at all, and for an empty host.
    for (const char* bad : {"https://museum.test/", "museum.test:80", "http://:80/"})
        EXPECT_THROW(loadgen::ParseBaseUrl(bad), std::runtime_error) << bad;
}

TEST(LoadStats, RefusalsTheGameExpectsAreNotErrors) {
    // The fourth argument of Record says whether the caller accepts the answer. An accepted 400
    // counts as refused, an unaccepted one as an error, and status 0 stands for no answer, printed
    // as "none". The five calls are thus one success, one refusal and three errors.
    loadgen::LoadStats stats;
    stats.Record("upload/2", 200, 1000, true);
    stats.Record("upload/2", 400, 1000, true);   // completed by someone else first
    stats.Record("upload/2", 400, 1000, false, "bad PNG");  // a refusal nobody expected
    stats.Record("upload/2", 400, 1000, false, "image too large");
    stats.Record("upload/2", 0, 30000000, false, "timed out");
    loadgen::StatsTable table = stats.Snapshot();
    const loadgen::EndpointStats& row = table.at("upload/2");
    EXPECT_EQ(row.requests, 5);
    EXPECT_EQ(row.refused, 1);
    EXPECT_EQ(row.errorsByStatus, (std::map<int, int64_t>{{0, 1}, {400, 2}}));
    std::ostringstream out;
    loadgen::PrintTable(out, table, 2.0);
    EXPECT_NE(out.str().find("errors: 3 of 5 requests"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("none:1 400:2"), std::string::npos) << out.str();
    // The first error of each status is kept to say what went wrong.
    EXPECT_NE(out.str().find("first 400 of upload/2: bad PNG"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("first failure of upload/2: timed out"), std::string::npos) << out.str();
    // This was the second unaccepted 400, and only the first message of a status is kept.
    EXPECT_EQ(out.str().find("image too large"), std::string::npos) << out.str();
}

// Reads the ids straight from the database file, independently of the server's own code. A file
// that cannot be opened gives an empty set, which then fails the lookups for any logged painting.
std::set<std::string> PaintingIds(const std::string& dbPath) {
    std::set<std::string> ids;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return ids;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM paintings", -1, &statement, nullptr);
    // The statement stays null if the query could not be prepared, and the loop is then skipped.
    // SQLite's text pointer is valid only until the next step, so each id is copied into the set
    // straight away.
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
        ids.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ids;
}

TEST(LoadRun, FewPlayersAgainstAnEmbeddedServerMakeNoErrors) {
    // Declared before the server, so it is destroyed after it and the folder outlives the files in
    // use.
    testsupport::TempDir dir;
    server::EmbeddedServer museum(dir.Path() + "/server", 24, 4);
    museum.Config().feedSnapshotMs = 200;  // new step-one paintings are dealt at once
    std::string error;
    ASSERT_TRUE(museum.Start(&error)) << error;

    loadgen::LoadOptions options;
    options.url = museum.BaseUrl();
    options.players = 6;
    options.seconds = 4;
    options.threads = 2;
    options.thinkSeconds = 0.3;
    // The shares and chances are high because the run lasts only four seconds, and each request
    // kind checked below has to turn up at least once.
    options.signUpShare = 0.5;
    options.likeChance = 0.8;
    options.stepOneChance = 0.25;
    options.stepTwoChance = 0.25;
    options.writeLogPath = dir.Path() + "/writes.jsonl";
    options.progressSeconds = 1;
    std::ostringstream progress;
    loadgen::LoadResult result = loadgen::RunLoad(options, progress);
    // Stopped before the database is opened, so the comparison reads a store that is no longer
    // changing.
    museum.Stop();

    std::ostringstream table;
    loadgen::PrintTable(table, result.table, result.seconds);
    EXPECT_EQ(loadgen::TotalErrors(result.table), 0) << table.str();
    // Indexing the table adds a row of zeros for an endpoint that was never called, so a missing
    // kind fails the check with its name instead of throwing.
    for (const char* endpoint : {"token", "collections/weekly", "playerposition/update", "get/files", "upload/1"})
        EXPECT_GT(result.table[endpoint].requests, 0) << endpoint << "\n" << table.str();
    EXPECT_NE(progress.str().find("players=6"), std::string::npos) << progress.str();
    EXPECT_EQ(result.connects, 6) << "each player keeps its one connection";

    // Every painting the log says was stored is in the store, and the log has
    // as many step-one lines as the server accepted.
    std::set<std::string> stored = PaintingIds(dir.Path() + "/server/overpaint.db");
    // The log holds one JSON object per line. Lines of other kinds may occur and are passed over.
    std::ifstream log(options.writeLogPath);
    int64_t stepOnes = 0;
    for (std::string line; std::getline(log, line);) {
        auto write = nlohmann::json::parse(line);
        std::string kind = write.at("kind");
        if (kind == "step1") ++stepOnes;
        if (kind == "step1" || kind == "step2") {
            EXPECT_TRUE(stored.count(write.at("id"))) << line;
        }
    }
    const loadgen::EndpointStats& uploads = result.table["upload/1"];
    // What remains after refusals and errors is what the server accepted: 10 requests with 2
    // refused and no errors would need 8 step-one lines.
    EXPECT_EQ(stepOnes, uploads.requests - uploads.refused - uploads.Errors());
}

}  // namespace
