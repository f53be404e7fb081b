// Pictures on a tablet and a tall phone are as sharp as their vector sources: each picture on
// screen is compared with its SVG rendered straight at the place and size it is shown, over the
// pixels where the source is opaque.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/render/texture.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/sprite.h"
#include "game/menus/robot_selection.h"
#include "game/workshop/hammer_robot.h"
#include "tests/game/station_play.h"
#include "tests/support/game_fixture.h"
#include "tests/support/param_names.h"

namespace {

using engine::AffineTransform;
using engine::Image;
using engine::Size;

const std::string kRsvgConvert = BOLTWICK_RSVG_CONVERT;
const std::string kPictureSources = BOLTWICK_PICTURE_SOURCES;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The picture's SVG drawn alone into a transparent window of the frame's size, through `toWindow`
// (the picture's units, y down, to window pixels, y down). Empty when it cannot be rendered.
Image sourceOnWindow(const std::string& picture, const AffineTransform& toWindow, Size window,
                     const std::filesystem::path& dir) {
    std::string name = picture.substr(0, picture.rfind('.'));
    std::string svg = readText(kPictureSources + "/" + name + ".svg");
    // The picture's own document becomes a nested one at the origin of the transformed group.
    std::size_t rootEnd = svg.find('>');
    if (svg.rfind("<svg", 0) != 0 || rootEnd == std::string::npos) return {};
    char group[256];
    std::snprintf(group, sizeof group, "<g transform=\"matrix(%.6f %.6f %.6f %.6f %.6f %.6f)\">",
                  toWindow.a, toWindow.b, toWindow.c, toWindow.d, toWindow.tx, toWindow.ty);
    std::ostringstream wrapper;
    wrapper << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
            << window.width << "\" height=\"" << window.height << "\">" << group << svg
            << "</g></svg>\n";
    std::string in = (dir / (name + "-on-window.svg")).string();
    std::string out = (dir / (name + "-on-window.png")).string();
    std::ofstream(in) << wrapper.str();
    std::string command = "'" + kRsvgConvert + "' -o '" + out + "' '" + in + "'";
    if (std::system(command.c_str()) != 0) return {};
    return Image::loadFile(out);
}

// Peak signal-to-noise ratio of the frame against the source, in dB, over the colour channels
// of the pixels where the source is fully opaque; `count` says how many there were.
double psnrWhereOpaque(const Image& frame, const Image& source, int& count) {
    double squared = 0;
    count = 0;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            std::uint32_t s = source.pixel(x, y);
            if (engine::alphaOf(s) != 255) continue;
            std::uint32_t f = frame.pixel(x, y);
            for (auto channel : {engine::redOf, engine::greenOf, engine::blueOf}) {
                double d = static_cast<double>(channel(f)) - channel(s);
                squared += d * d;
            }
            ++count;
        }
    }
    if (count == 0) return 0;
    double mse = squared / (3.0 * count);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The sprite that shows `node`'s picture: itself, or a menu item's normal image.
const engine::Sprite* pictureSprite(const engine::Node* node) {
    if (const auto* item = dynamic_cast<const engine::MenuItemImage*>(node))
        return item->getNormalImage();
    return dynamic_cast<const engine::Sprite*>(node);
}

// The sprite's picture units (y down, as in its SVG) to window pixels (y down).
AffineTransform unitsToWindow(const engine::Sprite* sprite, Size window) {
    Size size = sprite->getContentSize();
    AffineTransform flipPicture{1, 0, 0, -1, 0, size.height};
    AffineTransform flipWindow{1, 0, 0, -1, 0, window.height};
    return flipWindow.after(sprite->nodeToWorldTransform()).after(flipPicture);
}

struct Shown {
    const char* what;
    const char* picture;
};

struct Measured {
    std::string picture;
    double sharp = 0, oneX = 0;
};

// Measures every picture of `shown` on the current screen, with the window's set and again with
// the 1x pictures.
std::vector<Measured> measure(GameFixture& game, const std::vector<Shown>& shown,
                              const std::filesystem::path& dir) {
    std::vector<Measured> results;
    Size window = game.windowSize();
    std::vector<Image> sources;
    for (const Shown& s : shown) {
        const engine::Sprite* sprite = pictureSprite(game.findOne(s.picture));
        EXPECT_NE(sprite, nullptr) << s.picture;
        if (!sprite) return {};
        EXPECT_TRUE(game.isVisibleInTree(sprite)) << s.picture;
        sources.push_back(sourceOnWindow(s.picture, unitsToWindow(sprite, window), window, dir));
        EXPECT_FALSE(sources.back().empty()) << s.picture;
        if (sources.back().empty()) return {};
    }
    auto& cache = engine::TextureCache::shared();
    int factor = cache.factor();
    Image sharp = game.frame();
    cache.setFactor(1);
    Image oneX = game.frame();
    cache.setFactor(factor);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        Measured m;
        m.picture = shown[i].picture;
        int count = 0;
        m.sharp = psnrWhereOpaque(sharp, sources[i], count);
        EXPECT_GT(count, 1000) << m.picture;
        m.oneX = psnrWhereOpaque(oneX, sources[i], count);
        results.push_back(m);
    }
    return results;
}

class SharpPictures : public testing::TestWithParam<Size> {
  protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("boltwick_sharp_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // At least as good as the 1x art at the design's own size, and clearly better than the 1x
    // art magnified to this window.
    void expectSharp(const std::vector<Measured>& results) {
        ASSERT_FALSE(results.empty());
        for (const Measured& m : results) {
            SCOPED_TRACE(m.picture);
            EXPECT_GE(m.sharp, 34.0) << "1x art on this window: " << m.oneX << " dB";
            EXPECT_GT(m.sharp, m.oneX + 1.0);
            RecordProperty(m.picture + "_dB", std::to_string(m.sharp));
            RecordProperty(m.picture + "_1x_dB", std::to_string(m.oneX));
        }
    }

    std::filesystem::path dir_;
};

TEST_P(SharpPictures, TheMainMenusButtonsMatchTheirVectorSource) {
    GameFixture game(GetParam());
    EXPECT_EQ(engine::TextureCache::shared().factor(),
              engine::TextureCache::factorForWindow(GetParam()));
    game.advance(3.0); // The buttons have slid in.
    expectSharp(measure(
        game, {{"play button", "Play-Butt-1.png"}, {"more games button", "More-Games-1.png"}},
        dir_));
}

TEST_P(SharpPictures, TheRobotToChooseMatchesItsVectorSource) {
    GameFixture game(GetParam());
    game.runScene(game::RobotSelection::scene());
    game.advance(2.0);
    expectSharp(measure(game, {{"robot", "Char-select-1.png"}}, dir_));
}

TEST_P(SharpPictures, TheHammerMatchesItsVectorSource) {
    station_play::StationGame game(2, GetParam());
    game.open<game::HammerRobot>();
    game.tapTool(game::StationTool::Hammer);
    game.advance(1.0);
    expectSharp(measure(game, {{"tool", "Hammer.png"}}, dir_));
}

INSTANTIATE_TEST_SUITE_P(TabletAndTallPhone, SharpPictures,
                         testing::Values(Size{1536, 2048}, Size{1080, 2400}),
                         [](const testing::TestParamInfo<Size>& info) {
                             return param_names::window(info.param);
                         });

} // namespace
