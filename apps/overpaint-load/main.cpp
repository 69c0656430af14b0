// overpaint-load: simulated players against a running museum, for capacity runs
// and failure drills. Prints a progress line while it runs and a table per
// endpoint at the end; exits 1 when the share of failed requests is above
// --max-error-rate.
//
//   overpaint-load --url http://127.0.0.1:8080/ --players 1000 --seconds 60 [--ramp 30]
//                  [--source-addresses 2000] [--places 50] [--write-log writes.jsonl]
#include <CLI/CLI.hpp>

#include <iostream>
#include <sys/resource.h>

#include "apps/overpaint-load/load_run.h"

namespace {

// Each player holds a connection: take every descriptor the hard limit allows.
void RaiseDescriptorLimit(int players) {
    rlimit limit{};
    // When the limit can't be read, the run goes on with whatever it has and prints no warning.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // The margin of 64 is added on top of one descriptor per player: 1000 players warn when the
    // limit is below 1064. The run still starts after the warning.
    if (limit.rlim_cur < static_cast<rlim_t>(players) + 64)
        std::cerr << "warning: " << limit.rlim_cur << " descriptors for " << players
                  << " players; raise the limit (ulimit -n)\n";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Simulated Overpaint players against a running server"};
    // The defaults live in LoadOptions; an option missing from the command line leaves its field
    // untouched.
    loadgen::LoadOptions o;
    // Compared with a strict "above" at the end, so at 1.0 a run whose every request failed still
    // exits 0.
    double maxErrorRate = 1.0;
    app.add_option("--url", o.url, "base URL the game is given (the API is under api/)");
    app.add_option("--players", o.players, "simulated players")->check(CLI::Range(1, 1000000));
    app.add_option("--seconds", o.seconds, "how long they play")->check(CLI::Range(0.5, 86400.0));
    app.add_option("--ramp", o.rampSeconds, "players start evenly over this many seconds")
        ->check(CLI::Range(0.0, 3600.0));
    app.add_option("--threads", o.threads, "event-loop threads")->check(CLI::Range(1, 256));
    app.add_option("--seed", o.seed, "seed of every random choice");
    app.add_option("--source-addresses", o.sourceAddresses,
                   "connect from this many loopback addresses 127.0.x.y, shared round the players (0: one address)")
        ->check(CLI::Range(0, 60000));
    app.add_option("--places", o.places, "scenes and themes the players are spread over")->check(CLI::Range(1, 1000000));
    app.add_option("--sign-up-share", o.signUpShare, "share of players who make an account")
        ->check(CLI::Range(0.0, 1.0));
    // The lower bound keeps the mean above zero, which SimulatedPlayer::Pause relies on when it
    // divides by it.
    app.add_option("--think", o.thinkSeconds, "mean seconds between looking at things")->check(CLI::Range(0.05, 600.0));
    app.add_option("--position-seconds", o.positionSeconds, "seconds between position reports")
        ->check(CLI::Range(0.05, 60.0));
    // One random roll is shared by both upload chances and the fixed shares of the top lists, so
    // the chances add up: 0.5 here and 0.5 for step two leave no pause for looking at the feed.
    app.add_option("--step-one-chance", o.stepOneChance, "chance per pause of uploading a new painting")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--step-two-chance", o.stepTwoChance, "chance per pause of completing a painting")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--like-chance", o.likeChance, "chance of a like per feed page")->check(CLI::Range(0.0, 1.0));
    app.add_option("--report-chance", o.reportChance, "chance of a report per feed page")->check(CLI::Range(0.0, 1.0));
    app.add_option("--timeout-ms", o.timeoutMs, "longest wait for one request")->check(CLI::Range(100, 600000));
    app.add_option("--write-log", o.writeLogPath, "JSON lines of every write the server acknowledged");
    app.add_option("--progress-seconds", o.progressSeconds, "seconds between progress lines");
    app.add_option("--max-error-rate", maxErrorRate, "exit 1 when failed requests / requests is above this")
        ->check(CLI::Range(0.0, 1.0));
    // The macro returns from main by itself on a bad option or after printing help, so the lines
    // below see only values that passed their checks.
    CLI11_PARSE(app, argc, argv);

    // Has to come before RunLoad, whose players open the connections the descriptors are for.
    RaiseDescriptorLimit(o.players);
    loadgen::LoadResult result;
    try {
        // Progress goes to stderr and the table below to stdout, so the table can be redirected on
        // its own.
        result = loadgen::RunLoad(o, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "overpaint-load: " << e.what() << "\n";
        // An exit status of 2 tells a run that broke off with an exception from one that finished
        // with too many errors, which gives 1.
        return 2;
    }
    std::cout << o.players << " players, " << result.seconds << " s, " << result.connects << " connections opened\n";
    loadgen::PrintTable(std::cout, result.table, result.seconds);
    int64_t requests = loadgen::TotalRequests(result.table);
    int64_t errors = loadgen::TotalErrors(result.table);
    // A run without a single request proves nothing and counts as failed; returning here also
    // keeps the division below from dividing by zero.
    if (requests == 0) return 1;
    // With --max-error-rate 0.01, 5 errors in 1000 requests give 0.005 and exit 0, while 20 give
    // 0.02 and exit 1.
    return static_cast<double>(errors) / static_cast<double>(requests) > maxErrorRate ? 1 : 0;
}
