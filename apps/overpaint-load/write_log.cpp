// JSON lines of acknowledged writes.
#include "apps/overpaint-load/write_log.h"

#include <chrono>

#include <nlohmann/json.hpp>

namespace loadgen {

namespace {

// Wall-clock time, so that entries can be matched with the logs of other machines.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// An existing log is emptied. A file that can't be opened doesn't throw here; Ok() reports it.
WriteLog::WriteLog(const std::string& path) : enabled(!path.empty()) {
    if (enabled) file.open(path, std::ios::out | std::ios::trunc);
}

void WriteLog::Line(const std::string& json) {
    if (!enabled) return;
    // Text and line break are written under one lock, so lines from different threads can't mix.
    // The JSON is built before the lock is taken.
    std::lock_guard lock(mutex);
    file << json << '\n';
}

void WriteLog::SignUp(const std::string& username) {
    Line(nlohmann::json{{"at", NowMs()}, {"kind", "signup"}, {"username", username}}.dump());
}

void WriteLog::StepOne(const std::string& paintingId) {
    Line(nlohmann::json{{"at", NowMs()}, {"kind", "step1"}, {"id", paintingId}}.dump());
}

void WriteLog::StepTwo(const std::string& parentId, const std::string& paintingId) {
    Line(nlohmann::json{{"at", NowMs()}, {"kind", "step2"}, {"parent", parentId}, {"id", paintingId}}.dump());
}

void WriteLog::Like(const std::string& paintingId, int player) {
    Line(nlohmann::json{{"at", NowMs()}, {"kind", "like"}, {"id", paintingId}, {"player", player}}.dump());
}

// Lines may sit in the stream's buffer until this is called or the log is destroyed.
void WriteLog::Flush() {
    if (!enabled) return;
    std::lock_guard lock(mutex);
    file.flush();
}

}  // namespace loadgen
