// Tests that start a program of this build (the game, or the test executable again as a child)
// go through the build's emulator when it was built for another processor: there is no
// binfmt_misc to run an ARM binary directly. Header only, so that every suite can use it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// The words that go before a program of this build on a command line: qemu-user and its library
// prefix in a cross build (BOLTWICK_TEST_EMULATOR, words separated by '|'), none natively.
inline std::vector<std::string> emulatorWords() {
    std::vector<std::string> words;
#ifdef BOLTWICK_TEST_EMULATOR
    std::string all = BOLTWICK_TEST_EMULATOR;
    for (std::size_t start = 0; start <= all.size();) {
        std::size_t bar = all.find('|', start);
        if (bar == std::string::npos) bar = all.size();
        if (bar > start) words.push_back(all.substr(start, bar - start));
        start = bar + 1;
    }
#endif
    return words;
}

// The command line that runs `program`, a file of this build, with `args`.
inline std::vector<std::string> commandFor(const std::string& program,
                                           const std::vector<std::string>& args = {}) {
    std::vector<std::string> words = emulatorWords();
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// `words` as posix_spawn's argv (null-terminated); valid while `words` is unchanged.
inline std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

// The running test executable (under qemu-user, the ARM file rather than qemu itself).
inline std::string selfExecutable() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("/proc/self/exe") : exe.string();
}

} // namespace test_support
