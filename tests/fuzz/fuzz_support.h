// Shared set-up for the fuzz targets: a private writable directory and settings store, quiet
// logging, a fixed random sequence, and no network traffic leaving the machine.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/services/files.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"

namespace fuzzing {

// Made once per process. The directory is removed by the operating system's temp cleaning;
// each input empties it again so inputs do not see each other's files.
inline const std::string& workDir() {
    static const std::string dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "boltwick-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern + "/";
    }();
    return dir;
}

inline void emptyWorkDir() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(workDir(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

// Every request the game sends is routed through a proxy on a closed local port, so a fuzzed
// address can never reach a real host; the transfer fails at once.
inline void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
    setenv("all_proxy", "http://127.0.0.1:9", 1);
    setenv("http_proxy", "http://127.0.0.1:9", 1);
    setenv("HTTPS_PROXY", "http://127.0.0.1:9", 1);
    setenv("https_proxy", "http://127.0.0.1:9", 1);
    unsetenv("NO_PROXY");
    unsetenv("no_proxy");
    engine::setLogSink([](engine::LogLevel, const std::string&) {}, false);
    engine::FileUtils::shared().setWritablePath(workDir());
    // A fixed sequence keeps every run of one input the same.
    engine::RandomSource::shared().setGenerator([] {
        static std::uint32_t state = 12345;
        state = state * 1664525u + 1013904223u;
        return state;
    });
}

} // namespace fuzzing
