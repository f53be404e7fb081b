#include "engine/render/texture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/base/background_work.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/canvas.h"
#include "engine/scene/label.h"
#include "engine/scene/progress_timer.h"
#include "engine/scene/sprite.h"
#include "engine/services/files.h"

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
    static bool isCached(const std::string& name) {
        std::vector<std::string> names = TextureCache::shared().fileNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    std::filesystem::path dir_;
};

// Pictures decoded ahead are in the cache after the next tick, decoded nowhere else, kept
// through a scene switch's clean-up until the next request, and only as many as the budget holds.
TEST_F(TextureCacheTest, DecodesAheadWithinTheBudgetAndKeepsThePicturesUntilTheNextRequest) {
    auto& cache = TextureCache::shared();
    std::string a = writePicture("ahead-a.png", argb(255, 1, 2, 3));
    std::string b = writePicture("ahead-b.png", argb(255, 4, 5, 6));
    std::string c = writePicture("ahead-c.png", argb(255, 7, 8, 9));
    cache.takeDecodedOnDemand();
    // Each picture is 3 x 2 pixels, 24 bytes: the budget holds two of the three.
    cache.decodeAhead({a, b, c}, 48);
    Director::shared().tick();
    EXPECT_EQ(cache.count(), 2u);
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.count(), 2u) << "wanted ahead, they outlive a scene switch";
    Texture* first = cache.textureForFile(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->image().pixel(0, 0), argb(255, 1, 2, 3));
    cache.textureForFile(b);
    EXPECT_TRUE(cache.takeDecodedOnDemand().empty()) << "nothing was decoded on this thread";
    cache.textureForFile(c);
    EXPECT_EQ(cache.takeDecodedOnDemand(), std::vector<std::string>{c}) << "over the budget";

    cache.decodeAhead({}, 48);
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.count(), 0u) << "no longer wanted and held by nothing, they go";
    Director::shared().reset();
}

// A new request lets go at once of what the last one decoded for a way the game did not take;
// pictures still shown, and pictures it never asked for, wait for the scene switch as before.
TEST_F(TextureCacheTest, ANewRequestLetsGoAtOnceOfThePicturesOnlyTheLastOneWanted) {
    auto& cache = TextureCache::shared();
    std::string shown = writePicture("shown.png", argb(255, 1, 1, 1));
    std::string notTaken = writePicture("not-taken.png", argb(255, 2, 2, 2));
    std::string again = writePicture("again.png", argb(255, 3, 3, 3));
    std::string loaded = writePicture("loaded.png", argb(255, 4, 4, 4));
    std::string next = writePicture("next.png", argb(255, 5, 5, 5));
    ASSERT_NE(cache.textureForFile(loaded), nullptr);
    cache.decodeAhead({shown, notTaken, again}, 1 << 20);
    Director::shared().tick();
    RefPtr<Texture> held(cache.textureForFile(shown));
    ASSERT_NE(held.get(), nullptr);
    cache.decodeAhead({again, next}, 1 << 20);
    EXPECT_FALSE(isCached(notTaken));
    EXPECT_TRUE(isCached(shown)) << "held by what shows it";
    EXPECT_TRUE(isCached(again)) << "wanted by the new request too";
    EXPECT_TRUE(isCached(loaded)) << "not decoded ahead: it waits for the scene switch";
    Director::shared().tick();
    cache.removeUnusedTextures();
    EXPECT_FALSE(isCached(loaded));
    EXPECT_TRUE(isCached(next));
    held.reset();
    Director::shared().reset();
}

// Pictures held back for after a scene switch are wanted at once (a cached one stays through
// removeUnusedTextures) and decoded only from that switch on, within a budget of their own.
TEST_F(TextureCacheTest, PicturesForAfterTheSwitchAreDecodedOnlyOnceTheSwitchHasLetGo) {
    auto& cache = TextureCache::shared();
    std::string now = writePicture("now.png", argb(255, 1, 1, 1));
    std::string later = writePicture("later.png", argb(255, 2, 2, 2));
    std::string cached = writePicture("cached.png", argb(255, 3, 3, 3));
    std::string replaced = writePicture("replaced.png", argb(255, 4, 4, 4));
    ASSERT_NE(cache.textureForFile(cached), nullptr);
    cache.takeDecodedOnDemand();
    // Each picture is 24 bytes: the budget holds one, for each list.
    cache.decodeAhead({replaced}, {now}, 24);
    cache.decodeAhead({now}, {later, cached}, 24);
    for (int tick = 0; tick < 3; ++tick)
        Director::shared().tick();
    EXPECT_TRUE(isCached(now));
    EXPECT_FALSE(isCached(later)) << "held back until the switch";
    EXPECT_FALSE(isCached(replaced)) << "the request was replaced";
    cache.removeUnusedTextures();
    EXPECT_TRUE(isCached(cached)) << "wanted after the switch, so kept";
    for (int tick = 0; tick < 3; ++tick)
        Director::shared().tick();
    EXPECT_TRUE(isCached(later));
    ASSERT_NE(cache.textureForFile(later), nullptr);
    EXPECT_EQ(cache.textureForFile(later)->image().pixel(0, 0), argb(255, 2, 2, 2));
    ASSERT_NE(cache.textureForFile(now), nullptr);
    EXPECT_TRUE(cache.takeDecodedOnDemand().empty());
    // The next switch starts nothing more.
    cache.removeUnusedTextures();
    Director::shared().tick();
    EXPECT_FALSE(isCached(replaced));
    Director::shared().reset();
}

// A screen built during the switch reads a picture held back for after it without decoding it:
// the worker decodes it once the switch has let go. Only a drawing before that decodes it on
// this thread, and only that is named as decoded on demand.
TEST_F(TextureCacheTest, APictureReadWhileHeldBackForAfterTheSwitchIsDecodedByTheWorker) {
    auto& cache = TextureCache::shared();
    std::string later = writePicture("read-later.png", argb(255, 1, 2, 3));
    std::string early = writePicture("drawn-early.png", argb(255, 4, 5, 6));
    std::string unlisted = writePicture("unlisted.png", argb(255, 7, 8, 9));
    cache.takeDecodedOnDemand();
    cache.decodeAhead({}, {later, early}, 1 << 20);
    Texture* read = cache.textureForFile(later);
    Texture* drawn = cache.textureForFile(early);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(read->width(), 3) << "its size is known from the header";
    EXPECT_FALSE(read->isDecoded());
    EXPECT_TRUE(cache.takeDecodedOnDemand().empty()) << "read, not decoded";
    EXPECT_EQ(drawn->image().pixel(0, 0), argb(255, 4, 5, 6));
    EXPECT_EQ(cache.takeDecodedOnDemand(), std::vector<std::string>{early})
        << "drawn before the worker had it";
    cache.textureForFile(unlisted);
    EXPECT_EQ(cache.takeDecodedOnDemand(), std::vector<std::string>{unlisted});
    cache.removeUnusedTextures();
    for (int tick = 0; tick < 3; ++tick)
        Director::shared().tick();
    EXPECT_TRUE(read->isDecoded()) << "decoded on the worker into the texture read";
    EXPECT_EQ(read->image().pixel(0, 0), argb(255, 1, 2, 3));
    EXPECT_TRUE(cache.takeDecodedOnDemand().empty());
    Director::shared().reset();
}

// A screen that asks for a picture whose decode is on its way gets it at once, without waiting
// (its size from the header), and its first drawing takes that decode instead of decoding it a
// second time.
TEST_F(TextureCacheTest, APictureAskedForWhileItIsDecodedAheadIsWaitedForAtItsFirstDrawing) {
    auto& cache = TextureCache::shared();
    BackgroundWork::shared().setAwaitedEachTick(false);
    std::string a = writePicture("coming.png", argb(255, 9, 9, 9));
    cache.takeDecodedOnDemand();
    cache.decodeAhead({a}, 1 << 20);
    Texture* texture = cache.textureForFile(a);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->isDecoded()) << "the build does not wait for the decode";
    EXPECT_EQ(texture->size(), Size(3, 2));
    EXPECT_EQ(cache.textureForFile(a), texture);
    EXPECT_EQ(texture->image().pixel(2, 1), argb(255, 9, 9, 9));
    EXPECT_TRUE(cache.takeDecodedOnDemand().empty());
    Director::shared().tick();
    EXPECT_EQ(cache.textureForFile(a), texture) << "the late delivery changes nothing";
    EXPECT_EQ(texture->image().pixel(0, 0), argb(255, 9, 9, 9));
    Director::shared().reset();
}

// Read while on its way, a picture whose decode then gives nothing (over the budget, or dropped
// by the next request) is decoded at its first drawing and named as decoded on demand; one
// delivered before it is drawn is not.
TEST_F(TextureCacheTest, APictureReadWhileOnItsWayIsOnDemandOnlyWhenItsDecodeGivesNothing) {
    auto& cache = TextureCache::shared();
    BackgroundWork::shared().setAwaitedEachTick(false);
    cache.takeDecodedOnDemand();
    struct Case {
        const char* name;
        std::uint32_t color;
        std::size_t budget;
        bool droppedByTheNextRequest;
        bool onDemand;
    };
    for (const Case& c : {Case{"over_budget.png", argb(255, 1, 2, 3), 8, false, true},
                          Case{"delivered.png", argb(255, 4, 5, 6), 1 << 20, false, false},
                          Case{"dropped.png", argb(255, 7, 8, 9), 1 << 20, true, true}}) {
        std::string path = writePicture(c.name, c.color);
        cache.decodeAhead({path}, c.budget); // 8 bytes is under one picture's 24.
        RefPtr<Texture> texture = cache.textureForFile(path);
        ASSERT_NE(texture.get(), nullptr) << c.name;
        if (c.droppedByTheNextRequest) cache.decodeAhead({}, c.budget);
        BackgroundWork::shared().waitForAll();
        Director::shared().tick();
        EXPECT_EQ(texture->isDecoded(), !c.onDemand) << c.name;
        EXPECT_EQ(texture->image().pixel(2, 1), c.color) << c.name;
        EXPECT_EQ(cache.takeDecodedOnDemand(),
                  c.onDemand ? std::vector<std::string>{path} : std::vector<std::string>{})
            << c.name;
    }
    Director::shared().reset();
}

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

TEST_F(TextureCacheTest, APictureIsDecodedOnlyWhenItsPixelsAreFirstNeeded) {
    std::string path = writePicture("lazy.png", argb(255, 10, 20, 30));
    Texture* texture = TextureCache::shared().textureForFile(path);
    ASSERT_NE(texture, nullptr);
    // Its size is known from the header; a hidden sprite of it costs no pixels.
    EXPECT_FALSE(texture->isDecoded());
    EXPECT_EQ(texture->size(), Size(3, 2));
    Sprite* hidden = Sprite::createWithTexture(texture);
    hidden->setVisible(false);
    Image target(8, 8);
    Canvas canvas(target);
    hidden->visit(canvas, AffineTransform::identity());
    EXPECT_FALSE(texture->isDecoded());
    EXPECT_EQ(TextureCache::shared().pixelBytes(), 0u);
    EXPECT_EQ(texture->image().pixel(1, 1), argb(255, 10, 20, 30));
    EXPECT_TRUE(texture->isDecoded());
    EXPECT_EQ(TextureCache::shared().pixelBytes(), 3u * 2u * 4u);

    // A file whose header is sound but whose data is not: one line when it is first drawn, and
    // an empty picture that draws nothing.
    std::string bytes;
    ASSERT_TRUE(FileUtils::readFile(writePicture("cut.png", 0xFFFFFFFFu), bytes));
    std::string cut = (dir_ / "cut.png").string();
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 40);
    Texture* broken = TextureCache::shared().textureForFile(cut);
    ASSERT_NE(broken, nullptr);
    LogCapture capture;
    EXPECT_TRUE(broken->image().empty());
    EXPECT_TRUE(broken->image().empty());
    EXPECT_EQ(capture.lines().size(), 1u);
    AutoreleasePool::shared().drain();
}

// A screen sliding in draws its sprites outside the window at first: a picture not decoded yet
// stays so until a drawing of it may touch the target (the clip included), then it is drawn.
// Describing the drawing for the damage tracker decodes nothing either: the header's size is
// enough, and the decode moves the picture's stamp on.
TEST_F(TextureCacheTest, ASpriteDrawnOffTheTargetDoesNotDecodeItsPicture) {
    std::string path = writePicture("outside.png", argb(255, 40, 50, 60));
    Texture* texture = TextureCache::shared().textureForFile(path);
    ASSERT_NE(texture, nullptr);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setAnchorPoint(Point(0, 0));
    Node::Drawing before;
    ASSERT_TRUE(sprite->describeDrawing(before));
    EXPECT_FALSE(texture->isDecoded());
    EXPECT_EQ(before.local, Rect(0, 0, 3, 2));
    std::uint64_t stampBefore = before.image->changeStamp();
    Image target(8, 8);
    Canvas canvas(target);
    struct Case {
        float x, y;
        bool clipped;
        bool decoded;
    };
    for (const Case& c :
         {Case{9.5f, 0, false, false}, Case{-4.5f, 0, false, false}, Case{0, 10, false, false},
          Case{0, 0, true, false}, Case{7, 6, false, true}}) {
        sprite->setPosition(c.x, c.y);
        if (c.clipped) canvas.setClip(Rect(4, 4, 4, 4));
        sprite->visit(canvas, AffineTransform::identity());
        canvas.resetClip();
        EXPECT_EQ(texture->isDecoded(), c.decoded) << c.x << ", " << c.y;
    }
    EXPECT_EQ(target.pixel(7, 0), argb(255, 40, 50, 60)) << "top right, where it now lands";
    Node::Drawing after;
    ASSERT_TRUE(sprite->describeDrawing(after));
    EXPECT_EQ(after.image, before.image) << "the same picture";
    EXPECT_NE(after.image->changeStamp(), stampBefore) << "whose pixels changed";
    EXPECT_EQ(after.look, before.look);
    AutoreleasePool::shared().drain();
}

TEST(TextureCache, TakesTheSmallestSetAtLeastAsLargeAsTheWindowOverTheDesign) {
    const struct {
        Size window;
        int factor;
    } cases[] = {
        {{768, 1024}, 1},  {{728, 1024}, 1},  {{640, 960}, 1},   {{640, 1136}, 2},
        {{720, 1280}, 2},  {{1080, 1920}, 2}, {{1536, 2048}, 2}, {{1537, 2048}, 3},
        {{1080, 2400}, 3}, {{1440, 3200}, 3}, {{2048, 2732}, 3}, {{4096, 4096}, 3},
        {{1024, 768}, 2},  {{0, 0}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextureCache::factorForWindow(c.window), c.factor)
            << c.window.width << "x" << c.window.height;
    }
}

// A search path with one picture in three sets (3x2 units, each set's pixels its own colour)
// and one that exists only at 1x.
class PictureSets : public TextureCacheTest {
  protected:
    void SetUp() override {
        TextureCacheTest::SetUp();
        saved_ = FileUtils::shared().searchPaths();
        FileUtils::shared().setSearchPaths({dir_.string() + "/"});
        for (int factor : {1, 2, 3}) {
            std::filesystem::path set = factor == 1 ? dir_ : dir_ / (std::to_string(factor) + "x");
            std::filesystem::create_directories(set);
            Image image(3 * factor, 2 * factor);
            image.fill(colourOf(factor));
            ASSERT_TRUE(image.savePng((set / "pic.png").string()));
        }
        writePicture("only1x.png", argb(255, 9, 9, 9));
    }
    void TearDown() override {
        TextureCache::shared().setFactor(1);
        FileUtils::shared().setSearchPaths(saved_);
        TextureCacheTest::TearDown();
    }
    static std::uint32_t colourOf(int factor) {
        return argb(255, static_cast<std::uint8_t>(80 * factor), 0, 0);
    }
    std::vector<std::string> saved_;
};

TEST_F(PictureSets, ATextureComesFromTheSetInUseAndKeepsItsSizeInUnits) {
    for (int factor : {1, 2, 3}) {
        SCOPED_TRACE(factor);
        TextureCache::shared().removeAll();
        TextureCache::shared().setFactor(factor);
        EXPECT_EQ(TextureCache::shared().factor(), factor);
        Texture* texture = TextureCache::shared().textureForFile("pic.png");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->factor(), factor);
        EXPECT_EQ(texture->size(), Size(3, 2));
        EXPECT_EQ(texture->width(), 3 * factor);
        EXPECT_EQ(texture->image().pixel(0, 0), colourOf(factor));
        EXPECT_EQ(TextureCache::shared().sourceFor("pic.png").factor, factor);
        // A picture the set lacks, and an absolute path, come from the 1x files.
        Texture* single = TextureCache::shared().textureForFile("only1x.png");
        ASSERT_NE(single, nullptr);
        EXPECT_EQ(single->factor(), 1);
        EXPECT_EQ(single->size(), Size(3, 2));
        Texture* absolute = TextureCache::shared().textureForFile((dir_ / "pic.png").string());
        ASSERT_NE(absolute, nullptr);
        EXPECT_EQ(absolute->factor(), 1);
    }
}

TEST_F(PictureSets, APictureMissingFromTheSharperSetIsLoggedOnceNamingTheFileAndTheSet) {
    auto linesNaming = [](const LogCapture& capture, const std::string& text) {
        return std::count_if(
            capture.lines().begin(), capture.lines().end(),
            [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    for (int factor : {1, 2, 3}) {
        SCOPED_TRACE(factor);
        TextureCache::shared().removeAll();
        TextureCache::shared().setFactor(factor);
        LogCapture capture;
        // Asked for in every way a picture is looked up, twice over.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(TextureCache::shared().sourceFor("only1x.png").factor, 1);
            TextureCache::shared().decodeAhead({"only1x.png", "pic.png"}, 1u << 20);
            Texture* single = TextureCache::shared().textureForFile("only1x.png");
            ASSERT_NE(single, nullptr);
            EXPECT_EQ(single->image().pixel(0, 0), argb(255, 9, 9, 9));
            ASSERT_NE(TextureCache::shared().textureForFile("pic.png"), nullptr);
            ASSERT_NE(TextureCache::shared().textureForFile((dir_ / "pic.png").string()), nullptr);
        }
        std::string set = std::to_string(factor) + "x";
        if (factor == 1) {
            EXPECT_EQ(linesNaming(capture, "missing"), 0);
        } else {
            EXPECT_EQ(linesNaming(capture, "missing"), 1);
            std::string line = "TextureCache: only1x.png is missing from the ";
            line += set;
            line += " picture set (";
            line += set;
            line += "/), drawing its 1x picture instead";
            EXPECT_TRUE(capture.contains(line));
        }
    }
}

TEST_F(PictureSets, ChangingTheSetDecodesTheCachedTexturesAgainInPlace) {
    TextureCache::shared().setFactor(1);
    Texture* texture = TextureCache::shared().textureForFile("pic.png");
    ASSERT_NE(texture, nullptr);
    Sprite* sprite = Sprite::createWithTexture(texture);
    std::uint64_t version = texture->version();
    TextureCache::shared().setFactor(3);
    EXPECT_EQ(TextureCache::shared().textureForFile("pic.png"), texture);
    EXPECT_EQ(texture->factor(), 3);
    EXPECT_EQ(texture->width(), 9);
    EXPECT_EQ(texture->image().pixel(8, 5), colourOf(3));
    EXPECT_GT(texture->version(), version);
    EXPECT_EQ(sprite->getContentSize(), Size(3, 2));
    // The surface re-created: the same set again.
    TextureCache::shared().reloadAll();
    EXPECT_EQ(texture->factor(), 3);
    EXPECT_EQ(texture->image().pixel(0, 0), colourOf(3));
    AutoreleasePool::shared().drain();
}

TEST(TextureFactor, ASpriteOfASharperPictureShowsItsPixelsOneToOneWhereItIsScaledByTheFactor) {
    // A 2x picture of 4x3 units with every pixel different, drawn at scale 2: an exact copy.
    Image pixels(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.setPixel(
                x, y,
                argb(255, static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 40), 7));
    RefPtr<Texture> texture = Texture::fromImage(pixels, "sharp", 2);
    Sprite* sprite = Sprite::createWithTexture(texture.get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(4, 3));
    sprite->setAnchorPoint({0, 0});
    sprite->setScale(2);
    sprite->setPosition(5, 4);
    EXPECT_EQ(sprite->boundingBox(), Rect(5, 4, 8, 6));
    Image target(20, 12);
    Canvas canvas(target);
    canvas.clear(0, 0, 0, 1);
    sprite->visit(canvas, AffineTransform::identity());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(target.pixel(5 + x, 12 - 4 - 6 + y), pixels.pixel(x, y)) << x << "," << y;

    // A texture rectangle and a progress bar count in units too: the right half of the picture.
    sprite->setTextureRect(Rect(2, 0, 2, 3));
    EXPECT_EQ(sprite->getContentSize(), Size(2, 3));
    canvas.clear(0, 0, 0, 1);
    sprite->visit(canvas, AffineTransform::identity());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(target.pixel(5 + x, 2 + y), pixels.pixel(4 + x, y)) << x << "," << y;

    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(texture.get()));
    EXPECT_EQ(bar->getContentSize(), Size(4, 3));
    bar->setAnchorPoint({0, 0});
    bar->setScale(2);
    bar->setBarChangeRate({1, 0});
    bar->setMidpoint({0, 0});
    bar->setPercentage(50);
    canvas.clear(0, 0, 0, 1);
    bar->visit(canvas, AffineTransform::identity());
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            std::uint32_t expected = x < 4 ? pixels.pixel(x, y) : argb(255, 0, 0, 0);
            ASSERT_EQ(target.pixel(x, 6 + y), expected) << x << "," << y;
        }
    }
    AutoreleasePool::shared().drain();
}

TEST(TextureFactor, ALabelRendersAtTheSetsFactorAndKeepsItsOneXSize) {
    struct Case {
        const char* what;
        Size box;
    };
    for (const Case& c :
         {Case{"one line", {}}, Case{"a box", {90, 40}}, Case{"a box of fixed width", {60, 0}}}) {
        SCOPED_TRACE(c.what);
        TextureCache::shared().setFactor(1);
        Label* plain = Label::create("Boltwick robots", "", 16, c.box);
        TextureCache::shared().setFactor(2);
        Label* sharp = Label::create("Boltwick robots", "", 16, c.box);
        TextureCache::shared().setFactor(1);
        int width = plain->image().width(), height = plain->image().height();
        ASSERT_GT(width * height, 0);
        EXPECT_EQ(sharp->getContentSize(), plain->getContentSize());
        // A label follows the set whenever it is drawn next.
        TextureCache::shared().setFactor(2);
        EXPECT_NEAR(sharp->image().height(), 2 * height, 4);
        EXPECT_NEAR(sharp->image().width(), 2 * width, 8);
        EXPECT_EQ(sharp->imageFactor(), 2);
        EXPECT_EQ(plain->getContentSize(), sharp->getContentSize());
        TextureCache::shared().setFactor(1);
        EXPECT_EQ(sharp->image().width(), width);
        EXPECT_EQ(sharp->imageFactor(), 1);
    }
    AutoreleasePool::shared().drain();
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
