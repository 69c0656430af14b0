// redis-server in the foreground as a child of the test program.
#include "tests/server/test_redis.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/support/loopback_port.h"

namespace servertest {
namespace {

// Launches a redis-server child process and uses its pid as the sign that it is up. The
// constructor makes the folder, then picks a port and calls Start until a server stays up; Start
// forks, execs and polls until a client can connect or the child dies. Stop kills and reaps the
// child but keeps port and dir, so a later Start reuses both.
const char* REDIS_SERVER = "/usr/bin/redis-server";

}  // namespace

TestRedis::TestRedis() {
    if (!std::filesystem::exists(REDIS_SERVER)) {
        reason = std::string(REDIS_SERVER) + " not found (apt-get install redis-server)";
        return;
    }
    char pattern[] = "/tmp/overpaint-redis-XXXXXX";
    if (!mkdtemp(pattern)) {
        reason = "cannot make a temporary directory";
        return;
    }
    dir = pattern;
    // The port may be taken between choosing and binding it: a few tries.
    for (int attempt = 0; attempt < 5 && !Running(); ++attempt) {
        port = testsupport::FreeLoopbackPort();
        Start();
    }
}

TestRedis::~TestRedis() {
    // The server goes first because it works inside dir; the error_code overload keeps a failed
    // removal from throwing out of the destructor.
    Stop();
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

void TestRedis::Stop() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

bool TestRedis::Start() {
    if (Running()) return true;
    std::vector<std::string> args = {REDIS_SERVER, "--port", std::to_string(port), "--bind", "127.0.0.1",
                                     "--save", "", "--appendonly", "no", "--dir", dir,
                                     "--logfile", dir + "/redis.log", "--daemonize", "no"};
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers inherited from the test
        // program.
        _exit(127);
    }
    if (child < 0) {
        reason = "fork failed";
        return false;
    }
    pid = child;
    // Up to 20 s for a loaded machine.
    for (int i = 0; i < 400; ++i) {
        // A server that cannot bind its port exits and is reaped here, which leaves Running()
        // false and lets the constructor try another port.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            reason = "redis-server exited at start; see " + dir + "/redis.log";
            return false;
        }
        try {
            server::ConnectRedis(Address(), 1000);
            return true;
        } catch (const server::RedisError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    Stop();
    reason = "redis-server did not answer; see " + dir + "/redis.log";
    return false;
}

}  // namespace servertest
