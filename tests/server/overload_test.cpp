// Attacks that try to wear the server down rather than break a rule: guessing
// passwords in parallel, uploads that inflate far beyond their size, and
// connections that are opened and never finished. Each builds the attack the way
// an attacker would and checks that the server stays within its limits and keeps
// answering everyone else. Depends on the server library and the test support only.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <random>
#include <thread>

#include "protocol/token_scheme.h"
#include "protocol/uri_escape.h"
#include "server/sqlite/sqlite_storage.h"
#include "server_test_support.h"
#include "tests/support/loopback_port.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

void Put32(std::string& s, uint32_t v) {
    for (int i = 24; i >= 0; i -= 8) s.push_back(static_cast<char>(v >> i));
}

void Chunk(std::string& file, const char* type, const std::string& data) {
    Put32(file, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    file += body;
    Put32(file, static_cast<uint32_t>(
                    crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A 512 x 512 RGBA PNG whose image data is `images` times the rows it needs, all
// zeros: the first copy holds every row (filter byte 0, black and transparent), the
// rest is surplus. Zeros deflate about a thousandfold, so each copy adds about 1 KB.
// One copy is compressed and repeated: a full flush resets the compressor, so every
// repeat has the same bytes.
std::string InflatingPng(int images) {
    const std::vector<uint8_t> zeros(512 * (1 + 512 * 4), 0);
    std::string stream;
    std::string block;
    z_stream zs{};
    deflateInit(&zs, 9);
    std::vector<uint8_t> out(64 * 1024);
    auto run = [&](const uint8_t* in, size_t n, int flush) {
        std::string produced;
        zs.next_in = const_cast<Bytef*>(in);
        zs.avail_in = static_cast<uInt>(n);
        do {
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            deflate(&zs, flush);
            produced.append(reinterpret_cast<char*>(out.data()), out.size() - zs.avail_out);
        } while (zs.avail_out == 0);
        return produced;
    };
    stream = run(zeros.data(), zeros.size(), Z_FULL_FLUSH);  // zlib header + first block
    if (images > 1) block = run(zeros.data(), zeros.size(), Z_FULL_FLUSH);
    if (images > 1) stream += block;
    for (int i = 2; i < images; ++i) stream += block;
    std::string tail = run(nullptr, 0, Z_FINISH);
    deflateEnd(&zs);
    // The checksum covers every byte the stream holds, not only the two compressed.
    uLong one = adler32(1, zeros.data(), static_cast<uInt>(zeros.size()));
    uLong total = one;
    for (int i = 1; i < images; ++i) total = adler32_combine(total, one, static_cast<z_off_t>(zeros.size()));
    tail.resize(tail.size() - 4);
    Put32(tail, static_cast<uint32_t>(total));
    stream += tail;

    std::string file = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Put32(ihdr, 512);
    Put32(ihdr, 512);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    Chunk(file, "IHDR", ihdr);
    Chunk(file, "IDAT", stream);
    Chunk(file, "IEND", "");
    return file;
}

// One login as the game sends it, from `address`, on a fresh session.
server::ApiResponse LogIn(server::GameServer& app, const std::string& address, const std::string& email,
                          const std::string& password) {
    thread_local std::mt19937 rng(std::random_device{}());
    std::string gameId = protocol::MakeGameId(rng);
    server::ApiRequest tokenRequest{"GET", "/api/token", "id=" + gameId, "", "", address};
    auto decoded = protocol::DecodeTokenReply(app.Handle(tokenRequest).body);
    std::string token =
        protocol::BuildTokenString(gameId, decoded.reply.token, decoded.reply.tsMod + decoded.reply.sTs.value_or(0));
    server::ApiRequest login{"POST", "/api/users/login", "token=" + protocol::EscapeQueryComponent(token),
                             "email=" + protocol::EscapeQueryComponent(email) +
                                 "&password=" + protocol::EscapeQueryComponent(password),
                             "", address};
    return app.Handle(login);
}

class LoginLockTest : public ::testing::Test {
protected:
    void Make(server::ServerConfig config = FastConfig()) {
        app.reset();
        store.reset();
        dir = std::make_unique<TempDir>();
        store = server::MakeSqliteStorage(dir->Path() + "/overpaint.db", servertest::TestUserIdKey());
        app = std::make_unique<server::GameServer>(*store, dir->Path(), config, [this] { return now.load(); });
        server::ApiRequest token{"GET", "/api/token", "id=" + protocol::MakeGameId(rng), "", "", "10.0.0.1"};
        auto decoded = protocol::DecodeTokenReply(app->Handle(token).body);
        std::string tokenString = protocol::BuildTokenString(
            token.query.substr(3), decoded.reply.token, decoded.reply.tsMod + decoded.reply.sTs.value_or(0));
        server::ApiRequest signUp{"POST", "/api/users/signup", "token=" + protocol::EscapeQueryComponent(tokenString),
                                  "username=ann&email=ann%40example.org&password=secret-ann", "", "10.0.0.1"};
        ASSERT_EQ(app->Handle(signUp).status, 200);
    }
    void SetUp() override { Make(); }

    // Sends `count` logins at once from `address`, each with its own session;
    // the password of login i is `password(i)`. Returns the replies' statuses.
    std::vector<int> Parallel(int count, const std::string& address, const std::string& email,
                              const std::function<std::string(int)>& password) {
        std::vector<int> statuses(static_cast<size_t>(count));
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([&, i] { statuses[static_cast<size_t>(i)] = LogIn(*app, address, email, password(i)).status; });
        }
        for (auto& t : threads) t.join();
        return statuses;
    }

    std::unique_ptr<TempDir> dir;
    std::mt19937 rng{5};
    std::atomic<int64_t> now{1766430000000};
    std::unique_ptr<server::Storage> store;
    std::unique_ptr<server::GameServer> app;
};

TEST_F(LoginLockTest, ParallelGuessesGetNoMoreChecksThanTheLimit) {
    // A wrong guess is stored after its password was checked, so the stored
    // failures count the argon2id verifications that said no.
    for (const char* email : {"ann@example.org", "nobody@example.org"}) {
        auto statuses = Parallel(100, "203.0.113.7", email, [](int i) { return "guess-" + std::to_string(i); });
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 400), 5) << email;
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), 95) << email;
        EXPECT_EQ(store->LoginFailuresSince(email, 0).size(), 5u) << email;
    }
    // The right password, once the guesses have used up the attempts, waits out the lock too.
    auto late = LogIn(*app, "203.0.113.7", "ann@example.org", "secret-ann");
    EXPECT_EQ(late.status, 429);
    ASSERT_EQ(late.headers.size(), 1u);
    EXPECT_EQ(late.headers[0].first, "Retry-After");
}

TEST_F(LoginLockTest, AStrangersAddressLocksOnlyItselfUntilTheAccountCeiling) {
    server::ServerConfig config = FastConfig();
    config.maxLoginsPerAccount = 12;
    Make(config);
    Parallel(20, "203.0.113.7", "ann@example.org", [](int) { return std::string("guess"); });
    EXPECT_EQ(LogIn(*app, "203.0.113.7", "ann@example.org", "secret-ann").status, 429);
    // The owner, from home, is not held back by the stranger's guesses; a right
    // password gives its attempt back, so logging in again and again is fine.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(LogIn(*app, "198.51.100.2", "ann@example.org", "secret-ann").status, 200);
    // Strangers on more addresses together reach the account's own ceiling.
    int wrong = 0;
    for (const char* address : {"203.0.113.8", "203.0.113.9", "203.0.113.10"}) {
        for (int s : Parallel(6, address, "ann@example.org", [](int) { return std::string("guess"); }))
            wrong += s == 400;
    }
    EXPECT_EQ(wrong, 12 - 5);
    auto ceiling = LogIn(*app, "198.51.100.2", "ann@example.org", "secret-ann");
    EXPECT_EQ(ceiling.status, 429);
    ASSERT_EQ(ceiling.headers.size(), 1u);
    int retry = std::stoi(ceiling.headers[0].second);
    EXPECT_GT(retry, 600);
    EXPECT_LE(retry, 3600);
    now += retry * 1000LL;
    EXPECT_EQ(LogIn(*app, "198.51.100.2", "ann@example.org", "secret-ann").status, 200);
}

TEST(OverloadTest, AnUploadThatInflatesFarBeyondItsRowsIsRefusedAndStallsNobody) {
    TempDir dir;
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", servertest::TestUserIdKey());
    LoopbackServer srv(*store, dir.Path());
    const std::string bomb = InflatingPng(1500);  // about 1.5 GB of image data in 1.5 MB
    ASSERT_LT(bomb.size(), 2u * 1024 * 1024);
    // The same file without the surplus is a valid canvas: only the surplus is refused.
    const std::string valid = InflatingPng(1);

    GameClient ann(srv.Port());
    ASSERT_EQ(ann.SignUp("ann", "ann@example.org", "password-ann").status, 200);
    ASSERT_EQ(ann.PostPng("upload/1/1_1_2", valid).status, 200);

    std::atomic<int> refused{0}, other{0};
    std::vector<std::thread> attackers;
    for (int t = 0; t < 6; ++t) {
        attackers.emplace_back([&, t] {
            GameClient client(srv.Port());
            for (int i = 0; i < 2; ++i) {
                std::string id = std::to_string(10 + t) + "_" + std::to_string(i + 1) + "_2";
                int status = client.PostPng("upload/1/" + id, bomb).status;
                (status == 400 || status == 413 ? refused : other)++;
            }
        });
    }
    // Pages keep coming while the uploads are checked.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(HttpRequest(srv.Port(), "GET", "/").status, 200);
    for (auto& t : attackers) t.join();
    EXPECT_EQ(refused.load(), 12);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(store->CountPaintings(), 1);
}

// A TCP connection to 127.0.0.1:`port` from the loopback address `source`; -1 on failure.
int ConnectFrom(const char* source, uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& text) {
    return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// The status of a one-shot GET / from `source`, 0 when no reply came.
int StatusFrom(const char* source, uint16_t port) {
    int fd = ConnectFrom(source, port);
    if (fd < 0) return 0;
    std::string reply;
    if (SendAll(fd, "GET / HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n")) {
        char chunk[4096];
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 30000) == 1) {
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            reply.append(chunk, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    if (reply.rfind("HTTP/1.1 ", 0) != 0) return 0;
    return std::atoi(reply.c_str() + 9);
}

// Waits until the server has closed every one of `fds` (each read gives end of
// file or a reset), or `limit` passes; returns how many are still open.
size_t OpenAfter(const std::vector<int>& fds, std::chrono::seconds limit) {
    std::vector<bool> closed(fds.size(), false);
    size_t open = fds.size();
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        for (size_t i = 0; i < fds.size(); ++i) {
            if (closed[i]) continue;
            pollfd p{fds[i], POLLIN, 0};
            if (::poll(&p, 1, 0) != 1) continue;
            char c;
            if (::recv(fds[i], &c, 1, MSG_DONTWAIT) <= 0) {
                closed[i] = true;
                --open;
            }
        }
        std::this_thread::sleep_for(50ms);
    }
    return open;
}

// Half-sent requests: a header that never ends.
constexpr const char* HALF_REQUEST = "GET / HTTP/1.1\r\nHost: test\r\nX-Wait: ";

TEST(OverloadTest, HalfSentRequestsFromOneAddressAreCappedAndTimedOut) {
    TempDir dir;
    auto store = server::MakeSqliteStorage(dir.Path() + "/overpaint.db", servertest::TestUserIdKey());
    server::ServerConfig config = FastConfig();
    config.maxConnectionsPerAddress = 20;
    config.headerTimeoutMs = 1000;
    LoopbackServer srv(*store, dir.Path(), config);
    std::vector<int> flood;
    for (int i = 0; i < 250; ++i) {
        int fd = ConnectFrom("127.0.0.1", srv.Port());
        if (fd < 0) break;
        SendAll(fd, HALF_REQUEST);
        flood.push_back(fd);
    }
    ASSERT_EQ(flood.size(), 250u);
    // Another address is served while the flood holds all it may.
    EXPECT_EQ(StatusFrom("127.0.0.2", srv.Port()), 200);
    // The excess is closed at once and the rest once their header clock runs out,
    // well before the idle allowance of a kept-alive connection.
    EXPECT_EQ(OpenAfter(flood, 20s), 0u);
    for (int fd : flood) ::close(fd);
    // The count was given back: the address is served again.
    EXPECT_EQ(StatusFrom("127.0.0.1", srv.Port()), 200);
}

// Seconds of CPU the process has used, from /proc.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t end = stat.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(OverloadTest, RunningOutOfDescriptorsPausesAcceptingInsteadOfSpinning) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' runtime opens descriptors of its own to check memory, so
    // in a process that has none left it reports errors that are not there.
    GTEST_SKIP() << "not meaningful in a sanitizer build";
#endif
    const std::string program = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint-server";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program << " is not built";
    TempDir dir;
    int port = testsupport::FreeLoopbackPort();
    pid_t child = fork();
    if (child == 0) {
        rlimit few{64, 64};
        setrlimit(RLIMIT_NOFILE, &few);
        std::string listen = "127.0.0.1:" + std::to_string(port);
        execl(program.c_str(), program.c_str(), "--data", dir.Path().c_str(), "--listen", listen.c_str(), "--quiet",
              "--threads", "2", "--handler-threads", "2", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    const uint16_t p = static_cast<uint16_t>(port);
    bool up = false;
    for (int i = 0; i < 300 && !up; ++i) {
        up = StatusFrom("127.0.0.1", p) == 200;
        if (!up) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(up) << "the server did not start";
    if (up) {
        // More connections than the server has descriptors for: the rest wait in its queue.
        std::vector<int> flood;
        for (int i = 0; i < 200; ++i) {
            int fd = ConnectFrom("127.0.0.3", p);
            if (fd >= 0) flood.push_back(fd);
        }
        std::this_thread::sleep_for(300ms);
        double before = CpuSeconds(child);
        std::this_thread::sleep_for(2s);
        double used = CpuSeconds(child) - before;
        // A connection thread retrying at once would use all of its core.
        EXPECT_LT(used, 1.0) << "CPU seconds used in 2 s with no descriptors left";
        for (int fd : flood) ::close(fd);
        bool back = false;
        for (int i = 0; i < 300 && !back; ++i) {
            back = StatusFrom("127.0.0.1", p) == 200;
            if (!back) std::this_thread::sleep_for(50ms);
        }
        EXPECT_TRUE(back) << "the server does not answer after the flood";
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
}

}  // namespace
}  // namespace servertest
