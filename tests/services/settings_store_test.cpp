/*
 * Checks engine::SettingsStore through its public calls, on real files in temporary folders or on
 * a small test disk. Most tests write, close and open again, so that what is compared has come
 * back from disk, and then look at the folder for files the store moved aside. The same executable
 * also plays a second role: started with an environment variable set, it becomes a writer that
 * never reaches the tests. The kill test spawns that writer, reads the numbers it reports through
 * a pipe, kills it and compares the file with the reports.
 */
#include "engine/services/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tests/support/emulator.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_random.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Holds the path of the store to write; its mere presence turns the process into the writer.
constexpr const char* kWriterEnv = "BOLTWICK_STORE_WRITER";

// When this test binary is started as the writer child, it writes forever and reports each
// write that returned on stdout; the parent kills it at a random moment.
[[maybe_unused]] const bool writerChild = [] {
    const char* path = std::getenv(kWriterEnv);
    // This runs during static initialization, before main, so the parent has to return here for
    // its tests to start. In the child the loop below never ends, so main is not reached.
    if (!path) return false;
    engine::SettingsStore store;
    // An exit code, here or at the failed write below, means the child ended by itself, which the
    // parent tells apart from its own SIGKILL with WIFSIGNALED.
    if (!store.open(path)) std::_Exit(3);
    // Must be set whenever the path is, because atoi does not accept null; startWriter passes
    // both.
    int first = std::atoi(std::getenv("BOLTWICK_STORE_FIRST"));
    for (int i = first;; ++i) {
        std::string key = "key" + std::to_string(i);
        // The index alone decides type and value, so the parent can work out what to expect from a
        // reported number: 7 % 3 is 1, so key7 holds the string "value 7".
        if (i % 3 == 0) store.setInt(key, i);
        if (i % 3 == 1) store.setString(key, "value " + std::to_string(i));
        if (i % 3 == 2) store.setBool(key, true);
        std::string line = std::to_string(i) + "\n";
        // The number goes out only after the set call has returned, and by a direct write, so no
        // report can be stuck in a stdio buffer when the kill comes.
        if (::write(STDOUT_FILENO, line.data(), line.size()) < 0) std::_Exit(4);
    }
}();

class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/boltwick-store-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    // Removes the whole folder, and with it any journal or moved-aside file that a store left
    // beside its database.
    ~TempDir() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

TEST(SettingsStore, RoundTripsTheThreeTypesAndKeepsThemAcrossAReopen) {
    TempDir dir;
    {
        // The inner scope destroys this store before the next one opens the file, so the values
        // checked afterwards cannot come from its memory.
        engine::SettingsStore store;
        ASSERT_TRUE(store.open(dir.file("settings.sqlite")));
        store.setBool("sound", true);
        store.setInt("RobotSelect", 3);
        store.setInt("negative", -42);
        store.setString("cp_app_name", "Robots$Dinos");
        // Quotes, a semicolon and a comment mark would alter an SQL statement if the value were
        // pasted into its text; it has to come back unchanged.
        store.setString("quote", "it's \"quoted\"; DROP TABLE settings; --");
        EXPECT_TRUE(store.getBool("sound"));
        EXPECT_EQ(store.getInt("RobotSelect"), 3);
        store.setInt("RobotSelect", 4);
        EXPECT_EQ(store.getInt("RobotSelect"), 4);
    }
    engine::SettingsStore reopened;
    ASSERT_TRUE(reopened.open(dir.file("settings.sqlite")));
    EXPECT_TRUE(reopened.getBool("sound"));
    EXPECT_EQ(reopened.getInt("RobotSelect"), 4);
    EXPECT_EQ(reopened.getInt("negative"), -42);
    EXPECT_EQ(reopened.getString("cp_app_name"), "Robots$Dinos");
    EXPECT_EQ(reopened.getString("quote"), "it's \"quoted\"; DROP TABLE settings; --");
    // The vector comparison depends on order: entries are expected sorted by key in byte order,
    // which puts the capital R of RobotSelect before the lower-case keys.
    std::vector<engine::SettingsEntry> expected = {
        {"RobotSelect", 4}, {"cp_app_name", std::string("Robots$Dinos")},
        {"negative", -42},  {"quote", std::string("it's \"quoted\"; DROP TABLE settings; --")},
        {"sound", true},
    };
    EXPECT_EQ(reopened.entries(), expected);
}

TEST(SettingsStore, AbsentKeysAndKeysOfAnotherTypeReadAsFalseZeroAndEmpty) {
    TempDir dir;
    engine::SettingsStore store;
    ASSERT_TRUE(store.open(dir.file("settings.sqlite")));
    EXPECT_FALSE(store.getBool("isFirst"));
    EXPECT_EQ(store.getInt("screen_shot_number"), 0);
    EXPECT_EQ(store.getString("UUID"), "");

    // Nothing is converted between types: 7 does not read as true, "1" does not read as the number
    // 1, and a true flag does not read as 1.
    store.setInt("number", 7);
    store.setString("text", "1");
    store.setBool("flag", true);
    EXPECT_FALSE(store.getBool("number"));
    EXPECT_EQ(store.getString("number"), "");
    EXPECT_FALSE(store.getBool("text"));
    EXPECT_EQ(store.getInt("text"), 0);
    EXPECT_EQ(store.getInt("flag"), 0);
    EXPECT_EQ(store.getString("flag"), "");

    // Writing with a new type replaces the key's type as well as its value.
    store.setString("number", "seven");
    EXPECT_EQ(store.getInt("number"), 0);
    EXPECT_EQ(store.getString("number"), "seven");
}

TEST(SettingsStore, ACorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    TempDir dir;
    std::string path = dir.file("settings.sqlite");
    std::string garbage(8192, '\x5a');
    // An SQLite file begins with a fixed 16-byte string. This text has exactly 16 characters, so
    // it takes that place and the size stays 8192.
    garbage.replace(0, 16, "not a database!!");
    // The temporary stream is destroyed at the end of this statement, so the bytes are written and
    // the file is closed before the store opens it.
    std::ofstream(path, std::ios::binary) << garbage;

    // Has to exist before open, so that a line logged while the file is being moved is captured.
    engine::LogCapture capture;
    engine::SettingsStore store;
    EXPECT_TRUE(store.open(path));
    EXPECT_EQ(store.entries().size(), 0u);
    store.setInt("RobotSelect", 2);
    EXPECT_EQ(store.getInt("RobotSelect"), 2);

    std::string aside;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        // Only the start of the name is fixed, so rfind with position 0 serves as a "starts with"
        // test.
        if (name.rfind("settings.sqlite.corrupt-", 0) == 0) aside = entry.path().string();
    }
    // The test must stop here on an empty name: searching a line for an empty string always
    // succeeds, so the log check below would prove nothing.
    ASSERT_FALSE(aside.empty()) << "the damaged file was not kept";
    std::ifstream kept(aside, std::ios::binary);
    std::string keptBytes((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(keptBytes, garbage);
    bool logged = false;
    for (const auto& line : capture.lines())
        logged |= line.find(aside) != std::string::npos;
    EXPECT_TRUE(logged) << "no log line says where the damaged file went";
}

TEST(SettingsStore, ATruncatedDatabaseIsMovedAsideToo) {
    TempDir dir;
    std::string path = dir.file("settings.sqlite");
    {
        engine::SettingsStore store;
        ASSERT_TRUE(store.open(path));
        // 500 values of 200 characters are about 100,000 bytes, enough to spread over many pages,
        // so cutting the file in half takes data away.
        for (int i = 0; i < 500; ++i)
            store.setString("key" + std::to_string(i), std::string(200, 'x'));
        // Brings the rows into the main file, the one that is cut below.
        store.flush();
    }
    fs::resize_file(path, fs::file_size(path) / 2);
    // With the journal still there SQLite could take pages from it and hide the damage. fs::remove
    // just returns false if the file is already gone.
    fs::remove(path + "-wal");
    engine::LogCapture capture;
    engine::SettingsStore store;
    EXPECT_TRUE(store.open(path));
    // key1 was stored before the cut, so an empty result shows that the store started over and did
    // not salvage rows.
    EXPECT_EQ(store.getString("key1"), "");
    store.setBool("sound", true);
    EXPECT_TRUE(store.getBool("sound"));
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        keptAside |= entry.path().filename().string().rfind("settings.sqlite.corrupt-", 0) == 0;
    EXPECT_TRUE(keptAside);
}

// Found by the settings store fuzz target: a file that passes a page check but whose key index
// misses a row took a write as a second row and kept reading the old value.
TEST(SettingsStore, AFileWhoseKeyIndexMissesARowIsMovedAsideSoNoWriteIsLost) {
    TempDir dir;
    std::string path = dir.file("settings.sqlite");
    // The fixture is found relative to this source file, so the source tree must be present when
    // the test runs. The store works on a copy, which leaves the fixture as it was.
    fs::copy_file(fs::path(__FILE__).parent_path() / "../fixtures/store_index_missing_a_row.sqlite",
                  path);
    {
        engine::SettingsStore store;
        ASSERT_TRUE(store.open(path));
        store.setInt("RobotSelect", 3);
        EXPECT_EQ(store.getInt("RobotSelect"), 3);
    }
    // A second open is needed because reading back within one session does not show whether the
    // write is found again later.
    engine::SettingsStore store;
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.getInt("RobotSelect"), 3);
    bool aside = false;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        aside |= entry.path().filename().string().rfind("settings.sqlite.corrupt-", 0) == 0;
    EXPECT_TRUE(aside) << "the inconsistent file was used as it was";
}

TEST(SettingsStore, APathThatCannotBeOpenedAsAFileIsMovedAsideToo) {
    TempDir dir;
    std::string path = dir.file("settings.sqlite");
    // Puts a folder where the database should be. It is not empty, so a plain remove of the path
    // would fail and it has to be renamed as a whole.
    fs::create_directories(path + "/inside");
    engine::LogCapture capture;
    engine::SettingsStore store;
    EXPECT_TRUE(store.open(path));
    store.setString("UUID", "kept");
    EXPECT_EQ(store.getString("UUID"), "kept");
    EXPECT_TRUE(fs::is_regular_file(path));
    bool keptAside = false;
    // The subfolder identifies the moved folder whatever its new name is; below a regular file the
    // path "inside" simply does not exist.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        keptAside |= fs::is_directory(entry.path() / "inside");
    EXPECT_TRUE(keptAside);
}

TEST(SettingsStore, OnlyTheLatestMovedAsideFileIsKept) {
    TempDir dir;
    std::string path = dir.file("settings.sqlite");
    engine::LogCapture capture;
    for (int launch = 0; launch < 3; ++launch) {
        // Each launch damages the file with its own letter, 'a', 'b' and then 'c', so the first
        // byte of a kept file tells which launch it came from.
        std::ofstream(path, std::ios::binary) << std::string(4096, static_cast<char>('a' + launch));
        engine::SettingsStore store;
        EXPECT_TRUE(store.open(path));
    }
    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        if (name.rfind("settings.sqlite.corrupt-", 0) == 0) aside.push_back(entry.path());
    }
    // Stops before aside[0] is read, which would be out of range if nothing had been kept.
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(aside[0], std::ios::binary);
    EXPECT_EQ(kept.get(), 'c') << "the latest damaged file is the one kept";
}

// A child's progress, as a store an earlier run left.
void writeProgress(const std::string& path) {
    engine::SettingsStore store;
    ASSERT_TRUE(store.open(path));
    store.setBool("isFirst", true);
    store.setBool("playingFirst", false);
    store.setInt("RobotSelect", 3);
    store.setInt("screen_shot_number", 12);
    // Flushed and then closed at the end of the function, so the four settings are in the file
    // before a caller spoils the disk.
    store.flush();
}

// Looks for the mark anywhere in the name, so a moved journal would count as well as a moved
// database.
bool anythingMovedAside(const std::string& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt") != std::string::npos) return true;
    }
    return false;
}

TEST(SettingsStore, AnIoErrorKeepsTheFileAndTheWritesComeBackWhenWritingWorksAgain) {
    // One row per kind of failure. The lambdas capture nothing, which is what lets them convert to
    // plain function pointers.
    struct Case {
        const char* what;
        void (*spoil)(SmallDisk&);
        void (*mend)(SmallDisk&);
    };
    const Case cases[] = {
        {"full disk", [](SmallDisk& d) { d.fill(); }, [](SmallDisk& d) { d.makeRoom(); }},
        {"read-only folder", [](SmallDisk& d) { ASSERT_TRUE(d.setReadOnly(true)); },
         [](SmallDisk& d) { ASSERT_TRUE(d.setReadOnly(false)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new disk for each case, so what the full disk left behind cannot affect the read-only
        // one.
        SmallDisk disk;
        SKIP_WITHOUT_SMALL_DISK(disk);
        std::string path = disk.dir() + "settings.sqlite";
        writeProgress(path);
        c.spoil(disk);

        engine::LogCapture capture;
        engine::SettingsStore store;
        EXPECT_FALSE(store.open(path)) << "the file cannot be written";
        // A false result from open does not mean the store is unusable: it is open and readable,
        // and only isWritable tells that changes are not reaching the file.
        EXPECT_TRUE(store.isOpen());
        EXPECT_FALSE(store.isWritable());
        // The game runs on what the file holds, and on what it writes meanwhile.
        EXPECT_EQ(store.getInt("RobotSelect"), 3);
        EXPECT_FALSE(store.getBool("playingFirst"));
        store.setInt("RobotSelect", 4);
        store.setString("APPP_TO_SHOW_NAME", "Gear Garden");
        // A flush that cannot reach the disk must not drop the waiting changes; the reads below
        // still have to see them.
        store.flush();
        EXPECT_EQ(store.getInt("RobotSelect"), 4);
        EXPECT_EQ(store.getString("APPP_TO_SHOW_NAME"), "Gear Garden");
        EXPECT_EQ(store.getInt("screen_shot_number"), 12);
        // Four settings came from the file. RobotSelect was replaced and the name was added, which
        // makes five.
        EXPECT_EQ(store.entries().size(), 5u);
        EXPECT_FALSE(anythingMovedAside(disk.dir()));

        c.mend(disk);
        // The next write after the repair is what makes the store try the file again, without a
        // new open. It has to carry along the changes made during the failure, not just its own.
        store.setBool("sound", false);
        EXPECT_TRUE(store.isWritable());
        EXPECT_TRUE(capture.contains("SettingsStore: " + path + " is written again"));
        store.close();

        engine::SettingsStore reopened;
        ASSERT_TRUE(reopened.open(path));
        EXPECT_EQ(reopened.getInt("RobotSelect"), 4);
        EXPECT_EQ(reopened.getString("APPP_TO_SHOW_NAME"), "Gear Garden");
        EXPECT_FALSE(reopened.getBool("playingFirst"));
        EXPECT_EQ(reopened.getInt("screen_shot_number"), 12);
        EXPECT_FALSE(anythingMovedAside(disk.dir()));
    }
}

// Differs from the test above in that the store never saw the file's contents. There its
// RobotSelect of 4 replaced the 3 it had read; here a default must give way to a value already in
// the file.
TEST(SettingsStore, AStoreThatCouldNotBeReadAtAllOnlyAddsWhatTheFileLacks) {
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    std::string path = disk.dir() + "settings.sqlite";
    // A first launch in a folder that cannot be written: defaults in memory.
    ASSERT_TRUE(disk.setReadOnly(true));
    engine::SettingsStore store;
    EXPECT_FALSE(store.open(path));
    store.setBool("isFirst", true);
    store.setBool("playingFirst", true);
    EXPECT_TRUE(store.getBool("playingFirst"));
    // Meanwhile the folder became writable and another run saved progress there.
    ASSERT_TRUE(disk.setReadOnly(false));
    {
        engine::SettingsStore other;
        ASSERT_TRUE(other.open(path));
        other.setBool("playingFirst", false);
    }
    // First write since the folder became writable, so the values held in memory now meet the
    // file. playingFirst is there already and stays false, isFirst is missing and gets added, and
    // this new write is stored as 2.
    store.setInt("RobotSelect", 2);
    store.close();
    engine::SettingsStore reopened;
    ASSERT_TRUE(reopened.open(path));
    EXPECT_FALSE(reopened.getBool("playingFirst")) << "the file's progress is not overwritten";
    EXPECT_TRUE(reopened.getBool("isFirst"));
    EXPECT_EQ(reopened.getInt("RobotSelect"), 2);
}

TEST(SettingsStore, FlushKeepsEveryWriteInTheMainFile) {
    TempDir dir;
    std::string path = dir.file("settings.sqlite");
    engine::SettingsStore store;
    ASSERT_TRUE(store.open(path));
    store.setInt("RobotSelect", 1);
    // The store stays open on purpose of the check: SQLite also checkpoints when the last
    // connection closes, which would hide a flush that did nothing.
    store.flush();
    // After the checkpoint the main file alone holds the data.
    fs::copy_file(path, dir.file("copy.sqlite"));
    engine::SettingsStore copy;
    ASSERT_TRUE(copy.open(dir.file("copy.sqlite")));
    EXPECT_EQ(copy.getInt("RobotSelect"), 1);
}

TEST(SettingsStore, ARequestedFlushIsMadeOnceWhenAskedForAndNotBefore) {
    TempDir dir;
    engine::SettingsStore store;
    ASSERT_TRUE(store.open(dir.file("settings.sqlite")));
    int flushes = 0;
    // Counts only the changes marked as a flush; reports of ordinary writes add 0.
    store.setObserver([&flushes](const engine::SettingsStore::Change& change) {
        flushes += change.flush ? 1 : 0;
    });
    store.setString("APPP_TO_SHOW_NAME", "Gear Garden");
    store.requestFlush();
    EXPECT_EQ(flushes, 0) << "a requested flush waited for the disk at once";
    store.flushIfRequested();
    EXPECT_EQ(flushes, 1);
    fs::copy_file(dir.file("settings.sqlite"), dir.file("copy.sqlite"));
    {
        engine::SettingsStore copy;
        ASSERT_TRUE(copy.open(dir.file("copy.sqlite")));
        EXPECT_EQ(copy.getString("APPP_TO_SHOW_NAME"), "Gear Garden")
            << "the requested flush left the write out of the main file";
    }
    // The first call used the request up, so without a new one this must do nothing.
    store.flushIfRequested();
    EXPECT_EQ(flushes, 1) << "a request was flushed twice";
    // A flush made meanwhile answers the request; so does closing the file.
    store.requestFlush();
    // Raises the count to 2 and settles the open request, so the call after it adds nothing.
    store.flush();
    store.flushIfRequested();
    EXPECT_EQ(flushes, 2);
    store.requestFlush();
    store.close();
    // Opening again must not revive the request made before the close, so the count stays at 2.
    ASSERT_TRUE(store.open(dir.file("settings.sqlite")));
    store.flushIfRequested();
    EXPECT_EQ(flushes, 2);
    EXPECT_EQ(store.getString("APPP_TO_SHOW_NAME"), "Gear Garden");
}

// The journal's checkpoint sequence number (bytes 12-15 of its header, big-endian): it grows
// each time a write starts the journal over, which syncs its header.
std::uint32_t journalSequence(const std::string& path) {
    std::ifstream wal(path + "-wal", std::ios::binary);
    // Zeroed first, so a missing or too short journal reads as sequence 0.
    unsigned char header[16] = {};
    wal.read(reinterpret_cast<char*>(header), sizeof header);
    // Each byte is widened to 32 unsigned bits before the shift, since a byte of 128 or more
    // shifted by 24 would not fit a signed int. The bytes 0, 0, 1, 2 give 258.
    return (std::uint32_t{header[12]} << 24) | (std::uint32_t{header[13]} << 16) |
           (std::uint32_t{header[14]} << 8) | std::uint32_t{header[15]};
}

TEST(SettingsStore, TheWriteAfterAFlushDoesNotStartTheJournalOverAndWaitForTheDisk) {
    TempDir dir;
    const std::string path = dir.file("settings.sqlite");
    engine::SettingsStore store;
    ASSERT_TRUE(store.open(path));
    for (int round = 0; round < 3; ++round) {
        store.setInt("RobotSelect", round);
        store.flush();
        // Taken after the flush and before the next writes: if one of them started the journal
        // over, the number read afterwards would be higher.
        const std::uint32_t flushed = journalSequence(path);
        store.setString("APPP_TO_SHOW_NAME", "Gear Garden " + std::to_string(round));
        store.setBool("FirstTimeAnim", round % 2 == 0);
        EXPECT_EQ(journalSequence(path), flushed) << "round " << round;
    }
    store.close();
    ASSERT_TRUE(store.open(path));
    EXPECT_EQ(store.getString("APPP_TO_SHOW_NAME"), "Gear Garden 2");
    EXPECT_EQ(store.getInt("RobotSelect"), 2);
}

// A pid of -1 means that no child was started. Whoever receives the run has to kill and reap the
// child and close `out`, the read end of the pipe.
struct WriterRun {
    pid_t pid = -1;
    int out = -1;
};

WriterRun startWriter(const std::string& path, int first) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the write end of the pipe. The parent closes its own copy after
    // the spawn, because read would otherwise never report the end of the stream once the child is
    // dead.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string writerVar = std::string(kWriterEnv) + "=" + path;
    std::string firstVar = "BOLTWICK_STORE_FIRST=" + std::to_string(first);
    // This is the child's entire environment; nothing is inherited from the parent. The entries
    // point into the two strings above, which must live until the spawn is done.
    char* env[] = {writerVar.data(), firstVar.data(), nullptr};
    std::vector<std::string> words = test_support::commandFor(test_support::selfExecutable());
    std::vector<char*> argv = test_support::argvOf(words);
    WriterRun run;
    // The pid is not specified after a failed spawn, so it is set back to the value that means
    // "not started".
    if (::posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), env) != 0) run.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    run.out = fds[0];
    return run;
}

TEST(SettingsStore, AWriterKilledAtRandomMomentsLosesNoReportedWrite) {
    TempDir dir;
    std::string path = dir.file("settings.sqlite");
    const std::uint32_t seed = test_random::freshSeed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with BOLTWICK_TEST_SEED)");
    std::mt19937 random(seed);
    // First index without a confirmed write. It carries over from round to round on the same file,
    // so later rounds check the earlier keys again.
    int next = 0;
    for (int round = 0; round < 24; ++round) {
        WriterRun run = startWriter(path, next);
        ASSERT_GT(run.pid, 0);
        // Kill after a random number of reported writes, sometimes at once.
        int wanted = std::uniform_int_distribution<int>(0, 300)(random);
        // One below `next` stands for no report in this round yet.
        int lastReported = next - 1;
        std::string pending;
        char buffer[256];
        // The left side counts this round's reports: with next at 10 and 12 reported last, it is
        // 3. A wanted count of 0 skips the loop, so the kill may come before the child has even
        // opened the store.
        while (lastReported - next + 1 < wanted) {
            ssize_t n = ::read(run.out, buffer, sizeof buffer);
            if (n <= 0) break;
            // A read can end in the middle of a number, so the incomplete tail waits for the next
            // one: "12\n1" followed by "3\n" gives 12 and then 13.
            pending.append(buffer, static_cast<size_t>(n));
            size_t nl;
            while ((nl = pending.find('\n')) != std::string::npos) {
                lastReported = std::stoi(pending.substr(0, nl));
                pending.erase(0, nl + 1);
            }
        }
        ::kill(run.pid, SIGKILL);
        int status = 0;
        ::waitpid(run.pid, &status, 0);
        // Reports already in the pipe when the kill came are writes that returned as well.
        ssize_t n;
        // The child is dead and the parent holds no write end, so this loop drains the pipe and
        // ends by itself.
        while ((n = ::read(run.out, buffer, sizeof buffer)) > 0)
            pending.append(buffer, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            lastReported = std::stoi(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
        ::close(run.out);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself in round " << round;

        engine::SettingsStore store;
        ASSERT_TRUE(store.open(path)) << "round " << round;
        // Starts from 0 and not from this round's first index, so damage to older rows is noticed
        // too. Writes beyond the last report are not checked, as they may or may not have been
        // finished.
        for (int i = 0; i <= lastReported; ++i) {
            std::string key = "key" + std::to_string(i);
            switch (i % 3) {
            case 0:
                ASSERT_EQ(store.getInt(key), i) << key << " in round " << round;
                break;
            case 1:
                ASSERT_EQ(store.getString(key), "value " + std::to_string(i)) << key;
                break;
            default:
                ASSERT_TRUE(store.getBool(key)) << key << " in round " << round;
                break;
            }
        }
        // Closed before the next round's child opens the same file.
        store.close();
        // A write that was made but not reported is simply repeated next round, with the same key,
        // type and value.
        next = lastReported + 1;
    }
    // If no write had ever been reported, the loops above would have compared nothing and passed.
    EXPECT_GT(next, 0);
}

} // namespace
