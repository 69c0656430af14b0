// The command-line client against a server that misbehaves: replies that never end, ids
// that would break out of their path, and likes or reports the server did not count. In
// each case the program ends with status 1 and says why, holding no more than a record's
// worth of reply. The server is a small one inside the test, answering the token exchange
// itself and everything else as the case says.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "game/net/net_utility.h"
#include "protocol/token_scheme.h"
#include "tests/engine/http/loopback_server.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_http::LoopbackServer;
using testing_http::Reply;
using testing_http::Request;

const std::string CLI = std::string(OVERPAINT_BINARY_DIR) + "/apps/overpaint-cli";

Reply TokenReply() {
    protocol::TokenReply reply;
    reply.token = "servertoken";
    reply.tsMod = 7;
    reply.validUntil = game::NetUtility::NowMilliseconds() + 3600 * 1000;
    return Reply{200, "\"" + protocol::EncodeTokenReply(reply) + "\""};
}

class HostileServer {
public:
    HostileServer()
        : server([this](const Request& r) {
              if (r.path == "/api/token") return TokenReply();
              std::lock_guard lock(mutex);
              return answer;
          }) {}

    void Answer(Reply reply) {
        std::lock_guard lock(mutex);
        answer = std::move(reply);
    }
    std::string BaseUrl() const { return server.BaseUrl(); }
    size_t BytesStreamed() const { return server.BytesStreamed(); }
    size_t ApiRequests() const {
        size_t n = 0;
        for (const Request& r : server.Requests()) n += r.path != "/api/token";
        return n;
    }

private:
    std::mutex mutex;
    Reply answer{200, "true"};
    LoopbackServer server;  // last: stops before the answer it reads goes away
};

TEST(CliAgainstHostileServer, FailsWithAMessageInsteadOfTakingWhatItIsGiven) {
    HostileServer server;
    testsupport::TempDir profile;
    ASSERT_FALSE(profile.Path().empty());
    Reply endless(200, "[");
    endless.streamBytes = 512u * 1024u * 1024u;
    struct Case {
        std::string args;
        Reply answer;
        int exitCode;
        std::string says;    // on standard error (or output, for a success)
        size_t apiRequests;  // requests other than the token exchange
    };
    const std::vector<Case> cases{
        {"like 5_6_2", Reply{200, "true"}, 0, "\"liked\"", 1},
        {"like 5_6_2", Reply{200, "false"}, 1, "did not count the like of 5_6_2", 1},
        {"report 5_6_2", Reply{200, "false"}, 1, "did not count the report of 5_6_2", 1},
        {"like '../../evil?x=1#'", Reply{200, "true"}, 1, "is not a painting id", 0},
        {"report '1_2_2/../x'", Reply{200, "true"}, 1, "is not a painting id", 0},
        // A record reply that never ends: the request and its one retry stop at the limit.
        {"themes", endless, 1, "larger than", 2},
        {"hot", endless, 1, "larger than", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        server.Answer(c.answer);
        size_t requestsBefore = server.ApiRequests();
        size_t streamedBefore = server.BytesStreamed();
        testsupport::CommandRun run = testsupport::RunCommand(CLI + " --server " + server.BaseUrl() + " --profile " +
                                                              profile.Path() + " " + c.args + " 2>&1");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(server.ApiRequests() - requestsBefore, c.apiRequests);
        EXPECT_LT(server.BytesStreamed() - streamedBefore, 64u * 1024u * 1024u);
    }
}

}  // namespace
