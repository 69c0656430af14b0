// Every write answered with success survives kill -9 of the server program in
// the middle of a burst of concurrent uploads, likes and draft saves, and the
// database passes its integrity check afterwards: on SQLite in the data folder,
// and on a PostgreSQL of the test's own that runs with fsync and synchronous
// commit on (the images stay in the data folder either way).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "engine/image/png_codec.h"
#include "protocol/file_id.h"
#include "protocol/json_mapping.h"
#include "server/postgres/postgres_storage.h"
#include "server_test_support.h"
#include "tests/support/loopback_port.h"

namespace servertest {
namespace {

// Path fixed at build time through OVERPAINT_BINARY_DIR. Both tests check it with access() before
// forking, because a failed exec would otherwise show up only as a start that timed out.
const std::string SERVER = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint-server";

// `conninfo` empty: SQLite in `dataDir`. The loopback peer is a trusted proxy,
// so a test can speak for many client addresses through X-Forwarded-For.
pid_t StartServer(const std::string& dataDir, int port, const std::string& conninfo) {
    // Calling this twice with the same folder, port and conninfo is how the tests restart: the
    // second process has to come up on whatever the killed one left behind.
    std::vector<std::string> argv = {SERVER,   "--data",  dataDir, "--listen", "127.0.0.1:" + std::to_string(port),
                                     "--quiet", "--no-rate-limits", "--threads", "4", "--trusted-proxy", "127.0.0.1"};
    if (!conninfo.empty()) {
        argv.push_back("--postgres");
        argv.push_back(conninfo);
    }
    // execv wants a null-terminated array of mutable char pointers. They point into the strings of
    // argv, so argv must not change after this loop. The array and the log path are built before
    // fork, which leaves the child nothing to allocate: another thread of the test could have held
    // the heap lock at the fork.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::string log = dataDir + "/server.log";
    pid_t child = fork();
    if (child == 0) {
        // O_APPEND keeps the first run's log when the server is started again in the same folder.
        // Only stderr is redirected.
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(fd, 2);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    // Ready means that "/" answers 200. 300 polls with 20 ms between them give the server at least
    // 6 seconds; a child that died early is noticed only when they run out.
    for (int i = 0; i < 300; ++i) {
        if (HttpRequest(static_cast<uint16_t>(port), "GET", "/").status == 200) return child;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Works for a hung child and for one that already exited: until waitpid collects it, its pid
    // cannot be given to another process. Callers recognise the failure by a result that is not
    // above 0.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}

// Compares images by decoded pixels instead of PNG bytes, so a different encoding of the same
// picture still matches. A file that does not decode gives an empty vector, which differs from the
// pixels of a real canvas.
std::vector<uint8_t> Pixels(const std::string& png) {
    auto decoded = engine::DecodePng(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    return decoded.Ok() ? decoded.image.rgba : std::vector<uint8_t>{};
}

class DurabilityTest : public ::testing::TestWithParam<Engine> {};

TEST_P(DurabilityTest, AnsweredWritesSurviveKill9) {
    ASSERT_EQ(access(SERVER.c_str(), X_OK), 0) << SERVER << " is not built";
    std::string conninfo;
    if (GetParam() == Engine::Postgres) {
        // A null result means that this machine offers no such PostgreSQL, and the test is skipped
        // with the reason. For SQLite conninfo stays empty, which StartServer and the final check
        // use to tell the engines apart.
        TestPostgres* pg = TestPostgres::GetDurable();
        if (!pg) GTEST_SKIP() << TestPostgres::DurableReason();
        conninfo = pg->NewDatabase();
        // Reads the settings back from the running database, so a wrongly configured one fails
        // here and not as a puzzling loss later.
        auto conn = server::OpenPostgresConnection(conninfo);
        for (const char* setting : {"fsync", "synchronous_commit", "full_page_writes"})
            ASSERT_EQ(conn->Execute(std::string("SHOW ") + setting, {}).rows.at(0).Text(0), "on") << setting;
    }
    TempDir dir;
    int port = testsupport::FreeLoopbackPort();
    pid_t pid = StartServer(dir.Path(), port, conninfo);
    ASSERT_GT(pid, 0) << "server did not start";
    uint16_t p = static_cast<uint16_t>(port);

    std::vector<GameClient> painters;
    for (int u = 0; u < 3; ++u) {
        painters.emplace_back(p);
        std::string name = "painter" + std::to_string(u);
        ASSERT_EQ(painters.back().SignUp(name, name + "@example.org", "password-" + name).status, 200);
    }
    // Paintings 900_1_2 to 903_1_2 exist before the burst, so a like never depends on an upload
    // still in flight. They are not entered in `uploads`.
    std::vector<std::string> targets;
    for (int i = 0; i < 4; ++i) {
        std::string id = std::to_string(900 + i) + "_1_2";
        ASSERT_EQ(painters[0].PostPng("upload/1/" + id, AsString(CanvasPng(900 + i))).status, 200);
        targets.push_back(id);
    }

    // Guards the three maps below while the threads run. `stop` and `answered` are read outside
    // the lock and are therefore atomic.
    std::mutex mutex;
    std::map<std::string, uint32_t> uploads;             // answered id -> image seed
    std::map<std::string, int> likes;                    // painting -> answered likes
    std::map<std::pair<int, int>, std::pair<uint32_t, uint32_t>> drafts;  // (user, slot) -> (answered, next)
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 9; ++t) {
        threads.emplace_back([&, t] {
            // Gives each of the nine threads a (user, slot) pair of its own: t = 5 is user 2, slot
            // 2. Two threads on one slot would overwrite each other's drafts, and the pair of
            // seeds kept for it would prove nothing.
            int user = t % 3, slot = t / 3 + 1;
            // A copy for each thread, so that three threads of one account do not share a client
            // object.
            GameClient me = painters[user];
            for (uint32_t n = 0; !stop; ++n) {
                // The seed picks the image and forms the first part of the upload id: t = 2, n = 5
                // gives 12005. Seeds of different threads stay apart while n is below 1000.
                uint32_t seed = 10000 + t * 1000 + n;
                // Rotates through upload, like and draft, so that the kill can catch writes of
                // different kinds in flight.
                switch (n % 3) {
                    case 0: {
                        std::string id = std::to_string(seed) + "_7_2";
                        HttpReply r = me.PostPng("upload/1/" + id, AsString(CanvasPng(seed)));
                        // Here and below, any other status ends the thread with nothing recorded.
                        // The maps thus hold only writes the server has confirmed, and the kill
                        // itself is what stops most loops.
                        if (r.status != 200) return;
                        std::lock_guard lock(mutex);
                        uploads[id] = seed;
                        break;
                    }
                    case 1: {
                        GameClient voter(p);  // a new anonymous voter each time
                        const std::string& target = targets[seed % targets.size()];
                        HttpReply r = voter.Get("likes/like/" + target);
                        if (r.status != 200) return;
                        std::lock_guard lock(mutex);
                        // Adds 1 for "true" and 0 for another answer. A painting can therefore be
                        // in the map with a count of 0.
                        likes[target] += r.body == "true";
                        break;
                    }
                    default: {
                        {
                            // The seed is noted before the request goes out, since the kill can
                            // fall after the draft is stored and before the reply arrives. The
                            // lock is dropped before the request, or the threads would wait for
                            // each other's network calls.
                            std::lock_guard lock(mutex);
                            drafts[{user, slot}].second = seed;
                        }
                        HttpReply r = me.PostPng("upload/draft/" + me.userId + "/" + std::to_string(slot),
                                                 AsString(CanvasPng(seed)));
                        if (r.status != 200) return;
                        std::lock_guard lock(mutex);
                        drafts[{user, slot}].first = seed;
                    }
                }
                answered++;
            }
        });
    }
    while (answered < 150) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGKILL);  // mid-burst
    // Waits until the process is really gone, so its port and open files are released before the
    // restart.
    waitpid(pid, nullptr, 0);
    // Set after the kill, so that writes keep coming right up to it. Once the threads are joined,
    // the maps are read without the lock.
    stop = true;
    for (auto& th : threads) th.join();
    // Guards against a run that proves nothing. With an even rotation, 150 answers hold about 50
    // uploads.
    ASSERT_GT(uploads.size(), 10u);
    int likesAnswered = 0;
    for (const auto& [id, count] : likes) likesAnswered += count;
    int draftsAnswered = 0;
    for (const auto& [key, seeds] : drafts) draftsAnswered += seeds.first != 0;
    std::cout << "[ figures  ] " << EngineName(GetParam()) << ": " << answered << " writes answered before kill -9 ("
              << uploads.size() << " uploads, " << likesAnswered << " likes counted, " << draftsAnswered
              << " draft slots saved)\n";

    // The same port as before, so the painters' clients and `p` stay valid.
    pid = StartServer(dir.Path(), port, conninfo);
    ASSERT_GT(pid, 0) << "server did not restart";
    GameClient reader(p);
    int found = 0;  // answered writes seen again: uploads with their image, likes, drafts
    for (const auto& [id, seed] : uploads) {
        // An upload has two halves, the record in the database and the image in the data folder.
        // The record is looked up first, then the image is fetched through the path it names.
        auto piece = protocol::ParseFileData(reader.Get("piece/id/" + id).body);
        ASSERT_TRUE(piece) << "answered upload " << id << " is gone";
        HttpReply image = HttpRequest(p, "GET", PathOfUrl(piece->path));
        ASSERT_EQ(image.status, 200) << id;
        EXPECT_EQ(Pixels(image.body), Pixels(AsString(CanvasPng(seed)))) << "image of " << id << " damaged";
        found += Pixels(image.body) == Pixels(AsString(CanvasPng(seed)));
    }
    for (const auto& [id, count] : likes) {
        auto piece = protocol::ParseFileData(reader.Get("piece/id/" + id).body);
        ASSERT_TRUE(piece);
        // A stored like whose reply was cut off may push the number above the answered count. With
        // 12 answered, 12 to 21 pass.
        EXPECT_GE(piece->likes, count) << id;
        EXPECT_LE(piece->likes, count + 9) << id;  // at most one unanswered like per thread
        // The smaller number keeps unanswered likes out of the total.
        found += std::min(piece->likes, count);
    }
    for (auto& [key, seeds] : drafts) {
        // The entry was made when the first save was sent, but no save was answered, so nothing
        // was promised for this slot.
        if (seeds.first == 0) continue;
        GameClient owner = painters[key.first];
        auto record = protocol::ParseUserRecord(owner.Get("users/byid/" + owner.userId).body);
        ASSERT_TRUE(record);
        std::string url = record->DraftForSlot(key.second);
        ASSERT_FALSE(url.empty());
        auto stored = Pixels(HttpRequest(p, "GET", PathOfUrl(url)).body);
        // The slot may hold the last answered image or the one sent after it. Both seeds are equal
        // when the last save sent was also answered.
        bool answeredOne = stored == Pixels(AsString(CanvasPng(seeds.first)));
        bool unansweredNext = stored == Pixels(AsString(CanvasPng(seeds.second)));
        EXPECT_TRUE(answeredOne || unansweredNext) << "draft " << key.first << "/" << key.second;
        found += answeredOne || unansweredNext;
    }
    kill(pid, SIGTERM);
    // The server must have exited before the integrity check opens the same store.
    waitpid(pid, nullptr, 0);
    std::cout << "[ figures  ] " << EngineName(GetParam()) << ": after restart " << found
              << " answered writes checked and present\n";

    if (!conninfo.empty()) {
        EXPECT_EQ(server::MakePostgresStorage(conninfo, servertest::TestUserIdKey())->IntegrityCheck(), "ok");
        return;
    }
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error; with it, a new empty database would
    // pass the check.
    ASSERT_EQ(sqlite3_open_v2((dir.Path() + "/overpaint.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

// Many new likes at once, each from its own address: every one answered is
// counted exactly once, and after kill -9 in the middle of a second burst every
// answered one is still there.
TEST_P(DurabilityTest, ConcurrentLikesAreAllCountedAndSurviveKill9) {
    ASSERT_EQ(access(SERVER.c_str(), X_OK), 0) << SERVER << " is not built";
    std::string conninfo;
    if (GetParam() == Engine::Postgres) {
        TestPostgres* pg = TestPostgres::GetDurable();
        if (!pg) GTEST_SKIP() << TestPostgres::DurableReason();
        conninfo = pg->NewDatabase();
    }
    TempDir dir;
    int port = testsupport::FreeLoopbackPort();
    pid_t pid = StartServer(dir.Path(), port, conninfo);
    ASSERT_GT(pid, 0) << "server did not start";
    // Whatever ends the test, the server goes with it.
    struct Reaper {
        // A reference, so it follows `pid` through the restart. A failed ASSERT returns from the
        // test and runs the destructor. Declared after `dir`, it goes first, and the server is
        // dead before its folder is removed. -1 means there is nothing to kill.
        pid_t& pid;
        ~Reaper() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } reaper{pid};
    uint16_t p = static_cast<uint16_t>(port);
    GameClient painter(p);
    std::vector<std::string> targets;
    for (int i = 0; i < 4; ++i) {
        std::string id = std::to_string(700 + i) + "_1_2";
        ASSERT_EQ(painter.PostPng("upload/1/" + id, AsString(CanvasPng(700 + i))).status, 200);
        targets.push_back(id);
    }
    // Every like carries the same parameters, so two likes of one painting differ only in the
    // forwarded address.
    const std::string params = painter.Params();
    // A painting that cannot be read gives -1, which fails against any count.
    auto likes = [&](const std::string& id) {
        auto piece = protocol::ParseFileData(painter.Get("piece/id/" + id).body);
        return piece ? piece->likes : -1;
    };

    constexpr int THREADS = 32;
    std::mutex mutex;
    std::map<std::string, int> counted;  // painting -> likes answered "true"
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::atomic<int> serial{0};
    std::vector<std::pair<std::string, std::string>> sent;  // (painting, address) of answered likes
    // Starts the threads and returns them unjoined; the caller must join them. perThread 0 means
    // run until `stop` is set. t and perThread are captured by value because both are gone once
    // this returns, while the threads go on.
    auto burst = [&](int perThread) {
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([&, t, perThread] {
                for (int n = 0; (perThread == 0 && !stop) || n < perThread; ++n) {
                    // Adding t spreads the threads over the four paintings, so about eight compete
                    // for each at a time.
                    const std::string& target = targets[static_cast<size_t>(n + t) % targets.size()];
                    const int k = serial++;  // a new address every time
                    // Spreads the serial number over three address parts: 70000 becomes
                    // 10.1.17.112. The serial is not reset between bursts, so the second does not
                    // reuse addresses of the first.
                    const std::string from = "10." + std::to_string(k / 65536 % 256) + "." +
                                             std::to_string(k / 256 % 256) + "." + std::to_string(k % 256);
                    HttpReply r = HttpRequest(p, "GET", "/api/likes/like/" + target + params, "", "",
                                              {{"X-Forwarded-For", from}});
                    if (r.status != 200) return;  // the server is gone
                    std::lock_guard lock(mutex);
                    counted[target] += r.body == "true";
                    if (sent.size() < 64) sent.emplace_back(target, from);
                    answered++;
                }
            });
        }
        return threads;
    };
    // 32 threads with 20 likes each make 640, or 160 for each painting. The returned vector lives
    // until this loop ends.
    for (auto& th : burst(20)) th.join();
    int all = 0;
    for (const std::string& id : targets) {
        EXPECT_EQ(likes(id), counted[id]) << id;
        all += counted[id];
    }
    EXPECT_EQ(all, THREADS * 20) << "every like was new";
    // The same likes again, all at once: each is known and none counts twice.
    std::vector<std::thread> repeats;
    std::atomic<int> refused{0};
    for (const auto& [target, from] : sent) {
        // The names are copied into the lambda, so each thread has strings of its own.
        repeats.emplace_back([&, target = target, from = from] {
            HttpReply r =
                HttpRequest(p, "GET", "/api/likes/like/" + target + params, "", "", {{"X-Forwarded-For", from}});
            refused += r.status == 200 && r.body == "false";
        });
    }
    for (auto& th : repeats) th.join();
    EXPECT_EQ(refused, static_cast<int>(sent.size()));
    for (const std::string& id : targets) EXPECT_EQ(likes(id), counted[id]) << id;

    // Restarts the count of answers for the second burst. `counted` goes on adding up, because the
    // stored likes include the first burst.
    answered = 0;
    auto second = burst(0);
    for (int i = 0; i < 30000 && answered < 300; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // EXPECT and not ASSERT: returning here would destroy threads that are not joined, which ends
    // the whole test program.
    EXPECT_GE(answered, 300) << "the second burst stalled";
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Tells the reaper that this process is already collected; its pid may by now belong to
    // another one.
    pid = -1;
    stop = true;
    for (auto& th : second) th.join();
    pid = StartServer(dir.Path(), port, conninfo);
    ASSERT_GT(pid, 0) << "server did not restart";
    for (const std::string& id : targets) {
        EXPECT_GE(likes(id), counted[id]) << "answered likes of " << id << " lost";
        EXPECT_LE(likes(id), counted[id] + THREADS) << id;  // at most one unanswered like per thread
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

INSTANTIATE_TEST_SUITE_P(Engines, DurabilityTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return EngineName(info.param); });

}  // namespace
}  // namespace servertest
