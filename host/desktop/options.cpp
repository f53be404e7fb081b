/*
 * Turns the command line into an Options struct by way of one table, in which each row holds a
 * flag's name, value name, help text and the lambda that checks and stores its value.
 * OptionsParser::parse finds the row for an argument, obtains the value and calls that lambda;
 * rules that join two flags are tested after the last argument. The same table feeds helpText.
 * Failure travels as a false return with a message in the error string, and the struct may by then
 * be partly filled, so its contents count only after a true return.
 */
#include "host/desktop/options.h"

#include <cstdlib>
#include <sstream>

namespace host {
namespace {

// Limits for either side of --window, in pixels, both inclusive.
constexpr int kMinWindowSide = 16;
constexpr int kMaxWindowSide = 8192;

// Splits at the first 'x' and leaves the size untouched unless both numbers pass. The early test
// turns away a value with no 'x', nothing before it or nothing after it, such as "x600" or "800x".
bool parseWindow(const std::string& value, engine::Size& size, std::string& error) {
    std::size_t x = value.find('x');
    char* end = nullptr;
    if (x == std::string::npos || x == 0 || x + 1 >= value.size()) {
        error = "--window wants WIDTHxHEIGHT, got \"" + value + "\"";
        return false;
    }
    // The width must end exactly at the 'x': in "800x600" strtol stops at index 3, where the 'x'
    // is, while in "80ax600" it stops at index 2 and the value fails. The height must reach the
    // end of the string, so "800x600x2" fails too. A number too large for long comes back as the
    // type's limit, which the range test refuses.
    long w = std::strtol(value.c_str(), &end, 10);
    bool wOk = end == value.c_str() + x;
    long h = std::strtol(value.c_str() + x + 1, &end, 10);
    bool hOk = *end == '\0';
    if (!wOk || !hOk || w < kMinWindowSide || h < kMinWindowSide || w > kMaxWindowSide ||
        h > kMaxWindowSide) {
        error = "--window wants WIDTHxHEIGHT between " + std::to_string(kMinWindowSide) + " and " +
                std::to_string(kMaxWindowSide) + ", got \"" + value + "\"";
        return false;
    }
    size = engine::Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

bool parseSeconds(const std::string& flag, const std::string& value, double& seconds,
                  std::string& error) {
    char* end = nullptr;
    double v = std::strtod(value.c_str(), &end);
    // An empty value needs its own test, because strtod then stops at the terminator just as it
    // does after a complete number. Writing !(v >= 0) instead of v < 0 also refuses NaN, which
    // strtod accepts as text; the upper limit of 86400 seconds, one day, refuses infinity.
    if (value.empty() || *end != '\0' || !(v >= 0) || v > 24 * 3600) {
        error = flag + " wants seconds (0 or more), got \"" + value + "\"";
        return false;
    }
    seconds = v;
    return true;
}

bool parseCount(const std::string& flag, const std::string& value, std::uint64_t& count,
                std::string& error) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(value.c_str(), &end, 10);
    // strtoull accepts a leading minus and negates in unsigned arithmetic, so
    // "-18446744073709551615" would come out as 1; the test on the first character stops that. A
    // number beyond 64 bits comes back as the largest value and fails the upper limit.
    if (value.empty() || value[0] == '-' || *end != '\0' || v > 1'000'000'000'000ull) {
        error = flag + " wants a whole number, got \"" + value + "\"";
        return false;
    }
    count = v;
    return true;
}

} // namespace

// The table is built on the first call and lives until exit, so pointers to its rows stay valid.
// Row order is the order of the help text. For a flag without a value, the assignment in the
// lambda is also its true result.
const std::vector<OptionFlag>& OptionsParser::flags() {
    static const std::vector<OptionFlag> table = {
        {"--window", "WxH", "window size in pixels (default 768x1024)",
         [](Options& o, const std::string& v, std::string& e) {
             // One assignment records the outcome and returns it. When the value is refused,
             // windowGiven is false and the window keeps the size it had.
             return o.windowGiven = parseWindow(v, o.window, e);
         }},
        {"--headless", "", "no window and no audio device; the clock advances only as asked",
         [](Options& o, const std::string&, std::string&) { return o.headless = true; }},
        {"--screenshot", "FILE", "write one frame as PNG to FILE (after --after seconds) and exit",
         [](Options& o, const std::string& v, std::string& e) {
             if (v.empty()) e = "--screenshot wants a file name";
             o.screenshotFile = v;
             return !v.empty();
         }},
        {"--after", "SECONDS", "game time before the screenshot (default 0)",
         [](Options& o, const std::string& v, std::string& e) {
             return parseSeconds("--after", v, o.screenshotAfter, e);
         }},
        {"--data-dir", "DIR", "keep the settings store and pictures in DIR",
         [](Options& o, const std::string& v, std::string& e) {
             if (v.empty()) e = "--data-dir wants a directory";
             o.dataDir = v;
             return !v.empty();
         }},
        {"--automation", "", "read JSON commands on stdin, one reply per line on stdout",
         [](Options& o, const std::string&, std::string&) { return o.automation = true; }},
        {"--script", "FILE", "run automation commands from FILE; exit 1 at the first failure",
         [](Options& o, const std::string& v, std::string& e) {
             if (v.empty()) e = "--script wants a file name";
             o.script = v;
             return !v.empty();
         }},
        {"--promo-server", "URL", "the promotion server (http or https)",
         [](Options& o, const std::string& v, std::string& e) {
             // rfind with position 0 can match only at the start, so this is a prefix test, and a
             // case-sensitive one.
             if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
                 e = "--promo-server wants an http or https address";
                 return false;
             }
             o.promoServer = v;
             return true;
         }},
        {"--parental-gate", "",
         "with --automation: keep the game's parents' gate on (the "
         "recorder host answers for the phone app, which gates on its own)",
         [](Options& o, const std::string&, std::string&) { return o.parentalGate = true; }},
        {"--promo-demo", "", "serve a sample promotion catalogue on 127.0.0.1 and use it",
         [](Options& o, const std::string&, std::string&) { return o.promoDemo = true; }},
        {"--demo", "DIR", "with --headless: play a typical run and write its pictures into DIR",
         [](Options& o, const std::string& v, std::string& e) {
             if (v.empty()) e = "--demo wants a directory";
             o.demoDir = v;
             return !v.empty();
         }},
        {"--monkey", "EVENTS",
         "with --headless: send EVENTS seeded random events, checking the game after each",
         [](Options& o, const std::string& v, std::string& e) {
             if (!parseCount("--monkey", v, o.monkeyEvents, e)) return false;
             // Zero is refused because monkeyEvents of 0 is how the struct says that no monkey run
             // was asked for.
             if (o.monkeyEvents == 0) e = "--monkey wants at least one event";
             return o.monkeyEvents > 0;
         }},
        {"--seed", "S", "the monkey's seed (default 1); one seed always replays the same run",
         [](Options& o, const std::string& v, std::string& e) {
             return parseCount("--seed", v, o.seed, e);
         }},
        {"--quiet", "", "the monkey prints a summary instead of every event",
         [](Options& o, const std::string&, std::string&) { return o.quiet = true; }},
        {"--help", "", "show this list and exit",
         [](Options& o, const std::string&, std::string&) { return o.help = true; }},
        {"--count-frames", "", "(tests) print how many frames were drawn, on exit",
         [](Options& o, const std::string&, std::string&) { return o.countFrames = true; }},
        {"--quit-after", "SECONDS", "(tests) quit after this much wall-clock time",
         [](Options& o, const std::string& v, std::string& e) {
             return parseSeconds("--quit-after", v, o.quitAfter, e);
         }},
        {"--engine-demo", "still|moving", "(tests) show the engine demo scene instead of the game",
         [](Options& o, const std::string& v, std::string& e) {
             if (v != "still" && v != "moving") {
                 e = "--engine-demo wants still or moving";
                 return false;
             }
             o.engineDemo = v;
             return true;
         }},
    };
    return table;
}

bool OptionsParser::parse(int argc, const char* const* argv, Options& options, std::string& error) {
    bool sawAfter = false;
    // Starts after the program name. A flag given twice is applied twice, so the later value
    // replaces the earlier one.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Only an argument that begins with -- is split, and at its first '=', so --data-dir=a=b
        // gives the name --data-dir and the value a=b.
        if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const OptionFlag* flag = nullptr;
        for (const OptionFlag& f : flags())
            if (f.name == arg) flag = &f;
        if (!flag) {
            error = "unknown option \"" + arg + "\" (see --help)";
            return false;
        }
        // Testing inlineValue rather than value.empty() lets --data-dir= reach its lambda, whose
        // own message explains the empty value, instead of consuming the argument that follows.
        if (!flag->valueName.empty() && !inlineValue) {
            if (i + 1 >= argc) {
                error = arg + " wants a value: " + flag->valueName;
                return false;
            }
            value = argv[++i];
        } else if (flag->valueName.empty() && inlineValue) {
            error = arg + " takes no value";
            return false;
        }
        if (!flag->apply(options, value, error)) return false;
        // screenshotAfter defaults to 0, so the struct alone could not tell an explicit --after 0
        // from no flag at all.
        if (arg == "--after") sawAfter = true;
    }
    // Checked after the loop so that the two flags may come in either order.
    if (options.monkeyEvents > 0 && !options.headless) {
        error = "--monkey runs only with --headless";
        return false;
    }
    if (sawAfter && options.screenshotFile.empty()) {
        error = "--after needs --screenshot";
        return false;
    }
    return true;
}

std::string OptionsParser::helpText(const std::string& program) {
    std::ostringstream out;
    out << "Usage: " << program << " [options]\n\nOptions:\n";
    for (const OptionFlag& f : flags()) {
        if (f.help.empty()) continue;
        std::string left = f.name + (f.valueName.empty() ? "" : " " + f.valueName);
        out << "  " << left;
        // Pads the left column to 24 characters: "--window WxH" has 12 and gets 12 spaces. A
        // longer one, such as "--engine-demo still|moving" with 26, gets none and is parted from
        // its help by the single space below.
        for (std::size_t pad = left.size(); pad < 24; ++pad)
            out << ' ';
        out << ' ' << f.help << '\n';
    }
    return out.str();
}

} // namespace host
