#include "game/maker/nose_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/background_work.h"
#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "engine/services/files.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/host_messages.h"
#include "game/core/utils.h"
#include "game/maker/body_parts.h"
#include "game/maker/final_screen.h"
#include "game/menus/hello_world.h"
#include "tests/game/maker_play.h"
#include "tests/game/window_shapes.h"
#include "tests/support/param_names.h"

namespace {

using engine::Point;
using game::BodyPart;
using maker_play::designPart;
using maker_play::MakerGame;
using maker_play::partImage;

// The frame's pixels inside a window rectangle, row by row.
std::vector<std::uint32_t> pixelsIn(const engine::Image& frame, const engine::Rect& box) {
    std::vector<std::uint32_t> pixels;
    for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()); ++y) {
        for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.maxX()); ++x) {
            pixels.push_back(frame.pixel(x, frame.height() - 1 - y));
        }
    }
    return pixels;
}

const BodyPart kAllParts[] = {BodyPart::Nose,  BodyPart::Head,  BodyPart::Eyes,
                              BodyPart::Chest, BodyPart::Hands, BodyPart::Legs};

TEST(NoseScreen, OpensWithTheStoredRobotAndItsTimedMessages) {
    MakerGame game;
    game.runScene(game::NoseScreen::scene());
    std::vector<std::string> sent = namesOf(game.takeMessages());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), game::messages::kStartFlurry);

    for (BodyPart part : kAllParts) {
        engine::Sprite* sprite = game.part(part);
        ASSERT_NE(sprite, nullptr) << designPart(part).key;
        EXPECT_TRUE(game.isVisibleInTree(sprite));
    }
    // The ring only places the robot.
    ASSERT_NE(game.sprite("ring.png"), nullptr);
    EXPECT_EQ(game.sprite("ring.png")->getOpacity(), 0);
    EXPECT_FALSE(game.screen<game::NoseScreen>()->isTouchEnabled());

    game.advance(0.8);
    auto sent08 = game.takeMessages();
    ASSERT_EQ(namesOf(sent08), std::vector<std::string>{game::messages::kCallLeadBoltDirectDeal});
    EXPECT_FALSE(sent08[0].params.has_value());
    game.advance(9.2 - 1.0 / 60);
    EXPECT_TRUE(game.takeMessages().empty());
    game.tick();
    auto sent10 = game.takeMessages();
    ASSERT_EQ(namesOf(sent10), std::vector<std::string>{game::messages::kCallAdmob});
    EXPECT_FALSE(sent10[0].params.has_value());
}

TEST(NoseScreen, TheRobotStandsOnTheRingAsTheAssemblyTableSays) {
    MakerGame game;
    game.open(2);
    engine::Sprite* ring = game.sprite("ring.png");
    engine::Sprite* chest = game.part(BodyPart::Chest);
    ASSERT_TRUE(ring && chest);
    Point expected = maker_play::chestOnRing(ring, chest, 1.293f);
    EXPECT_NEAR(chest->getPositionX(), expected.x, 1e-3);
    EXPECT_NEAR(chest->getPositionY(), expected.y, 1e-3);
    EXPECT_EQ(chest->getLocalZOrder(), 2);
    for (BodyPart part : kAllParts) {
        const maker_play::DesignPart& info = designPart(part);
        SCOPED_TRACE(info.key);
        engine::Sprite* sprite = game.part(part);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getLocalZOrder(), info.z);
        // The contact marker sits in its part; the eyes have none. (The saw cuts the part's
        // own picture.)
        engine::Node* marker = game.marker(part);
        if (info.hasMarker) {
            ASSERT_NE(marker, nullptr);
            EXPECT_EQ(marker->getParent(), sprite);
            EXPECT_EQ(marker->getPosition(),
                      maker_play::placeIn(sprite->getContentSize(), info.marker));
            float scale =
                info.markerDoubleScale ? 2 * game.screen<game::NoseScreen>()->getScale() : 1;
            EXPECT_FLOAT_EQ(marker->getScaleX(), scale);
        } else {
            EXPECT_EQ(marker, nullptr);
        }
        if (part == BodyPart::Chest) continue;
        EXPECT_EQ(sprite->getParent(), game.part(info.parent));
        engine::Size parentSize = sprite->getParent()->getContentSize();
        EXPECT_EQ(sprite->getPosition(), maker_play::placeIn(parentSize, info.position));
    }
    engine::Sprite* dial = game.chestDial();
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->getParent(), chest);
    // Drawing order follows the order of assembly among equal z-orders.
    std::vector<engine::Node*> chestChildren = {
        game.part(BodyPart::Hands), game.part(BodyPart::Legs), game.marker(BodyPart::Chest), dial,
        game.part(BodyPart::Head)};
    EXPECT_EQ(chest->getChildren(), chestChildren);
    std::vector<engine::Node*> headChildren = {
        game.marker(BodyPart::Head), game.part(BodyPart::Nose), game.part(BodyPart::Eyes)};
    EXPECT_EQ(game.part(BodyPart::Head)->getChildren(), headChildren);
    EXPECT_FLOAT_EQ(dial->getPositionX(), chest->getContentSize().width * 0.49f);
    EXPECT_FLOAT_EQ(dial->getPositionY(), chest->getContentSize().height * 0.75f);
}

TEST(NoseScreen, TheDialButtonTurnsOutAndBackAndComesToRestUprightAtItsShownPoint) {
    MakerGame game;
    game.open();
    engine::MenuItemImage* button = game.item("Emty-Butt.png");
    ASSERT_NE(button, nullptr);
    // Half a turn out of view in 0.5 s, then, on the tick that reaches 0.5 s, half a turn back
    // in, starting from where the first turn ended.
    game.advance(0.5 - engine::Director::kTickSeconds);
    EXPECT_NEAR(button->getRotation(), 180.0f * 29 / 30, 1e-3);
    game.tick();
    EXPECT_NEAR(button->getRotation(), 180.0f + 180.0f / 30, 1e-3);
    game.advance(0.5 - engine::Director::kTickSeconds);
    EXPECT_FLOAT_EQ(button->getRotation(), 360.0f);
    EXPECT_EQ(button->getPosition(), game::Utils::makeMultiresolutionPoints({0.768f, 788.48f}));
    game.advance(1.0);
    EXPECT_FLOAT_EQ(button->getRotation(), 360.0f);
}

TEST(NoseScreen, SecondDialPressWithinHalfASecondOnlyPlaysTheDialSound) {
    MakerGame game;
    game.open();
    game.advance(1.0);
    game.tapDial();
    game.advance(0.2);
    game.tapDial();
    EXPECT_EQ(effectFilesOf(game.takeSounds()),
              (std::vector<std::string>{"ToolmenueUI.mp3", "playButton.mp3", "ToolmenueUI.mp3"}));
    game.advance(0.5);
    EXPECT_EQ(game.items("Head-1.png").size(), 1u);
    EXPECT_FLOAT_EQ(game.sprite("Emty-Butt2.png")->getRotation(), 0.0f);

    // Once the half second has passed, the press is accepted again.
    game.tapDial();
    EXPECT_EQ(effectFilesOf(game.takeSounds()),
              (std::vector<std::string>{"ToolmenueUI.mp3", "playButton.mp3"}));
}

TEST(NoseScreen, WithSoundOffTheDialAndThePartButtonsAreSilent) {
    MakerGame game({768, 1024}, false);
    game.open();
    game.advance(1.0);
    game.tapDial();
    game.advance(1.0);
    game.tapNode(game.items("Head-1.png").front());
    EXPECT_TRUE(effectFilesOf(game.takeSounds()).empty());
}

TEST(NoseScreen, EachAcceptedDialPressAddsSixButtonsAndPopupsDisableTheNewest) {
    MakerGame game;
    game.open();
    game.advance(1.0);
    for (int press = 1; press <= 3; ++press) {
        game.tapDial();
        game.advance(0.6);
        for (BodyPart part : kAllParts) {
            EXPECT_EQ(game.items(designPart(part).buttonNormal).size(), static_cast<size_t>(press));
        }
    }
    // Three half-turns back: the disc is open again.
    EXPECT_FLOAT_EQ(game.sprite("Emty-Butt2.png")->getRotation(), -360.0f);

    game.cutAndWaitForPopup(BodyPart::Head);
    ASSERT_NE(game.popup(), nullptr);
    auto sets = game.items("Head-1.png");
    ASSERT_EQ(sets.size(), 3u);
    auto* newest = dynamic_cast<engine::Menu*>(sets[2]->getParent());
    ASSERT_NE(newest, nullptr);
    EXPECT_FALSE(newest->isEnabled());
    EXPECT_TRUE(dynamic_cast<engine::Menu*>(sets[0]->getParent())->isEnabled());
    EXPECT_TRUE(dynamic_cast<engine::Menu*>(sets[1]->getParent())->isEnabled());

    game.tapNode(game.variantItem(BodyPart::Head, 2));
    EXPECT_TRUE(newest->isEnabled());
}

TEST(NoseScreen, ThePartButtonsLieOnTheDiscInTheDesignsOrderAndPlaces) {
    MakerGame game;
    game.open();
    game.openDial();
    engine::Sprite* disc = game.sprite("Emty-Butt2.png");
    ASSERT_NE(disc, nullptr);
    engine::Node* menu = nullptr;
    std::vector<engine::Node*> inOrder;
    for (BodyPart part : kAllParts) {
        const maker_play::DesignPart& info = designPart(part);
        SCOPED_TRACE(info.key);
        engine::MenuItemImage* button = game.partButton(part);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->getSelectedImage(), nullptr);
        EXPECT_EQ(button->getSelectedImage()->getTextureName(), info.buttonSelected);
        EXPECT_EQ(button->getPosition(),
                  maker_play::placeIn(disc->getContentSize(), info.buttonPosition));
        menu = button->getParent();
        inOrder.push_back(button);
    }
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getParent(), disc);
    EXPECT_EQ(menu->getLocalZOrder(), -1);
    EXPECT_EQ(menu->getChildren(), inOrder);
}

struct MachineRow {
    BodyPart part;
    float startY;
    float workY;
};

// The machine's rows on the design's window, by part.
const MachineRow kMachineRows[] = {
    {BodyPart::Nose, 821.248f, 821.248f}, {BodyPart::Head, 819.2f, 821.248f},
    {BodyPart::Eyes, 819.2f, 821.248f},   {BodyPart::Chest, 716.8f, 716.8f},
    {BodyPart::Hands, 696.32f, 696.32f},  {BodyPart::Legs, 532.48f, 532.48f}};

const MachineRow& machineRowOf(BodyPart part) {
    return *std::find_if(std::begin(kMachineRows), std::end(kMachineRows),
                         [part](const MachineRow& row) { return row.part == part; });
}

class MachineRows : public ::testing::TestWithParam<engine::Size> {};

TEST_P(MachineRows, EachMachineComesInFromTheRightIntoItsPartsRow) {
    for (const MachineRow& row : kMachineRows) {
        MakerGame game(GetParam());
        game.open();
        game.openDial();
        game.takeSounds();
        game.tapNode(game.partButton(row.part));
        engine::Sprite* machine = game.machine();
        ASSERT_NE(machine, nullptr);
        EXPECT_FLOAT_EQ(machine->getPositionX(), game::Utils::getWidth(921.6f));
        EXPECT_FLOAT_EQ(machine->getPositionY(), game::Utils::getHeight(row.startY));
        EXPECT_EQ(machine->getLocalZOrder(), 5);
        EXPECT_TRUE(game.screen<game::NoseScreen>()->isTouchEnabled());
        EXPECT_EQ(effectFilesOf(game.takeSounds()), std::vector<std::string>{"playButton.mp3"});

        game.advance(0.2);
        EXPECT_NEAR(machine->getPositionX(), game::Utils::getWidth(576), 1e-3);
        EXPECT_NEAR(machine->getPositionY(), game::Utils::getHeight(row.workY), 1e-3);
        game.advance(0.05);
        EXPECT_FLOAT_EQ(machine->getPositionX(), game::Utils::getWidth(629.76f));
        EXPECT_FLOAT_EQ(machine->getPositionY(), game::Utils::getHeight(row.workY));
        EXPECT_GT(game.blade()->getNumberOfRunningActions(), 0u);
    }
}

// The design's rows hold on the design's two shapes; elsewhere the machine comes in level with
// its part (below).
INSTANTIATE_TEST_SUITE_P(WindowSizes, MachineRows,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{1536, 2048}),
                         param_names::ByWindow());

class MachineRowsOnEveryShape : public ::testing::TestWithParam<engine::Size> {};

// Wherever the robot stands on the window, the machine comes in on a row where its saw, moving
// sideways, bites into the part it was sent for: the design's row where that bites, else level
// with the part's middle. It still travels the design's way across: every variant of every part
// is cut off, and the next variant chosen for the next cut.
TEST_P(MachineRowsOnEveryShape, EveryVariantOfEveryPartIsCutWithTheSawBitingIntoIt) {
    MakerGame game(GetParam());
    game.open();
    game.openDial();
    for (BodyPart part : kAllParts) {
        float designWorkY = machineRowOf(part).workY;
        for (int variant = 1; variant <= game::kVariantCount; ++variant) {
            SCOPED_TRACE(std::string(designPart(part).key) + " variant " + std::to_string(variant));
            game.bringMachine(part);
            ASSERT_NE(game.machine(), nullptr);
            EXPECT_FLOAT_EQ(game.machine()->getPositionX(), game::Utils::getWidth(629.76f));
            game::helping::WorkingEnd disc = game.disc();
            engine::Rect drawn = game::helping::drawnOnWindow(game.target(part));
            float bite = std::min(disc.centre.y + disc.radius, drawn.maxY()) -
                         std::max(disc.centre.y - disc.radius, drawn.minY());
            EXPECT_GE(bite,
                      std::min(2 * disc.radius, drawn.size.height) * game::NoseScreen::kRowBite -
                          1e-3f);
            bool designRow = std::fabs(game.machine()->getPositionY() -
                                       game::Utils::getHeight(designWorkY)) < 1e-3f;
            bool level = std::fabs(disc.centre.y - drawn.midY()) < 1e-2f;
            EXPECT_TRUE(designRow || level)
                << "the machine at y " << game.machine()->getPositionY();
            ASSERT_TRUE(game.cut(part));
            game.advance(1.65);
            ASSERT_NE(game.variantItem(part, variant % game::kVariantCount + 1), nullptr);
            game.tapNode(game.variantItem(part, variant % game::kVariantCount + 1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, MachineRowsOnEveryShape,
                         ::testing::ValuesIn(window_shapes::kPortraitSample),
                         param_names::ByWindow());
INSTANTIATE_TEST_SUITE_P(MoreWindowShapes, MachineRowsOnEveryShape,
                         ::testing::ValuesIn(window_shapes::kPortraitMore),
                         param_names::ByWindow());

TEST(NoseScreen, HeadAndEyesMachinesStartAt819AndSettleAt821OnTheDesignWindow) {
    for (BodyPart part : {BodyPart::Head, BodyPart::Eyes}) {
        MakerGame game;
        game.open();
        game.openDial();
        game.tapNode(game.partButton(part));
        EXPECT_FLOAT_EQ(game.machine()->getPositionY(), 819.2f);
        game.advance(0.25);
        EXPECT_FLOAT_EQ(game.machine()->getPositionY(), 821.248f);
    }
}

TEST(NoseScreen, MachineFollowsTheFingerSidewaysOnlyAndOnlyWhenTouchedOnIt) {
    MakerGame game;
    game.open();
    game.openDial();
    game.bringMachine(BodyPart::Legs);
    engine::Sprite* machine = game.machine();
    Point rest = machine->getPosition();

    // A finger moving outside the machine and its saw changes nothing (the saw turns at the
    // machine's lower left, so above it is outside both).
    engine::Rect box = game.worldBox(machine);
    Point outside(box.midX(), box.maxY() + 40);
    game.drag({outside, outside + Point(-30, 0)}, 0.2);
    EXPECT_EQ(machine->getPosition(), rest);

    // On the machine, a diagonal move only moves it sideways. (The saw comes in laid on the
    // legs, so that first move also cuts them.)
    game.touchBegan(rest);
    game.touchMoved(rest + Point(-20, 15));
    game.touchEnded(rest + Point(-20, 15));
    EXPECT_FLOAT_EQ(machine->getPositionX(), rest.x - 20);
    EXPECT_FLOAT_EQ(machine->getPositionY(), rest.y);

    // Children take the spinning saw: its drawn disc, outside the machine's box, drags too.
    MakerGame again;
    again.open();
    again.openDial();
    again.bringMachine(BodyPart::Legs);
    machine = again.machine();
    auto* blade = dynamic_cast<engine::Sprite*>(again.blade());
    auto disc = game::helping::workingEndOnWindow(blade);
    ASSERT_TRUE(disc.has_value());
    Point onSaw = disc->centre - Point(0.6f * disc->radius, 0);
    ASSERT_FALSE(again.worldBox(machine).containsPoint(onSaw));
    again.touchBegan(onSaw);
    again.touchMoved(onSaw + Point(-10, 0));
    again.touchEnded(onSaw + Point(-10, 0));
    EXPECT_FLOAT_EQ(machine->getPositionX(), onSaw.x - 10);
    EXPECT_FLOAT_EQ(machine->getPositionY(), rest.y);
}

TEST(NoseScreen, PartButtonWhileTheMachineIsBusyOnlySwitchesTouchesOn) {
    MakerGame game;
    game.open();
    game.openDial();
    game.bringMachine(BodyPart::Head);
    game.cut(BodyPart::Head);
    auto* screen = game.screen<game::NoseScreen>();
    ASSERT_FALSE(screen->isTouchEnabled());
    game.takeSounds();

    game.tapNode(game.partButton(BodyPart::Legs));
    EXPECT_TRUE(screen->isTouchEnabled());
    EXPECT_TRUE(effectFilesOf(game.takeSounds()).empty());
    EXPECT_EQ(game.sprites("Cutter-1.png").size(), 1u);

    // The head's popup still follows, not the legs'.
    game.advance(1.7);
    EXPECT_NE(game.variantItem(BodyPart::Head, 1), nullptr);
    EXPECT_EQ(game.variantItem(BodyPart::Legs, 1), nullptr);
}

TEST(NoseScreen, CuttingTheChestHidesOnlyTheChestImageAndItsDial) {
    MakerGame game;
    game.open();
    game.openDial();
    game.bringMachine(BodyPart::Chest);
    std::vector<Point> before;
    for (BodyPart part : kAllParts)
        before.push_back(game.part(part)->getPosition());
    game.cut(BodyPart::Chest);
    EXPECT_EQ(effectFilesOf(game.takeSounds()).back(), "Polish.mp3");
    game.advance(1.5);

    EXPECT_EQ(game.part(BodyPart::Chest)->getOpacity(), 0);
    EXPECT_FALSE(game.chestDial()->isVisible());
    for (size_t i = 0; i < std::size(kAllParts); ++i) {
        BodyPart part = kAllParts[i];
        EXPECT_EQ(game.part(part)->getPosition(), before[i]) << designPart(part).key;
        if (part == BodyPart::Chest) continue;
        EXPECT_EQ(game.part(part)->getOpacity(), 255);
        EXPECT_TRUE(game.isVisibleInTree(game.part(part)));
    }
}

TEST(NoseScreen, TheCutPartDropsAwayAndTheMachineLeaves) {
    MakerGame game;
    game.open();
    game.openDial();
    game.bringMachine(BodyPart::Legs);
    engine::Sprite* legs = game.part(BodyPart::Legs);
    Point rest = legs->getPosition();
    game.cut(BodyPart::Legs);
    EXPECT_FALSE(game.screen<game::NoseScreen>()->isTouchEnabled());
    Point cutAt = game.machine()->getPosition();

    // The blade stops 0.2 s after the contact; the machine waits until 1.2 s.
    game.advance(1.1);
    EXPECT_EQ(game.blade()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(game.machine()->getPosition(), cutAt);
    bool stopped = false;
    for (const auto& call : game.takeSounds())
        stopped = stopped || call.op == "stopAllEffects";
    EXPECT_TRUE(stopped);
    game.advance(0.4);
    EXPECT_FLOAT_EQ(legs->getPositionX(), rest.x);
    EXPECT_FLOAT_EQ(legs->getPositionY(), rest.y * 8);
    game.advance(0.75);
    EXPECT_NEAR(game.machine()->getPositionX(), cutAt.x * 10, 0.01);
    EXPECT_FLOAT_EQ(game.machine()->getPositionY(), cutAt.y);
}

TEST(NoseScreen, EachCutPartDropsToItsHeightTimesItsFactorIn1Point5Seconds) {
    for (BodyPart part : kAllParts) {
        if (part == BodyPart::Chest) continue;
        SCOPED_TRACE(designPart(part).key);
        MakerGame game;
        game.open();
        game.openDial();
        game.bringMachine(part);
        engine::Sprite* sprite = game.part(part);
        Point rest = sprite->getPosition();
        ASSERT_TRUE(game.cut(part));
        game.advance(1.5);
        EXPECT_FLOAT_EQ(sprite->getPositionX(), rest.x);
        EXPECT_FLOAT_EQ(sprite->getPositionY(), rest.y * designPart(part).dropFactor);
    }
}

class EveryVariant : public ::testing::TestWithParam<engine::Size> {};

TEST_P(EveryVariant, EveryPartIsCutPickedAndPutBackForEveryVariant) {
    MakerGame game(GetParam());
    game.open();
    game.openDial();
    for (BodyPart part : kAllParts) {
        const maker_play::DesignPart& info = designPart(part);
        for (int variant = 1; variant <= game::kVariantCount; ++variant) {
            SCOPED_TRACE(std::string(info.key) + " variant " + std::to_string(variant));
            engine::Sprite* sprite = game.part(part);
            ASSERT_NE(sprite, nullptr);
            int before = game.store().getInt(info.key);
            engine::Rect box = game.worldBox(sprite);
            std::vector<std::uint32_t> shownBefore = pixelsIn(game.frame(), box);
            game.cutAndWaitForPopup(part);
            ASSERT_NE(game.popup(), nullptr);
            EXPECT_TRUE(game.isVisibleInTree(game.popup()));
            for (int v = 1; v <= game::kVariantCount; ++v) {
                engine::MenuItemImage* item = game.variantItem(part, v);
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->getTag(), v);
                engine::Size popupSize = game.popup()->getContentSize();
                EXPECT_FLOAT_EQ(item->getPositionX(),
                                popupSize.width * info.popupPositions[v - 1].x);
                EXPECT_FLOAT_EQ(item->getPositionY(),
                                popupSize.height * info.popupPositions[v - 1].y);
            }

            game.takeSounds();
            game.tapNode(game.variantItem(part, variant));
            EXPECT_TRUE(game.takeSounds().empty());
            EXPECT_EQ(game.store().getInt(info.key), variant);
            EXPECT_EQ(sprite->getTextureName(), partImage(part, variant));
            EXPECT_EQ(sprite->getOpacity(), 255);
            EXPECT_TRUE(game.isVisibleInTree(sprite));
            EXPECT_FALSE(game.isVisibleInTree(game.popup()));
            // On screen: another variant changes the part's pixels, the same one gives them back
            // (the chest moves a little on its first return, so only its changes are compared).
            std::vector<std::uint32_t> shownAfter = pixelsIn(game.frame(), box);
            if (variant != before) {
                EXPECT_NE(shownAfter, shownBefore);
            } else if (part != BodyPart::Chest) {
                EXPECT_EQ(shownAfter, shownBefore);
            }
            if (part == BodyPart::Chest) {
                Point expected = maker_play::chestOnRing(game.sprite("ring.png"), sprite, 1.292f);
                EXPECT_NEAR(sprite->getPositionX(), expected.x, 1e-3);
                EXPECT_NEAR(sprite->getPositionY(), expected.y, 1e-3);
            } else {
                Point expected =
                    maker_play::placeIn(sprite->getParent()->getContentSize(), info.position);
                EXPECT_EQ(sprite->getPosition(), expected);
            }
        }
    }
    // The robot now shows variant 4 of every part, on screen.
    for (BodyPart part : kAllParts) {
        EXPECT_NE(game.sprite(partImage(part, 4)), nullptr);
    }
}

// Every window shape the game is played on, the tallest phones included: the cutting rows grow
// with the window's height and the robot with the mean scale, and every part must stay cuttable.
INSTANTIATE_TEST_SUITE_P(WindowSizes, EveryVariant,
                         ::testing::Values(engine::Size{768, 1024}, engine::Size{720, 1280},
                                           engine::Size{640, 1136}, engine::Size{1536, 2048},
                                           engine::Size{1080, 1920}),
                         param_names::ByWindow());

// Sweeps the part's machine leftwards across its whole row, the finger staying on it; true when
// the blade met the part (the screen switches touches off on the contact).
bool sweepMachine(MakerGame& game, BodyPart part) {
    game.bringMachine(part);
    auto* screen = game.screen<game::NoseScreen>();
    if (!screen || !game.machine()) return false;
    // The finger takes the machine near its left end: a part with no picture is cut at its
    // point, which can bring the machine up under the settings button on the right.
    Point at =
        game.machine()->getPosition() - Point(0.4f * game.machine()->boundingBox().size.width, 0);
    game.touchBegan(at);
    bool contact = false;
    while (!contact && at.x > 0) {
        at.x -= 6;
        game.touchMoved(at);
        contact = !screen->isTouchEnabled();
        if (!contact) game.tick();
    }
    game.touchEnded(at);
    return contact;
}

// Where every node of the robot sits: each part's and contact marker's place in its parent, and
// the chest dial's.
struct RobotLayout {
    std::vector<Point> places;
    std::vector<engine::Size> sizes;
    bool operator==(const RobotLayout&) const = default;
    friend void PrintTo(const RobotLayout& layout, std::ostream* out) {
        for (std::size_t i = 0; i < layout.places.size(); ++i) {
            *out << "\n  (" << layout.places[i].x << ", " << layout.places[i].y << ")";
            if (i < layout.sizes.size())
                *out << " " << layout.sizes[i].width << "x" << layout.sizes[i].height;
        }
    }
};

RobotLayout layoutOf(MakerGame& game) {
    RobotLayout layout;
    for (BodyPart part : kAllParts) {
        for (engine::Node* node :
             {static_cast<engine::Node*>(game.part(part)), game.marker(part)}) {
            layout.places.push_back(node ? node->getPosition() : Point{-1, -1});
            layout.sizes.push_back(node ? node->getContentSize() : engine::Size{-1, -1});
        }
    }
    layout.places.push_back(game.chestDial()->getPosition());
    return layout;
}

// Cuts every part in turn and gives it variant 2; true when every cut met its part.
bool cutAndReplaceEveryPart(MakerGame& game) {
    game.openDial();
    for (BodyPart part : kAllParts) {
        SCOPED_TRACE(designPart(part).key);
        if (!sweepMachine(game, part)) return false;
        game.advance(1.65);
        engine::MenuItemImage* choice = game.variantItem(part, 2);
        if (!choice) return false;
        game.tapNode(choice);
        EXPECT_NE(game.sprite(partImage(part, 2)), nullptr);
    }
    return true;
}

class MissingPartPicture : public ::testing::TestWithParam<BodyPart> {};

// A variant with no picture stands for art that failed to ship. An empty sprite stands in for the
// part, so the robot keeps its shape and the part can still be cut and given a picture; nothing
// may be used after the tick that built it has let it go (the sanitizer build checks that).
TEST_P(MissingPartPicture, AStandInTakesItsPlaceAndTheMakerIsPlayedToTheEnd) {
    const BodyPart missing = GetParam();
    const maker_play::DesignPart& info = designPart(missing);
    const std::string missingImage = partImage(missing, 99);

    // The same play with every picture there, for the robot it must end with.
    RobotLayout expected;
    {
        MakerGame reference;
        reference.open(1);
        ASSERT_TRUE(cutAndReplaceEveryPart(reference));
        expected = layoutOf(reference);
    }

    MakerGame game;
    for (BodyPart part : kAllParts) {
        game.store().setInt(designPart(part).key, part == missing ? 99 : 1);
    }
    game.runScene(game::NoseScreen::scene());
    EXPECT_TRUE(game.log().contains("Picture \"" + missingImage +
                                    "\" is missing; an empty sprite stands in"));
    // The stand-in hangs where the part would: the chest holds the hands, the others are the one
    // untextured child of their parent.
    engine::Sprite* standIn = nullptr;
    if (missing == BodyPart::Chest) {
        standIn = dynamic_cast<engine::Sprite*>(game.part(BodyPart::Hands)->getParent());
    } else {
        for (engine::Node* child : game.part(info.parent)->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && sprite->getTextureName().empty()) standIn = sprite;
        }
    }
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->getTexture(), nullptr);
    EXPECT_EQ(standIn->getLocalZOrder(), info.z);
    EXPECT_TRUE(game.isVisibleInTree(standIn));

    ASSERT_TRUE(cutAndReplaceEveryPart(game));
    // The stand-in now shows the chosen picture, and what hangs from it has found its place.
    EXPECT_EQ(standIn->getTextureName(), partImage(missing, 2));
    EXPECT_EQ(layoutOf(game), expected);

    game.tapNext();
    game.advance(2.0);
    ASSERT_NE(game.screen<game::FinalScreen>(), nullptr);
    for (BodyPart part : kAllParts) {
        EXPECT_NE(game.sprite(partImage(part, 2)), nullptr);
    }
    game.advance(1.0);
}

INSTANTIATE_TEST_SUITE_P(EachPart, MissingPartPicture, ::testing::ValuesIn(kAllParts),
                         [](const ::testing::TestParamInfo<BodyPart>& info) {
                             return param_names::fromText(designPart(info.param).key);
                         });

// Hides one shipped picture, in every picture set, while it lives: the search path becomes a
// folder of links to every other built file.
class HiddenPicture {
  public:
    explicit HiddenPicture(const std::string& name)
        : saved_(engine::FileUtils::shared().searchPaths()) {
        char pattern[] = "/tmp/boltwick-hidden-XXXXXX";
        dir_ = mkdtemp(pattern);
        namespace fs = std::filesystem;
        fs::path assets = saved_.front();
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(assets)) {
            fs::path inside = dir_ / fs::relative(entry.path(), assets);
            if (entry.is_directory()) {
                fs::create_directories(inside);
            } else if (entry.path().filename() != name) {
                fs::create_symlink(entry.path(), inside);
            }
        }
        engine::FileUtils::shared().setSearchPaths({dir_.string() + "/"});
        engine::TextureCache::shared().removeAll();
    }
    ~HiddenPicture() {
        engine::FileUtils::shared().setSearchPaths(saved_);
        engine::TextureCache::shared().removeAll();
        std::filesystem::remove_all(dir_);
    }
    HiddenPicture(const HiddenPicture&) = delete;
    HiddenPicture& operator=(const HiddenPicture&) = delete;

  private:
    std::vector<std::string> saved_;
    std::filesystem::path dir_;
};

// Without the saw's picture (art that failed to ship) the machine's body cuts instead, so it
// must come in on a row where its body meets the part: on a tall phone the robot stands below
// the design's rows.
TEST(NoseScreen, WithoutTheSawsPictureTheMachineStillCutsEveryPartOnEveryShape) {
    HiddenPicture hidden("Cutter-2.png");
    for (engine::Size window : {engine::Size{768, 1024}, engine::Size{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(window.height)) + " high");
        MakerGame game(window);
        game.open();
        game.openDial();
        auto* screen = game.screen<game::NoseScreen>();
        for (BodyPart part : kAllParts) {
            SCOPED_TRACE(designPart(part).key);
            game.bringMachine(part);
            ASSERT_TRUE(game.log().contains(
                "Picture \"Cutter-2.png\" is missing; an empty sprite stands in"));
            // The finger holds the machine and sweeps it all the way across the window.
            engine::Sprite* machine = game.machine();
            Point at = machine->getPosition() - Point(0, machine->boundingBox().size.height / 4);
            game.touchBegan(at);
            bool cut = false;
            for (float step = window.width / 100; at.x > 0 && !cut; at.x -= step) {
                game.touchMoved(at);
                cut = !screen->isTouchEnabled();
                if (!cut) game.tick();
            }
            game.touchEnded(at);
            ASSERT_TRUE(cut) << "the machine at y " << machine->getPositionY();
            game.advance(1.65);
            ASSERT_NE(game.variantItem(part, 2), nullptr);
            game.tapNode(game.variantItem(part, 2));
        }
    }
}

TEST(NoseScreen, TheChestIsPutBackALittleLowerThanItWasBuilt) {
    MakerGame game;
    game.open();
    engine::Sprite* chest = game.part(BodyPart::Chest);
    float builtY = chest->getPositionY();
    game.openDial();
    game.cutAndWaitForPopup(BodyPart::Chest);
    game.tapNode(game.variantItem(BodyPart::Chest, 1));
    EXPECT_NEAR(builtY - chest->getPositionY(), 0.001f * chest->boundingBox().size.height, 1e-3);
}

TEST(NoseScreen, TheChestDialIsVisibleAgainWhenTheChestPopupOpens) {
    MakerGame game;
    game.open();
    game.openDial();
    game.bringMachine(BodyPart::Chest);
    game.cut(BodyPart::Chest);
    game.advance(1.55);
    EXPECT_FALSE(game.chestDial()->isVisible());
    EXPECT_EQ(game.popup(), nullptr);
    game.advance(0.1);
    ASSERT_NE(game.popup(), nullptr);
    EXPECT_TRUE(game.chestDial()->isVisible());
    EXPECT_EQ(game.part(BodyPart::Chest)->getOpacity(), 0);
}

TEST(NoseScreen, NothingButAVariantReactsWhileAPopupIsOpen) {
    MakerGame game;
    game.open();
    game.openDial();
    game.cutAndWaitForPopup(BodyPart::Nose);
    ASSERT_NE(game.popup(), nullptr);
    game.takeSounds();
    game.takeMessages();

    game.tapDial();
    game.tapNext();
    game.tapNode(game.partButton(BodyPart::Legs));
    game.advance(2.0);
    EXPECT_TRUE(effectFilesOf(game.takeSounds()).empty());
    EXPECT_TRUE(game.takeMessages().empty());
    EXPECT_NE(game.screen<game::NoseScreen>(), nullptr);
    EXPECT_EQ(game.sprites("Cutter-1.png").size(), 1u);
    EXPECT_EQ(game.items("Nose-2.png").size(), 1u);

    game.tapNode(game.variantItem(BodyPart::Nose, 3));
    EXPECT_EQ(game.store().getInt(game::keys::kNose), 3);
    // Idle again: a part button brings a new machine.
    game.tapNode(game.partButton(BodyPart::Legs));
    EXPECT_EQ(game.sprites("Cutter-1.png").size(), 2u);
}

TEST(NoseScreen, NextDuringACutCancelsThePendingStepsAndFadesToTheFinalScreen) {
    MakerGame game;
    auto* screen = game.open();
    game.openDial();
    game.bringMachine(BodyPart::Head);
    game.cut(BodyPart::Head);
    ASSERT_TRUE(screen->isScheduled("machineStopActions"));
    game.takeSounds();
    game.takeMessages();
    game.tapNext();
    EXPECT_FALSE(screen->isScheduled("machineStopActions"));
    EXPECT_FALSE(screen->isScheduled("inmobiDelay"));
    EXPECT_EQ(effectFilesOf(game.takeSounds()), std::vector<std::string>{"playButton.mp3"});
    // The final screen, built at once, opens its own session after these.
    auto sent = game.takeMessages();
    ASSERT_EQ(namesOf(sent),
              (std::vector<std::string>{game::messages::kFinishFlurry, game::messages::kHideAdmob,
                                        game::messages::kStartFlurry}));
    EXPECT_EQ(sent[2].params->at(game::messages::kScreenName), game::screens::kFinalScreen);
    EXPECT_EQ(sent[0].params->at(game::messages::kScreenName), game::screens::kNoseScreen);
    EXPECT_FALSE(sent[1].params.has_value());

    game.advance(1.5 + 1.0 / 60);
    EXPECT_NE(game.screen<game::FinalScreen>(), nullptr);
    EXPECT_FALSE(engine::Director::shared().isInTransition());
    game.advance(10);
    for (const auto& m : game.takeMessages()) {
        EXPECT_NE(m.name, game::messages::kCallAdmob);
        EXPECT_NE(m.name, game::messages::kCallLeadBoltDirectDeal);
    }
    EXPECT_EQ(engine::Director::shared().strayCallbackCount(), 0u);
}

TEST(NoseScreen, BackKeyLeavesForTheMainMenuWithoutASound) {
    // Sound off, so that only sounds played whatever the setting could show up.
    MakerGame game({768, 1024}, false);
    game.open();
    game.openDial();
    game.takeSounds();
    game.takeMessages();
    game.backKey();
    // The main menu opens its own session right after these.
    auto sent = game.takeMessages();
    ASSERT_GE(sent.size(), 3u);
    sent.resize(3);
    ASSERT_EQ(namesOf(sent),
              (std::vector<std::string>{game::messages::kFinishFlurry, game::messages::kHideAdmob,
                                        game::messages::kCallLeadBoltDialog}));
    EXPECT_EQ(sent[0].params->at(game::messages::kScreenName), game::screens::kNoseScreen);
    EXPECT_TRUE(effectFilesOf(game.takeSounds()).empty());
    game.advance(1.0 + 1.0 / 60);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
}

} // namespace

namespace {

// Which of a part's variants and popup pictures are in the cache once the worker is done.
std::vector<std::string> variantsCached(BodyPart part) {
    engine::BackgroundWork::shared().waitForAll();
    std::vector<std::string> cached = engine::TextureCache::shared().fileNames();
    std::vector<std::string> found;
    for (int variant = 1; variant <= game::kVariantCount; ++variant)
        for (const std::string& name :
             {partImage(part, variant), std::string(designPart(part).popupPictures[variant - 1])})
            if (std::find(cached.begin(), cached.end(), name) != cached.end())
                found.push_back(name);
    return found;
}

} // namespace

// A part's variants and its popup's pictures are decoded ahead when its button brings the
// machine, not when the maker opens; choosing another part lets go of those not chosen, and the
// popup is built without decoding on the main thread.
TEST(NoseScreen, APartsVariantsAreDecodedAheadWhenItsMachineComesAndLetGoForTheNextPart) {
    MakerGame game;
    game.open(1);
    game.openDial();
    auto& cache = engine::TextureCache::shared();
    auto popupCached = [&] {
        std::vector<std::string> cached = cache.fileNames();
        return std::find(cached.begin(), cached.end(), "Popup.png") != cached.end();
    };
    EXPECT_EQ(variantsCached(BodyPart::Hands),
              std::vector<std::string>{partImage(BodyPart::Hands, 1)});
    EXPECT_FALSE(popupCached());

    cache.takeDecodedOnDemand();
    game.cutAndWaitForPopup(BodyPart::Hands);
    ASSERT_NE(game.popup(), nullptr);
    EXPECT_EQ(variantsCached(BodyPart::Hands).size(), 2u * game::kVariantCount);
    EXPECT_EQ(cache.takeDecodedOnDemand(), std::vector<std::string>{});
    game.tapNode(game.variantItem(BodyPart::Hands, 3));
    game.advance(0.1);

    game.bringMachine(BodyPart::Legs);
    EXPECT_EQ(variantsCached(BodyPart::Legs).size(), 2u * game::kVariantCount);
    // The chosen hands stay; the three not chosen go.
    std::vector<std::string> hands = variantsCached(BodyPart::Hands);
    EXPECT_NE(std::find(hands.begin(), hands.end(), partImage(BodyPart::Hands, 3)), hands.end());
    for (int variant : {1, 2, 4})
        EXPECT_EQ(std::find(hands.begin(), hands.end(), partImage(BodyPart::Hands, variant)),
                  hands.end())
            << variant;
}
