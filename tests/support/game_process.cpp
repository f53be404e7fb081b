/*
 * Locates the game binary and runs it either through a shell, collecting all output, or as a child
 * process that answers line by line. In GameProcess, sendLine() writes a request and readLine()
 * takes the reply from buffered_, which keeps bytes that arrived beyond the newline for the next
 * readLine() or rest(). Once wait() has reaped the child, exited_ stops the destructor from
 * signalling that pid.
 */
#include "tests/support/game_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/emulator.h"

extern char** environ;

namespace test_support {

std::string boltwickBinary() {
    if (const char* env = std::getenv("BOLTWICK_BINARY")) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // From /b/tests/suite this tries /b/tests, then /b, and stops before the root. A failed
    // symlink read leaves exe empty and skips the loop.
    for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
         dir = dir.parent_path())
        if (std::filesystem::exists(dir / "boltwick")) return (dir / "boltwick").string();
    return {};
}

std::string boltwickCommand() {
    std::string binary = boltwickBinary();
    if (binary.empty()) return {};
    std::string command;
    for (const auto& word : commandFor(binary))
        command += (command.empty() ? "" : " ") + word;
    return command;
}

int runCommand(const std::string& command, std::string& output, bool withErrors) {
    output.clear();
    FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

GameProcess::GameProcess(const std::vector<std::string>& args) {
    int in[2], out[2];
    // The dup2 copies made for the child lack O_CLOEXEC, so it keeps only its stdin and stdout,
    // not stray pipe ends that would hide an end of file.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> words = commandFor(boltwickBinary(), args);
    std::vector<char*> argv = argvOf(words);
    // posix_spawn returns an error number and may leave the pid unspecified on failure, hence the
    // reset that started() relies on.
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // With out[1] closed above, the game's exit can bring end of file on fromGame_.
    toGame_ = in[1];
    fromGame_ = out[0];
    // A game that died must fail the test's write, not kill the test.
    ::signal(SIGPIPE, SIG_IGN);
}

GameProcess::~GameProcess() {
    if (toGame_ >= 0) ::close(toGame_);
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (fromGame_ >= 0) ::close(fromGame_);
}

std::string GameProcess::sendLine(const std::string& line) {
    std::string data = line + "\n";
    // A short or failed write also gives an empty reply.
    if (::write(toGame_, data.data(), data.size()) != static_cast<ssize_t>(data.size())) return {};
    return readLine();
}

std::string GameProcess::readLine() {
    for (;;) {
        // One read may bring several lines: from "a\nb\nc" this returns "a" and keeps "b\nc".
        size_t nl = buffered_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        pollfd p{fromGame_, POLLIN, 0};
        // The minute restarts with each chunk received, and an unfinished line stays in buffered_
        // on failure.
        if (::poll(&p, 1, 60'000) <= 0) return {};
        char chunk[65536];
        ssize_t n = ::read(fromGame_, chunk, sizeof chunk);
        if (n <= 0) return {};
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

int GameProcess::wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string GameProcess::rest() {
    // Starts with what readLine() had already read but not returned.
    std::string all = buffered_;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(fromGame_, chunk, sizeof chunk)) > 0)
        all.append(chunk, static_cast<size_t>(n));
    return all;
}

} // namespace test_support
