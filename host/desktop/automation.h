// The automation protocol of the desktop binary: one JSON command per line in, exactly one JSON
// reply per line out. It drives the whole game on the virtual clock for tests, scripts and QA.
#pragma once

#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "host/desktop/json.h"

namespace engine {
class RecordingAudioBackend;
} // namespace engine

namespace host {

class RecordingTransport;

class Automation {
  public:
    struct Options {
        engine::Size window{768, 1024};
        // Empty keeps the writable directory the shell chose.
        std::string dataDir;
        std::string promoServer;
        // The recorder stands in for a phone app that gates link-outs itself, so the game's
        // own gate is off ("parentalGate" false) unless asked for.
        bool parentalGate = false;
    };

    // Sets up the headless services (recording audio and host, the store in the writable
    // directory, a log capture) and launches the game on a surface of the window size.
    explicit Automation(const Options& options);
    ~Automation();
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    // Runs one command line and returns its reply line (no newline). Never throws.
    std::string handle(const std::string& line);
    // A quit command was answered; the caller exits 0.
    bool quitRequested() const { return quit_; }

    // Reads lines from `in` and writes each reply to `out` until quit or the end of input.
    // With `stopAtFailure` (a script), returns 1 at the first failed reply; else 0.
    int run(std::istream& in, std::ostream& out, bool stopAtFailure);

    // The desktop binary's automation mode: commands from stdin, or from `scriptPath` when it is
    // not empty; replies on stdout. Returns the process exit code.
    static int runMain(const Options& options, const std::string& scriptPath);

    // Every command with its fields and what it does, for `--help`.
    static std::string commandsHelp();

  private:
    struct Commands; // The handler of each command and their table, in automation.cpp.

    Json reply(const std::string& line);
    std::vector<std::string> takeLogLines();

    Options options_;
    RecordingTransport* transport_ = nullptr;
    engine::RecordingAudioBackend* audio_ = nullptr;
    std::mutex logMutex_;
    std::vector<std::string> logLines_;
    bool quit_ = false;
};

} // namespace host
