/*
 * Exercises engine::FileUtils on real files: lookup along the search paths, the writable
 * directory, atomic writes and the pruning of numbered files. The fixture gives each test a fresh
 * directory under /tmp and removes it afterwards. FileUtils::shared() is one object for the whole
 * process, so the fixture saves its search paths first and puts them back at the end. A test that
 * changes the writable path or the environment has to restore that itself.
 */
#include "engine/services/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/small_disk.h"

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X characters, so the pattern must be a
        // writable array.
        char pattern[] = "/tmp/boltwick-files-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        saved_ = engine::FileUtils::shared().searchPaths();
    }
    void TearDown() override {
        engine::FileUtils::shared().setSearchPaths(saved_);
        fs::remove_all(dir_);
    }
    // Creates the parent folders first, because an ofstream does not. The temporary stream closes
    // at the end of its statement, so the text is in the file when this returns.
    void touch(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(dir_ + "/" + rel).parent_path());
        std::ofstream(dir_ + "/" + rel) << text;
    }
    std::string dir_;
    std::vector<std::string> saved_;
};

TEST_F(FilesTest, TheDefaultSearchPathCoversTheBuildTreeAndAnInstall) {
    const auto& paths = saved_;
    // The link leads to the running binary, so the expected paths hang off its folder and not off
    // the working directory.
    std::string exe = fs::read_symlink("/proc/self/exe").parent_path().string();
    // An ASSERT, because paths[0] is read next and must exist.
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths[0].substr(paths[0].size() - 8), "/assets/");
    EXPECT_NE(std::find(paths.begin(), paths.end(), exe + "/assets/"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), exe + "/../share/boltwick/assets/"),
              paths.end());
}

TEST_F(FilesTest, NamesResolveInSearchOrderAndMissingNamesResolveToNothing) {
    touch("first/Hammer.png", "1");
    touch("second/Hammer.png", "2");
    touch("second/fonts/bold.ttf", "f");
    auto& files = engine::FileUtils::shared();
    // One path ends with a slash and the other does not; the results below have exactly one slash
    // at the join either way.
    files.setSearchPaths({dir_ + "/first", dir_ + "/second/"});
    EXPECT_EQ(files.fullPathForFilename("Hammer.png"), dir_ + "/first/Hammer.png");
    EXPECT_EQ(files.fullPathForFilename("fonts/bold.ttf"), dir_ + "/second/fonts/bold.ttf");
    EXPECT_EQ(files.fullPathForFilename("nothing.png"), "");
    EXPECT_EQ(files.fullPathForFilename(""), "");
    EXPECT_EQ(files.fullPathForFilename("fonts"), "") << "a directory is not an asset";
    // An absolute name is not looked up along the search paths, but it still has to exist to be
    // returned.
    EXPECT_EQ(files.fullPathForFilename(dir_ + "/second/Hammer.png"), dir_ + "/second/Hammer.png");
    EXPECT_EQ(files.fullPathForFilename(dir_ + "/absent.png"), "");
}

TEST_F(FilesTest, TheWritableDirectoryIsCreatedAndEndsWithASlash) {
    auto& files = engine::FileUtils::shared();
    // TearDown() restores only the search paths, so this test keeps the old writable path itself.
    std::string saved = files.writablePath();
    files.setWritablePath(dir_ + "/data/boltwick");
    EXPECT_EQ(files.writablePath(), dir_ + "/data/boltwick/");
    EXPECT_TRUE(fs::is_directory(dir_ + "/data/boltwick"));
    files.setWritablePath(saved);
}

TEST_F(FilesTest, TheDefaultWritableDirectoryFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied now, because changing the environment may invalidate the pointer from getenv().
    // Later, old only tells whether the variable was set.
    std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(engine::FileUtils::defaultWritablePath(), "/xdg/data/boltwick/");
    ::unsetenv("XDG_DATA_HOME");
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    if (!home.empty()) {
        EXPECT_EQ(engine::FileUtils::defaultWritablePath(), home + "/.local/share/boltwick/");
    }
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST_F(FilesTest, AnAtomicWriteReplacesTheWholeFileAndLeavesNoTemporary) {
    std::string path = dir_ + "/picture.png";
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, std::string("old contents")));
    // The length is explicit because a plain literal would end at the NUL: 3 + 1 + 5 = 9 bytes.
    // That is shorter than the 12 bytes of "old contents", so a leftover tail would show.
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, std::string("new\0bytes", 9)));
    std::string bytes;
    ASSERT_TRUE(engine::FileUtils::readFile(path, bytes));
    EXPECT_EQ(bytes, std::string("new\0bytes", 9));
    // One entry means picture.png alone; a leftover temporary would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_FALSE(engine::FileUtils::writeFileAtomically(dir_ + "/missing/dir/x.png", "x"));
    EXPECT_FALSE(engine::FileUtils::readFile(dir_ + "/absent", bytes));
}

TEST_F(FilesTest, AnAtomicWriteReplacesOnlyARegularFile) {
    // A device node, a folder or a link at the name stays as it was.
    fs::create_directory(dir_ + "/folder");
    // The target does not exist, so a write that followed the link would create elsewhere.png,
    // which is checked below.
    fs::create_symlink(dir_ + "/elsewhere.png", dir_ + "/link.png");
    fs::create_symlink("/dev/null", dir_ + "/device-link.png");
    for (const std::string& path : {std::string("/dev/null"), dir_ + "/folder", dir_ + "/link.png",
                                    dir_ + "/device-link.png"}) {
        EXPECT_FALSE(engine::FileUtils::writeFileAtomically(path, "bytes")) << path;
    }
    EXPECT_TRUE(fs::is_directory(dir_ + "/folder"));
    EXPECT_TRUE(fs::is_symlink(dir_ + "/link.png"));
    EXPECT_FALSE(fs::exists(dir_ + "/elsewhere.png"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // A stale temporary link does not redirect the write either.
    std::string path = dir_ + "/picture.png";
    fs::create_symlink(dir_ + "/redirected", path + ".tmp-" + std::to_string(::getpid()));
    EXPECT_TRUE(engine::FileUtils::writeFileAtomically(path, "bytes"));
    EXPECT_FALSE(fs::exists(dir_ + "/redirected"));
    EXPECT_TRUE(fs::is_regular_file(path));
}

TEST_F(FilesTest, AWriteOnAFullDiskFailsAndLeavesNeitherFileNorTemporary) {
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    std::string path = disk.dir() + "kept.png";
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, "old"));
    disk.fill();
    EXPECT_FALSE(engine::FileUtils::writeFileAtomically(path, std::string(64 * 1024, 'n')));
    EXPECT_FALSE(engine::FileUtils::writeFileAtomically(disk.dir() + "new.png", "n"));
    EXPECT_EQ(disk.names(), std::vector<std::string>{"kept.png"});
    std::string bytes;
    ASSERT_TRUE(engine::FileUtils::readFile(path, bytes));
    EXPECT_EQ(bytes, "old");
}

TEST_F(FilesTest, KeepNewestFilesRemovesTheOldestNumberedFilesOnly) {
    // Ten numbered pictures written one second apart (oldest first), and names that only look
    // similar.
    auto now = fs::file_time_type::clock::now();
    for (int n = 0; n < 10; ++n) {
        std::string name = dir_ + "/shot_" + std::to_string(n) + ".png";
        touch("shot_" + std::to_string(n) + ".png", "x");
        // File n is dated 100 - n seconds back, so shot_0 is 100 seconds old and shot_9 is 91.
        // Setting the times avoids equal stamps from a fast loop.
        fs::last_write_time(name, now - std::chrono::seconds(100 - n));
    }
    for (const char* other : {"shot_.png", "shot_x.png", "shot_1.png.tmp", "picture.png"})
        touch(other, "y");
    fs::create_directory(dir_ + "/shot_99.png");
    // The newest number is not the newest file: the counter wrapped.
    fs::last_write_time(dir_ + "/shot_0.png", now);

    // With shot_0 redated to now, the three newest are shot_0, shot_9 and shot_8, so shot_1 to
    // shot_7 go. The folder shot_99.png fits the pattern but is neither counted nor removed.
    EXPECT_EQ(engine::FileUtils::keepNewestFiles(dir_, "shot_", ".png", 3), 7);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir_))
        left.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"picture.png", "shot_.png", "shot_0.png", "shot_1.png.tmp",
                                        "shot_8.png", "shot_9.png", "shot_99.png", "shot_x.png"}));
    // The file always kept is neither counted nor removed.
    EXPECT_EQ(engine::FileUtils::keepNewestFiles(dir_, "shot_", ".png", 0, "shot_8.png"), 2);
    EXPECT_TRUE(fs::exists(dir_ + "/shot_8.png"));
    EXPECT_FALSE(fs::exists(dir_ + "/shot_9.png"));
    EXPECT_EQ(engine::FileUtils::keepNewestFiles(dir_ + "/absent", "shot_", ".png", 0), 0);
}

} // namespace
