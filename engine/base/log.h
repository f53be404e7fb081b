// The engine's printf-style log call. Lines go to stderr with their level; tests and the
// automation protocol can capture them through a sink.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// Formats like printf and writes one line (no trailing newline needed). Control characters in
// the line, whatever their source, are written escaped ("\n", "\x1b", "\u0085").
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// `text` with its control characters (C0, DEL and C1) escaped, as log lines are written.
std::string escapeControls(const std::string& text);

// Receives every line after formatting. Installing a sink replaces the previous one; an empty
// function restores the default. `echo` keeps writing to stderr as well.
using LogSink = std::function<void(LogLevel, const std::string&)>;
void setLogSink(LogSink sink, bool echo = true);

// Captures log lines for as long as it lives (tests), restoring the previous sink afterwards.
class LogCapture {
  public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& line) const;
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
    LogSink previous_;
    bool previousEcho_ = true;
};

} // namespace engine
