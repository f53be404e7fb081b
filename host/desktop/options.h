// The desktop binary's command line: one struct with every setting and the table of flags that
// fills it. A new flag is a field here and a row in OptionsParser::flags().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"

namespace host {

struct Options {
    engine::Size window{768, 1024};
    bool headless = false;
    std::string screenshotFile;
    double screenshotAfter = 0; // Seconds of game time before the screenshot.
    bool help = false;

    // The writable directory (settings store, pictures); empty uses the user's data directory.
    std::string dataDir;
    // The JSON-lines automation protocol on stdin/stdout, or the same lines from a script file.
    bool automation = false;
    std::string script;
    std::string promoServer;
    // Starts a sample promotion server on 127.0.0.1 and uses it instead of --promo-server.
    bool promoDemo = false;
    bool parentalGate = false;
    // Plays the typical run by itself (headless only) and writes its pictures into this directory.
    std::string demoDir;
    // With --headless: sends this many seeded random events to the game, checking it after each.
    std::uint64_t monkeyEvents = 0;
    std::uint64_t seed = 1;
    bool quiet = false;
    bool windowGiven = false; // --window was on the command line.

    // Flags for the shell's own tests.
    bool countFrames = false; // Print the frame counts on exit.
    double quitAfter = 0;     // Wall-clock seconds before quitting; 0 runs until closed.
    std::string engineDemo;   // "" runs the game; "still" or "moving" runs the demo scene.
};

struct OptionFlag {
    std::string name;      // "--window"
    std::string valueName; // "WxH"; empty for a flag without a value.
    std::string help;      // Empty hides the flag from --help.
    // Stores the value; false with `error` set when the value is not acceptable.
    std::function<bool(Options& options, const std::string& value, std::string& error)> apply;
};

class OptionsParser {
  public:
    static const std::vector<OptionFlag>& flags();

    // Fills `options` from argv (argv[0] is the program). False with `error` set on an unknown
    // flag, a missing or bad value, or flags that do not fit together.
    static bool parse(int argc, const char* const* argv, Options& options, std::string& error);
    static std::string helpText(const std::string& program);
};

} // namespace host
