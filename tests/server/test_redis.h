// A Redis server started by a test on a free loopback port, in a temporary
// folder, with nothing saved to disk; stopped by its process id. Not running
// (with `Reason` saying why) when redis-server is missing or does not start.
#pragma once

#include <string>
#include <sys/types.h>

#include "server/redis/redis_client.h"

namespace servertest {

class TestRedis {
public:
    TestRedis();
    ~TestRedis();
    TestRedis(const TestRedis&) = delete;
    TestRedis& operator=(const TestRedis&) = delete;

    bool Running() const { return pid > 0; }
    const std::string& Reason() const { return reason; }
    server::RedisAddress Address() const { return {"127.0.0.1", port}; }
    // Kills the server (as a crash would) and starts it again on the same port, empty.
    void Stop();
    bool Start();

private:
    std::string dir;
    std::string reason;
    int port = 0;
    pid_t pid = 0;
};

}  // namespace servertest
