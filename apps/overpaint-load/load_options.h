// Settings of one load run: where to send, how many players for how long, and the
// mix of what they do. The defaults are a player's pace in the game: a position
// report every 0.75 s, a few seconds between looking at things, an upload every
// few minutes. Plain data.
#pragma once

#include <cstdint>
#include <string>

namespace loadgen {

struct LoadOptions {
    std::string url = "http://127.0.0.1:8080/";  // the base the game is given; the API is under "api/"
    int players = 10;
    double seconds = 10;
    double rampSeconds = 0;  // players start evenly over this time; 0: all at once
    int threads = 2;
    uint32_t seed = 1;
    // Loopback addresses the players connect from (127.0.x.y), each shared by a
    // few players as a household or school shares one; 0: the system's choice.
    int sourceAddresses = 0;
    // Places the players are spread over: a place is a scene and theme, and a
    // position report answers every player in the reporter's place.
    int places = 1;
    double signUpShare = 0.2;  // the rest play without an account
    double positionSeconds = 0.75;
    double thinkSeconds = 8;  // mean pause between looking at things
    double likeChance = 0.3;  // per feed page seen
    double reportChance = 0.003;
    double stepOneChance = 0.03;  // per pause, an upload of a new painting
    double stepTwoChance = 0.03;  // per pause, completing someone's painting
    int timeoutMs = 30000;
    std::string writeLogPath;
    double progressSeconds = 5;
    int canvasSize = 512;
};

}  // namespace loadgen
