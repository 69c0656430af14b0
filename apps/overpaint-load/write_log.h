// The writes the server acknowledged during a load run, one JSON object a line,
// so a check afterwards can look for each one in the database: accounts made,
// step-one and step-two paintings stored, likes counted. Thread-safe; no sockets.
#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

namespace loadgen {

class WriteLog {
public:
    // An empty path keeps nothing.
    explicit WriteLog(const std::string& path);
    bool Ok() const { return !enabled || file.good(); }

    void SignUp(const std::string& username);
    void StepOne(const std::string& paintingId);
    void StepTwo(const std::string& parentId, const std::string& paintingId);
    // `player` tells the voters apart: one player's likes of one painting count once.
    void Like(const std::string& paintingId, int player);
    void Flush();

private:
    void Line(const std::string& json);
    bool enabled = false;
    std::mutex mutex;
    std::ofstream file;
};

}  // namespace loadgen
