/*
 * Filters messages by level and hands each one to a shared sink, or to standard error when none is
 * set. Write holds one mutex from the level test until the sink returns, so entries arrive one at
 * a time and a sink must not log or change the sink itself: the mutex is not recursive. LogCapture
 * swaps in its own sink and later puts back the one it found, so nested captures must end in
 * reverse order.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(SinkMutex());
    // Relies on the enum's order: with a minimum of Warning (1), Info (0) is dropped and Error (2)
    // passes.
    if (static_cast<int>(level) < static_cast<int>(MinimumLevel())) return;
    LogEntry entry{level, std::string(message)};
    if (CurrentSink()) {
        CurrentSink()(entry);
    } else {
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), entry.message.c_str());
    }
}

void Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(SinkMutex());
    MinimumLevel() = level;
}

LogCapture::LogCapture() {
    std::lock_guard lock(SinkMutex());
    previous = CurrentSink();
    // The sink keeps a pointer to this capture, which must therefore stay at one address while
    // installed.
    CurrentSink() = [this](const LogEntry& e) {
        std::lock_guard l(mutex);
        entries.push_back(e);
    };
}

LogCapture::~LogCapture() {
    std::lock_guard lock(SinkMutex());
    // Needs the sink mutex, so it waits for a Write in progress before the entries go away.
    CurrentSink() = std::move(previous);
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard l(mutex);
    return entries;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard l(mutex);
    for (const auto& e : entries)
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard l(mutex);
    size_t n = 0;
    for (const auto& e : entries) n += e.level == level;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard l(mutex);
    entries.clear();
}

}  // namespace engine
