/*
 * Formats log calls into single escaped lines and hands them to stderr, an installed sink, or
 * both. Both log functions go through emit, which formats and escapes before it takes the lock.
 * One mutex guards the sink and the echo flag and is held while a line is written, so lines from
 * different threads don't interleave. LogCapture swaps itself in as the sink and puts the former
 * one back when destroyed.
 */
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
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "info";
}

} // namespace

std::string escapeControls(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // C1 controls written as UTF-8 (U+0080..U+009F) act on terminals just like C0 ones.
        bool c1 = c == 0xC2 && i + 1 < text.size() &&
                  static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c >= 0x20 && c != 0x7F && !c1) {
            out += static_cast<char>(c);
            continue;
        }
        if (c1) c = static_cast<unsigned char>(text[++i]);
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c1 ? "\\u00" : "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

namespace {

void emit(LogLevel level, const char* format, va_list args) {
    char stackBuffer[1024];
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and args stays fresh for a
    // second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, copy);
    va_end(copy);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<size_t>(n) < sizeof stackBuffer) {
        line.assign(stackBuffer, static_cast<size_t>(n));
    } else {
        // A line of 1024 characters or more is formatted again at full size; the extra byte takes
        // the terminating null and is then cut off.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<size_t>(n));
    }
    // Text from outside (a server's names, a file's contents) must not forge a line or reach
    // the terminal as escape sequences.
    line = escapeControls(line);
    std::lock_guard<std::mutex> lock(logMutex());
    // Without a sink the line goes to stderr even when echo is off, so it is never lost.
    if (currentEcho() || !currentSink())
        std::fprintf(stderr, "[%s] %s\n", levelName(level), line.c_str());
    // The sink runs with the mutex held, so it must not log or install a sink itself: the mutex is
    // not recursive.
    if (currentSink()) currentSink()(level, line);
}

} // namespace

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
        // This lock must end before setLogSink, which takes the same mutex.
        std::lock_guard<std::mutex> lock(logMutex());
        previous_ = currentSink();
        previousEcho_ = currentEcho();
    }
    setLogSink([this](LogLevel, const std::string& line) { lines_.push_back(line); }, echo);
}

LogCapture::~LogCapture() {
    // Nested captures must end in reverse order, or a sink pointing at a destroyed capture is put
    // back.
    setLogSink(previous_, previousEcho_);
}

bool LogCapture::contains(const std::string& line) const {
    // Matches a whole line in its escaped form, not a part of one.
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

} // namespace engine
