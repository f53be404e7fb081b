#include "engine/base/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogSink& currentSink() {
    static LogSink sink;
    return sink;
}
bool& currentEcho() {
    static bool echo = true;
    return echo;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void emit(LogLevel level, const char* format, va_list args) {
    char stackBuffer[1024];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, copy);
    va_end(copy);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<size_t>(n) < sizeof stackBuffer) {
        line.assign(stackBuffer, static_cast<size_t>(n));
    } else {
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(n));
    }
    std::lock_guard<std::mutex> lock(logMutex());
    if (currentEcho() || !currentSink()) std::fprintf(stderr, "[%s] %s\n", levelName(level), line.c_str());
    if (currentSink()) currentSink()(level, line);
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(LogLevel::Info, format, args);
    va_end(args);
}

void logAt(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(level, format, args);
    va_end(args);
}

void setLogSink(LogSink sink, bool echo) {
    std::lock_guard<std::mutex> lock(logMutex());
    currentSink() = std::move(sink);
    currentEcho() = echo;
}

LogCapture::LogCapture(bool echo) {
    {
        std::lock_guard<std::mutex> lock(logMutex());
        previous_ = currentSink();
        previousEcho_ = currentEcho();
    }
    setLogSink([this](LogLevel, const std::string& line) { lines_.push_back(line); }, echo);
}

LogCapture::~LogCapture() { setLogSink(previous_, previousEcho_); }

bool LogCapture::contains(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace engine
