// What the player sees of the four stations mid-play, read from real frames. When
// BOLTWICK_SHOT_DIR names a directory, each frame is also written there as a PNG to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/image.h"
#include "game/workshop/cell_robot.h"
#include "game/workshop/cleaner_robot.h"
#include "game/workshop/hammer_robot.h"
#include "game/workshop/oil_robot.h"
#include "tests/game/station_play.h"

namespace {

using engine::Image;
using engine::Node;
using engine::Point;
using engine::Rect;
using station_play::StationGame;
using station_play::workingEndOf;

// Pixels inside the window rectangle, and outside `except`, that differ between the two frames.
int changedPixels(const Image& before, const Image& after, const Rect& box,
                  const Rect& except = {}) {
    // Box edges are cut down to whole pixels: a box from x 10.6 to 20.4 covers columns 10 to 19.
    int changed = 0;
    int height = before.height();
    for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()); ++y) {
        for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.maxX()); ++x) {
            // The pixel's middle is tested, so the default empty rectangle excludes nothing, not
            // even pixel (0, 0).
            if (except.containsPoint({x + 0.5f, y + 0.5f})) continue;
            // Window y grows upward while image rows count down from the top: in a frame 1024
            // high, y 0 is row 1023.
            int row = height - 1 - y;
            if (before.pixel(x, row) != after.pixel(x, row)) ++changed;
        }
    }
    return changed;
}

// Writes nothing unless the variable is set. The window size in the name keeps the parameter cases
// from overwriting each other, as in "cell_robot_768x1024.png".
void keep(const StationGame& game, const std::string& name) {
    const char* dir = std::getenv("BOLTWICK_SHOT_DIR");
    if (!dir) return;
    engine::Size window = game.windowSize();
    std::string size = std::to_string(static_cast<int>(window.width)) + "x" +
                       std::to_string(static_cast<int>(window.height));
    EXPECT_TRUE(game.saveFrame(std::string(dir) + "/" + name + "_" + size + ".png"));
}

class StationScreens : public testing::TestWithParam<engine::Size> {};

TEST_P(StationScreens, BatteryCellShowsOnTheTrayWhenTaken) {
    StationGame game(2, GetParam());
    game.open<game::CellRobot>();
    // The dial button swings out of view and is back about 2.5 s after opening, so the tap has to
    // wait for it.
    game.advance(2.6);
    game.tapDialButton();
    // Lets the disc's half-second swing end, so that its motion is not counted as a change between
    // the two frames.
    game.advance(0.6);
    Image before = game.frame();
    game.tapTool(game::StationTool::Battery);
    game.tick();
    Node* cell = game.node("Cell.png");
    Image after = game.frame();
    EXPECT_GT(changedPixels(before, after, game.worldBox(cell)), 0);
    keep(game, "cell_robot");
}

TEST_P(StationScreens, SecondStrikeWipesTheDentOffThePicture) {
    StationGame game(2, GetParam());
    game.open<game::HammerRobot>();
    game.tapTool(game::StationTool::Hammer);
    Node* hammer = game.node("Hammer.png");
    Node* dent = game.node("dent2.png");
    // Taken before the strikes, because a finished dent is moved to a negative x and its box would
    // go with it.
    Rect dentBox = game.worldBox(dent);
    Image before = game.frame();
    Point on = StationGame::aim(hammer, workingEndOf(hammer), dent);
    // Taking the hammer at its centre leaves no offset between finger and tool, which is what
    // aim() assumes by default.
    game.touchBegan(game.worldCenter(hammer));
    game.touchMoved(on);
    game.advance(0.55);
    // Half a pixel is enough to send another move while the hammer still lies on the dent; this is
    // the second strike.
    game.touchMoved(on + Point(0.5f, 0));
    game.advance(0.1);
    keep(game, "hammer_robot");
    // The hammer must be clear of the dent's box, or its own picture would count as the change.
    game.touchMoved({10, 10});
    game.advance(0.3);
    ASSERT_LT(dent->getPositionX(), 0);
    EXPECT_GT(changedPixels(before, game.frame(), dentBox), 0);
}

TEST_P(StationScreens, RubbedStainFadesFromThePicture) {
    StationGame game(2, GetParam());
    game.open<game::CleanerRobot>();
    game.tapTool(game::StationTool::Cleaner);
    Node* cleaner = game.node("Cleaning-tool-1.png");
    Node* stain = game.node("blackDirt5.png");
    Rect stainBox = game.worldBox(stain);
    Image before = game.frame();
    Point below(0, 0); // taken at its centre, the cleaner stays under the finger
    Point on = StationGame::aim(cleaner, workingEndOf(cleaner), stain, below);
    game.touchBegan(game.worldCenter(cleaner));
    for (int i = 0; i < 8; ++i) {
        // Swaps between half a pixel left and right of the aim, so that each move really changes
        // the finger's position.
        game.touchMoved(on + Point(i % 2 ? 0.5f : -0.5f, 0));
        game.tick();
    }
    keep(game, "cleaner_robot");
    // Move the cleaner away so that only the stain can have changed there.
    game.touchMoved({game.windowSize().width - 5, 5});
    game.tick();
    EXPECT_LT(stain->getOpacity(), 255);
    EXPECT_GT(changedPixels(before, game.frame(), stainBox), 0);
}

TEST_P(StationScreens, ChestDialShowsFullWhileTheOilPours) {
    StationGame game(2, GetParam());
    game.open<game::OilRobot>();
    game.tapTool(game::StationTool::Oil);
    game.tick();
    Node* can = game.node("OilClose.png");
    Node* dial = game.node("Dial-1.png");
    Rect dialBox = game.worldBox(dial);
    Image before = game.frame();
    game.slide(game.worldCenter(can), StationGame::aim(can, workingEndOf(can), dial));
    game.advance(1.0);
    keep(game, "oil_robot");
    // The can now lies over the dial and would differ from the first frame by itself, so its
    // present box is left out.
    EXPECT_GT(changedPixels(before, game.frame(), dialBox, game.worldBox(can)), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, StationScreens,
                         testing::Values(engine::Size{768, 1024}, engine::Size{720, 1280},
                                         engine::Size{1536, 2048}),
                         param_names::ByWindow());

} // namespace
