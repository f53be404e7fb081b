// The desktop binary of the same build, run by the tests that need the real program: a command
// line run to its end, or a game in automation mode spoken to through its stdin and stdout.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test_support {

// The boltwick binary: named by BOLTWICK_BINARY, else the first "boltwick" found going up from
// the test executable's folder (the suites are built in <build>/tests, the game in <build>);
// empty when there is none.
std::string boltwickBinary();
// The same binary as the start of a shell command: after the build's emulator in a cross build
// (tests/support/emulator.h); empty when there is none.
std::string boltwickCommand();

// Runs a shell command and returns its exit status (-1 when it did not exit normally) with its
// standard output; its standard error is added when `withErrors`, else dropped.
int runCommand(const std::string& command, std::string& output, bool withErrors = false);

// One running game with its stdin and stdout as pipes; killed when this goes out of scope.
class GameProcess {
  public:
    explicit GameProcess(const std::vector<std::string>& args);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Sends one line and returns the reply line (empty when the game closed its output).
    std::string sendLine(const std::string& line);
    // The next line the game writes; empty when it closed its output or stayed silent for a
    // minute (a hung game fails the test instead of hanging the suite).
    std::string readLine();
    // Waits for the process to end and returns its exit code (-1 if it was killed).
    int wait();
    // Everything the game still writes until it closes its output.
    std::string rest();

  private:
    pid_t pid_ = -1;
    int toGame_ = -1;
    int fromGame_ = -1;
    bool exited_ = false;
    std::string buffered_;
};

} // namespace test_support
