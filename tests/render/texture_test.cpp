#include "engine/render/texture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"

namespace engine {
namespace {

class TextureCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("boltwick_textures_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        TextureCache::shared().removeAll();
    }
    void TearDown() override {
        TextureCache::shared().removeAll();
        std::filesystem::remove_all(dir_);
    }
    std::string writePicture(const std::string& name, std::uint32_t color) {
        Image image(3, 2);
        image.fill(color);
        std::string path = (dir_ / name).string();
        EXPECT_TRUE(image.savePng(path));
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(TextureCacheTest, LoadsAPictureOnceAndSharesIt) {
    std::string path = writePicture("a.png", argb(255, 0, 128, 255));
    Texture* first = TextureCache::shared().textureForFile(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 3);
    EXPECT_EQ(first->height(), 2);
    EXPECT_EQ(first->image().pixel(2, 1), argb(255, 0, 128, 255));
    EXPECT_EQ(TextureCache::shared().textureForFile(path), first);
    EXPECT_EQ(TextureCache::shared().count(), 1u);
}

TEST_F(TextureCacheTest, MissingOrBrokenFileLogsOneLineAndGivesNull) {
    std::string broken = (dir_ / "broken.png").string();
    std::ofstream(broken) << "not a picture";
    for (const std::string& name : {std::string("NoSuchPicture.png"), broken}) {
        LogCapture capture;
        EXPECT_EQ(TextureCache::shared().textureForFile(name), nullptr) << name;
        ASSERT_EQ(capture.lines().size(), 1u) << name;
        EXPECT_NE(capture.lines()[0].find(name.substr(name.rfind('/') + 1)), std::string::npos)
            << capture.lines()[0];
    }
    EXPECT_EQ(TextureCache::shared().count(), 0u);
}

TEST_F(TextureCacheTest, ReloadAllDecodesTheFilesAgain) {
    std::string path = writePicture("b.png", argb(255, 255, 0, 0));
    Texture* texture = TextureCache::shared().textureForFile(path);
    ASSERT_NE(texture, nullptr);
    std::uint64_t version = texture->version();
    writePicture("b.png", argb(255, 0, 255, 0));
    TextureCache::shared().reloadAll();
    EXPECT_EQ(texture->image().pixel(0, 0), argb(255, 0, 255, 0));
    EXPECT_GT(texture->version(), version);
}

TEST(Texture, FromImageKeepsPixelsAndName) {
    Image image(4, 4);
    image.fill(argb(255, 1, 2, 3));
    RefPtr<Texture> texture = Texture::fromImage(std::move(image), "frame");
    EXPECT_EQ(texture->name(), "frame");
    EXPECT_EQ(texture->size(), Size(4, 4));
    EXPECT_EQ(texture->referenceCount(), 1u);
}

} // namespace
} // namespace engine
