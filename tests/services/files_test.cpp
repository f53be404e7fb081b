#include "engine/services/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/boltwick-files-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        saved_ = engine::FileUtils::shared().searchPaths();
    }
    void TearDown() override {
        engine::FileUtils::shared().setSearchPaths(saved_);
        fs::remove_all(dir_);
    }
    void touch(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(dir_ + "/" + rel).parent_path());
        std::ofstream(dir_ + "/" + rel) << text;
    }
    std::string dir_;
    std::vector<std::string> saved_;
};

TEST_F(FilesTest, TheDefaultSearchPathCoversTheBuildTreeAndAnInstall) {
    const auto& paths = saved_;
    std::string exe = fs::read_symlink("/proc/self/exe").parent_path().string();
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
    files.setSearchPaths({dir_ + "/first", dir_ + "/second/"});
    EXPECT_EQ(files.fullPathForFilename("Hammer.png"), dir_ + "/first/Hammer.png");
    EXPECT_EQ(files.fullPathForFilename("fonts/bold.ttf"), dir_ + "/second/fonts/bold.ttf");
    EXPECT_EQ(files.fullPathForFilename("nothing.png"), "");
    EXPECT_EQ(files.fullPathForFilename(""), "");
    EXPECT_EQ(files.fullPathForFilename("fonts"), "") << "a directory is not an asset";
    EXPECT_EQ(files.fullPathForFilename(dir_ + "/second/Hammer.png"), dir_ + "/second/Hammer.png");
    EXPECT_EQ(files.fullPathForFilename(dir_ + "/absent.png"), "");
}

TEST_F(FilesTest, TheWritableDirectoryIsCreatedAndEndsWithASlash) {
    auto& files = engine::FileUtils::shared();
    std::string saved = files.writablePath();
    files.setWritablePath(dir_ + "/data/boltwick");
    EXPECT_EQ(files.writablePath(), dir_ + "/data/boltwick/");
    EXPECT_TRUE(fs::is_directory(dir_ + "/data/boltwick"));
    files.setWritablePath(saved);
}

TEST_F(FilesTest, TheDefaultWritableDirectoryFollowsXdgDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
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
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, std::string("new\0bytes", 9)));
    std::string bytes;
    ASSERT_TRUE(engine::FileUtils::readFile(path, bytes));
    EXPECT_EQ(bytes, std::string("new\0bytes", 9));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_FALSE(engine::FileUtils::writeFileAtomically(dir_ + "/missing/dir/x.png", "x"));
    EXPECT_FALSE(engine::FileUtils::readFile(dir_ + "/absent", bytes));
}

} // namespace
