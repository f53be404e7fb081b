#include "game/maker/final_screen.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "engine/base/background_work.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/render/image.h"
#include "engine/scene/render_texture.h"
#include "engine/services/files.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/core/rewards.h"
#include "game/menus/hello_world.h"
#include "game/menus/robot_selection.h"
#include "tests/game/maker_play.h"
#include "tests/support/pixels.h"
#include "tests/support/small_disk.h"

namespace {

using engine::Point;
using game::BodyPart;
namespace msg = game::messages;

class FinalGame : public maker_play::MakerGame {
  public:
    explicit FinalGame(bool sound = true, engine::Size window = {768, 1024})
        : MakerGame(window, sound) {}

    // Opens the final screen at once with these six choices (head, nose, eyes, chest, hands,
    // legs).
    game::FinalScreen* openWith(const std::array<int, 6>& variants) {
        for (size_t i = 0; i < 6; ++i)
            store().setInt(game::keys::kBodyParts[i], variants[i]);
        runScene(game::FinalScreen::scene());
        takeMessages();
        takeSounds();
        return screen<game::FinalScreen>();
    }

    // A tap on save or share and the tick after it, which brings the written picture's answer.
    void tapSave() {
        tapNode(item("camra.png"));
        tick();
    }
    void tapShare() {
        tapNode(item("facebook.png"));
        tick();
    }
    void tapNextRobot() { tapNode(item("Next-Robot-button-1.png")); }

    std::vector<std::string> files() const { return files(dataDir()); }
    static std::vector<std::string> files(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            if (name.ends_with(".png")) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A pixel of a picture at a window point (y up).
std::uint32_t pixelAt(const engine::Image& image, Point p) {
    return image.pixel(static_cast<int>(p.x), image.height() - 1 - static_cast<int>(p.y));
}

TEST(FinalScreen, ShowsTheBuiltRobotOnItsVisibleRing) {
    FinalGame game;
    game.openWith({3, 1, 2, 4, 2, 3});
    const std::pair<BodyPart, int> expected[] = {{BodyPart::Head, 3},  {BodyPart::Nose, 1},
                                                 {BodyPart::Eyes, 2},  {BodyPart::Chest, 4},
                                                 {BodyPart::Hands, 2}, {BodyPart::Legs, 3}};
    for (auto [part, variant] : expected) {
        engine::Sprite* sprite = game.sprite(maker_play::partImage(part, variant));
        ASSERT_NE(sprite, nullptr) << maker_play::partImage(part, variant);
        EXPECT_TRUE(game.isVisibleInTree(sprite));
        if (part != BodyPart::Chest) {
            EXPECT_EQ(sprite->getPosition(),
                      maker_play::placeIn(sprite->getParent()->getContentSize(),
                                          maker_play::designPart(part).position));
        }
    }
    engine::Sprite* ring = game.sprite("ring.png");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getOpacity(), 255);
    EXPECT_FLOAT_EQ(ring->getPositionX(), 384 * 768.0f / 728);
    engine::Sprite* chest = game.sprite(maker_play::partImage(BodyPart::Chest, 4));
    Point expectedChest = maker_play::chestOnRing(ring, chest, 1.293f);
    EXPECT_NEAR(chest->getPositionX(), expectedChest.x, 1e-3);
    EXPECT_NEAR(chest->getPositionY(), expectedChest.y, 1e-3);
    // No contact markers here; the chest dial lies over the head.
    EXPECT_TRUE(game.sprites("collide.png").empty());
    ASSERT_NE(game.chestDial(), nullptr);
    EXPECT_EQ(game.chestDial()->getParent(), chest);
    EXPECT_EQ(game.chestDial()->getLocalZOrder(), 4);
}

TEST(FinalScreen, OpensWithItsSessionAndOffersTheDialogAfterOnePointEightSeconds) {
    FinalGame game;
    game.runScene(game::FinalScreen::scene());
    auto opened = game.takeMessages();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().name, msg::kStartFlurry);
    EXPECT_EQ(opened.back().params->at(msg::kScreenName), game::screens::kFinalScreen);
    game.advance(1.8 - 1.0 / 60);
    EXPECT_TRUE(game.takeMessages().empty());
    game.tick();
    auto sent = game.takeMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, msg::kCallLeadBoltDialog);
    EXPECT_FALSE(sent[0].params.has_value());
}

TEST(FinalScreen, FirstSaveWritesAPictureOfTheRobotWithoutTheButtons) {
    FinalGame game;
    game.openWith({2, 2, 2, 2, 2, 2});
    game.advance(0.5);
    engine::Image live = game.frame();
    game.tapSave();

    EXPECT_EQ(game.store().getInt(game::keys::kScreenShotNumber), 1);
    auto sent = game.takeMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, msg::kSaveInPhotoGallery);
    EXPECT_EQ(*sent[0].params, (game::HostParams{{msg::kWidth, "768"},
                                                 {msg::kHeight, "1024"},
                                                 {msg::kFileName, "screen_shot_0.png"}}));
    EXPECT_EQ(game.files(), std::vector<std::string>{"screen_shot_0.png"});

    engine::Image saved = engine::Image::loadFile(game.dataDir() + "screen_shot_0.png");
    ASSERT_EQ(saved.width(), 768);
    ASSERT_EQ(saved.height(), 1024);
    // The buttons show on screen but not in the picture.
    for (const char* button : {"camra.png", "facebook.png", "Next-Robot-button-1.png"}) {
        Point centre = game.worldCenter(game.item(button));
        EXPECT_NE(pixelAt(saved, centre), pixelAt(live, centre)) << button;
        EXPECT_TRUE(game.isVisibleInTree(game.item(button))) << button;
    }
    // The robot and the settings button are in it, as on screen.
    for (const std::string& image :
         {maker_play::partImage(BodyPart::Chest, 2), maker_play::partImage(BodyPart::Head, 2),
          std::string("Setting-button-1.png")}) {
        engine::Node* node = game.findOne(image);
        ASSERT_NE(node, nullptr) << image;
        Point centre = game.worldCenter(node);
        EXPECT_EQ(pixelAt(saved, centre), pixelAt(live, centre)) << image;
        EXPECT_EQ(engine::alphaOf(pixelAt(saved, centre)), 255) << image;
    }
}

TEST(FinalScreen, TwoSavesGiveTwoFilesAndTheCounterSurvivesARestart) {
    FinalGame game;
    game.openWith({1, 1, 1, 1, 1, 1});
    game.tapSave();
    game.tapSave();
    EXPECT_EQ(game.files(), (std::vector<std::string>{"screen_shot_0.png", "screen_shot_1.png"}));
    auto saves = game.messagesNamed(msg::kSaveInPhotoGallery);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[1].params->at(msg::kFileName), "screen_shot_1.png");
    EXPECT_EQ(game.store().getInt(game::keys::kScreenShotNumber), 2);

    game.relaunch();
    game.runScene(game::FinalScreen::scene());
    game.tapSave();
    EXPECT_EQ(game.messagesNamed(msg::kSaveInPhotoGallery).back().params->at(msg::kFileName),
              "screen_shot_2.png");
}

TEST(FinalScreen, TwoSharesOverwriteOnePicture) {
    FinalGame game;
    game.openWith({1, 1, 1, 1, 1, 1});
    game.tapShare();
    auto first = std::filesystem::last_write_time(game.dataDir() + "picture.png");
    game.tapShare();
    EXPECT_EQ(game.files(), std::vector<std::string>{"picture.png"});
    EXPECT_GE(std::filesystem::last_write_time(game.dataDir() + "picture.png"), first);
    auto shares = game.takeMessages();
    ASSERT_EQ(shares.size(), 2u);
    for (const auto& share : shares) {
        EXPECT_EQ(share.name, msg::kCallFaceBookFromGameScreen);
        EXPECT_EQ(*share.params, (game::HostParams{{msg::kWidth, "768"}, {msg::kHeight, "1024"}}));
    }
    EXPECT_FALSE(game.wroteKey(game::keys::kScreenShotNumber));
    engine::Image saved = engine::Image::loadFile(game.dataDir() + "picture.png");
    EXPECT_EQ(saved.width(), 768);
    EXPECT_EQ(saved.height(), 1024);
}

TEST(FinalScreen, PictureSizeAndParametersFollowTheWindow) {
    GameFixture game({720, 1280});
    game.runScene(game::FinalScreen::scene());
    game.takeMessages();
    for (engine::Node* node : game.find("camra.png")) {
        if (dynamic_cast<engine::MenuItemImage*>(node)) {
            game.tapNode(node);
            break;
        }
    }
    game.tick();
    auto saves = game.messagesNamed(msg::kSaveInPhotoGallery);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].params->at(msg::kWidth), "720");
    EXPECT_EQ(saves[0].params->at(msg::kHeight), "1280");
    engine::Image saved = engine::Image::loadFile(game.dataDir() + "screen_shot_0.png");
    EXPECT_EQ(saved.width(), 720);
    EXPECT_EQ(saved.height(), 1280);
}

TEST(FinalScreen, ButtonsPlayTheirSoundOnlyWithSoundOnAndTheBackKeyNone) {
    for (bool sound : {false, true}) {
        FinalGame muted(sound);
        muted.openWith({1, 1, 1, 1, 1, 1});
        muted.tapSave();
        muted.tapShare();
        muted.tapNextRobot();
        // Robot selection is built at once and plays its own screen change.
        std::vector<std::string> expected;
        if (sound)
            expected = {"playButton.mp3", "playButton.mp3", "playButton.mp3", "screenChange.mp3"};
        EXPECT_EQ(effectFilesOf(muted.takeSounds()), expected) << "sound " << sound;
    }
    FinalGame game(true);
    game.openWith({1, 1, 1, 1, 1, 1});
    game.takeMessages();
    game.backKey();
    for (const std::string& file : effectFilesOf(game.takeSounds()))
        EXPECT_NE(file, "playButton.mp3");
    // The main menu opens its own session right after these.
    auto sent = game.takeMessages();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].name, msg::kFinishFlurry);
    EXPECT_EQ(sent[0].params->at(msg::kScreenName), game::screens::kFinalScreen);
    EXPECT_EQ(sent[1].name, msg::kHideAdmob);
    EXPECT_EQ(sent[2].name, msg::kCallLeadBoltDialog);
    game.advance(1.0);
    EXPECT_NE(game.screen<game::HelloWorld>(), nullptr);
}

TEST(FinalScreen, NextRobotSlidesToRobotSelection) {
    FinalGame game(true);
    game.openWith({1, 1, 1, 1, 1, 1});
    game.tapNextRobot();
    EXPECT_EQ(effectFilesOf(game.takeSounds()),
              (std::vector<std::string>{"playButton.mp3", "screenChange.mp3"}));
    auto sent = game.takeMessages();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].name, msg::kFinishFlurry);
    EXPECT_EQ(sent[0].params->at(msg::kScreenName), game::screens::kFinalScreen);
    // Robot selection opens its own session next; nothing comes in between.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[1].name, msg::kStartFlurry);
    EXPECT_EQ(sent[1].params->at(msg::kScreenName), game::screens::kRobotSelection);
    EXPECT_TRUE(engine::Director::shared().isInTransition() ||
                engine::Director::shared().getActiveScene() == nullptr);
    // The slide starts on the next tick and takes 1.0 s.
    game.advance(1.0);
    EXPECT_TRUE(engine::Director::shared().isInTransition());
    game.tick();
    EXPECT_FALSE(engine::Director::shared().isInTransition());
    EXPECT_NE(game.screen<game::RobotSelection>(), nullptr);
    // The dialog offer of the final screen never comes once it was left.
    game.advance(2.0);
    for (const auto& m : game.takeMessages())
        EXPECT_NE(m.name, msg::kCallLeadBoltDialog);
}

// Points the writable directory at `dir` for as long as it lives.
class WritableDirectory {
  public:
    explicit WritableDirectory(const std::string& dir)
        : previous_(engine::FileUtils::shared().writablePath()) {
        engine::FileUtils::shared().setWritablePath(dir);
    }
    ~WritableDirectory() { engine::FileUtils::shared().setWritablePath(previous_); }

  private:
    std::string previous_;
};

TEST(FinalScreen, ASaveOrShareOnAFullDiskSendsNothingKeepsTheCounterAndShowsTheSign) {
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    FinalGame game;
    game.store().setInt(game::keys::kScreenShotNumber, 7);
    game::FinalScreen* screen = game.openWith({1, 1, 1, 1, 1, 1});
    engine::Sprite* sign = screen->saveFailedSign();
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->isVisible());
    WritableDirectory pictures(disk.dir());
    disk.fill();

    engine::LogCapture log;
    game.tapSave();
    EXPECT_TRUE(game.takeMessages().empty());
    EXPECT_TRUE(screen->pictureSign()->getChildren().empty()) << "no flash for a lost picture";
    EXPECT_EQ(game.store().getInt(game::keys::kScreenShotNumber), 7);
    EXPECT_TRUE(FinalGame::files(disk.dir()).empty());
    EXPECT_EQ(disk.names(), std::vector<std::string>{}) << "no temporary file is left";
    EXPECT_TRUE(log.contains(
        "FinalScreen: screen_shot_7.png could not be written; \"saveInPhotoGallery\" is not sent"));
    // The sign fades in, stays and goes; the buttons stay usable throughout.
    EXPECT_TRUE(sign->isVisible());
    game.advance(game::FinalScreen::kSaveFailedFadeIn);
    EXPECT_EQ(sign->getOpacity(), 255);
    EXPECT_TRUE(game.isVisibleInTree(game.item("camra.png")));

    game.tapShare();
    EXPECT_TRUE(game.takeMessages().empty());
    EXPECT_TRUE(log.contains(
        "FinalScreen: picture.png could not be written; \"callFaceBookFromGameScreen\" is not "
        "sent"));
    game.advance(game::FinalScreen::kSaveFailedFadeIn + game::FinalScreen::kSaveFailedShown +
                 game::FinalScreen::kSaveFailedFadeOut + 0.1);
    EXPECT_FALSE(sign->isVisible());

    // Once there is room again the same number is saved and announced.
    disk.makeRoom();
    game.takeMessages();
    game.tapSave();
    auto sent = game.takeMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params->at(msg::kFileName), "screen_shot_7.png");
    EXPECT_EQ(game.store().getInt(game::keys::kScreenShotNumber), 8);
    EXPECT_EQ(FinalGame::files(disk.dir()), std::vector<std::string>{"screen_shot_7.png"});
    EXPECT_FALSE(sign->isVisible());
}

TEST(FinalScreen, TheCounterStaysInRange) {
    struct Case {
        int stored;
        const char* fileName;
        int next;
    };
    const Case cases[] = {
        {INT_MAX, "screen_shot_2147483647.png", 0},
        {-5, "screen_shot_0.png", 1},
        {INT_MIN, "screen_shot_0.png", 1},
    };
    for (const Case& c : cases) {
        FinalGame game;
        game.store().setInt(game::keys::kScreenShotNumber, c.stored);
        game.openWith({1, 1, 1, 1, 1, 1});
        game.tapSave();
        auto saves = game.messagesNamed(msg::kSaveInPhotoGallery);
        ASSERT_EQ(saves.size(), 1u) << c.stored;
        EXPECT_EQ(saves[0].params->at(msg::kFileName), c.fileName) << c.stored;
        EXPECT_EQ(game.files(), std::vector<std::string>{c.fileName}) << c.stored;
        EXPECT_EQ(game.store().getInt(game::keys::kScreenShotNumber), c.next) << c.stored;
    }
}

TEST(FinalScreen, OnlyTheNewestFiftySavedPicturesAreKept) {
    FinalGame game;
    namespace fs = std::filesystem;
    // Sixty older pictures from earlier runs, oldest first, and the shared picture.
    auto now = fs::file_time_type::clock::now();
    for (int n = 0; n < 60; ++n) {
        std::string path = game.dataDir() + "screen_shot_" + std::to_string(n) + ".png";
        ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, "old"));
        fs::last_write_time(path, now - std::chrono::minutes(100 - n));
    }
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(game.dataDir() + "picture.png", "share"));
    game.store().setInt(game::keys::kScreenShotNumber, 60);
    game.openWith({1, 1, 1, 1, 1, 1});
    game.tapSave();
    std::vector<std::string> expected{"picture.png"};
    for (int n = 11; n <= 60; ++n)
        expected.push_back("screen_shot_" + std::to_string(n) + ".png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(game.files(), expected);
}

// Keeps the worker on a job of its own until released (or until `until`, checked on the worker
// every millisecond, holds), so a picture handed over meanwhile waits its turn: its write is
// still to come. Nothing may tick with the worker awaited meanwhile (the tick would wait for it).
class HeldWorker {
  public:
    explicit HeldWorker(std::function<bool()> until = {}) {
        engine::BackgroundWork::shared().run(
            [released = released_.get_future().share(), until = std::move(until)] {
                while (released.wait_for(std::chrono::milliseconds(1)) ==
                       std::future_status::timeout) {
                    if (until && until()) return;
                }
            },
            {});
    }
    ~HeldWorker() { release(); }
    void release() {
        if (released) return;
        released = true;
        released_.set_value();
    }

  private:
    std::promise<void> released_;
    bool released = false;
};

// While the worker writes the picture the frames go on and nothing is announced; the message,
// the counter, the pruning and the sign come on the first tick after the file is complete.
TEST(FinalScreen, ASavedPictureIsAnnouncedOnTheFirstTickAfterItsFileIsComplete) {
    FinalGame game;
    game.store().setInt(game::keys::kScreenShotNumber, 3);
    game::FinalScreen* screen = game.openWith({1, 2, 1, 2, 1, 2});
    // As on the phone: the ticks do not wait for the worker.
    engine::BackgroundWork::shared().setAwaitedEachTick(false);
    HeldWorker held;
    game.tapSave();
    game.advance(0.5);
    EXPECT_TRUE(game.takeMessages().empty());
    EXPECT_EQ(game.store().getInt(game::keys::kScreenShotNumber), 3);
    EXPECT_TRUE(game.files().empty());
    EXPECT_TRUE(screen->pictureSign()->getChildren().empty());
    EXPECT_TRUE(game.isVisibleInTree(game.item("camra.png"))) << "the buttons are back at once";

    held.release();
    ASSERT_TRUE(game.advanceUntil(
        [&] { return !game.messagesNamed(msg::kSaveInPhotoGallery).empty(); }, 5.0));
    // On that tick the whole picture is there.
    engine::Image saved = engine::Image::loadFile(game.dataDir() + "screen_shot_3.png");
    EXPECT_EQ(saved.width(), 768);
    EXPECT_EQ(saved.height(), 1024);
    EXPECT_EQ(game.files(), std::vector<std::string>{"screen_shot_3.png"});
    EXPECT_EQ(game.store().getInt(game::keys::kScreenShotNumber), 4);
    EXPECT_FALSE(screen->pictureSign()->getChildren().empty());
    engine::BackgroundWork::shared().setAwaitedEachTick(true);
}

// Whatever the game does or sends next while a picture is still being written, the picture's
// answer comes first, as when it was written within the tap.
TEST(FinalScreen, WhatComesNextWaitsForThePictureOnItsWay) {
    struct Case {
        const char* what;
        std::function<void(FinalGame&, game::FinalScreen*)> next;
        std::vector<std::string> firstMessages;
    };
    const Case cases[] = {
        {"the dialog offer",
         [](FinalGame&, game::FinalScreen* s) { s->callAdd(); },
         {msg::kSaveInPhotoGallery, msg::kCallLeadBoltDialog}},
        {"a second save",
         [](FinalGame& g, game::FinalScreen*) { g.tapNode(g.item("camra.png")); },
         {msg::kSaveInPhotoGallery}},
        {"the next robot",
         [](FinalGame& g, game::FinalScreen*) { g.tapNextRobot(); },
         {msg::kSaveInPhotoGallery, msg::kFinishFlurry, msg::kStartFlurry}},
        {"the back key",
         [](FinalGame& g, game::FinalScreen*) { g.backKey(); },
         {msg::kSaveInPhotoGallery, msg::kFinishFlurry, msg::kHideAdmob}},
        {"leaving the app",
         [](FinalGame& g, game::FinalScreen*) { g.pause(); },
         {msg::kSaveInPhotoGallery, msg::kStopSessionInBackground}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FinalGame game;
        game::FinalScreen* screen = game.openWith({1, 1, 1, 1, 1, 1});
        HeldWorker held;
        game.tapNode(game.item("camra.png"));
        c.next(game, screen);
        auto sent = namesOf(game.takeMessages());
        sent.resize(std::min(sent.size(), c.firstMessages.size()));
        EXPECT_EQ(sent, c.firstMessages);
        // Announced with its file whole.
        EXPECT_EQ(engine::Image::loadFile(game.dataDir() + "screen_shot_0.png").width(), 768);
        EXPECT_EQ(game.store().getInt(game::keys::kScreenShotNumber), 1);
        held.release();
        game.advance(1.5);
    }
}

// Pictures of the other kind do not wait for each other (nothing to share between a save and a
// share); their answers still come in the order they were taken. One of the same kind waits:
// a save for the counter, a share for the one file it replaces.
TEST(FinalScreen, ASaveAndAShareGoOnTogetherAndAnswerInOrder) {
    struct Case {
        const char* first;
        const char* second;
        bool waits;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"camra.png",
         "facebook.png",
         false,
         {msg::kSaveInPhotoGallery, msg::kCallFaceBookFromGameScreen}},
        {"facebook.png",
         "camra.png",
         false,
         {msg::kCallFaceBookFromGameScreen, msg::kSaveInPhotoGallery}},
        {"facebook.png",
         "facebook.png",
         true,
         {msg::kCallFaceBookFromGameScreen, msg::kCallFaceBookFromGameScreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        FinalGame game;
        game.openWith({1, 2, 3, 4, 1, 2});
        {
            HeldWorker held;
            game.tapNode(game.item(c.first));
            game.tapNode(game.item(c.second));
            std::vector<std::string> early;
            if (c.waits) early.push_back(c.messages[0]);
            EXPECT_EQ(namesOf(game.takeMessages()), early);
        }
        game.tick();
        std::vector<std::string> rest(c.messages.begin() + (c.waits ? 1 : 0), c.messages.end());
        EXPECT_EQ(namesOf(game.takeMessages()), rest);
        for (const std::string& file : game.files())
            EXPECT_EQ(engine::Image::loadFile(game.dataDir() + file).width(), 768) << file;
    }
}

// The run ends (the app quits) with a picture on its way: it is finished and announced as the
// screen goes, whether it was still waiting for the worker or being written; nothing is left.
TEST(FinalScreen, QuittingWithAPictureOnItsWayFinishesIt) {
    for (bool waiting : {true, false}) {
        SCOPED_TRACE(waiting ? "waiting" : "being written");
        FinalGame game;
        game.openWith({2, 1, 2, 1, 2, 1});
        std::string file = game.dataDir() + "screen_shot_0.png";
        {
            // While waiting, only the screen's going can write the file (on the main thread);
            // then the worker is let go for the end's own wait.
            HeldWorker held([file] { return std::filesystem::exists(file); });
            game.tapNode(game.item("camra.png"));
            if (!waiting) held.release();
            engine::Director::shared().reset();
        }
        EXPECT_EQ(namesOf(game.messagesNamed(msg::kSaveInPhotoGallery)),
                  std::vector<std::string>{msg::kSaveInPhotoGallery});
        EXPECT_EQ(engine::Image::loadFile(file).height(), 1024);
        EXPECT_EQ(game.store().getInt(game::keys::kScreenShotNumber), 1);
        EXPECT_EQ(engine::BackgroundWork::shared().pendingCount(), 0u);
    }
}

// The nodes of the answer to a taken picture, by what they show.
struct PictureSign {
    engine::Sprite* flash = nullptr;     // Stretched over the whole window.
    engine::Sprite* thumbnail = nullptr; // The taken picture itself.
    engine::Sprite* badge = nullptr;
    explicit PictureSign(const game::FinalScreen* screen) {
        for (engine::Node* node : screen->pictureSign()->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(node);
            if (!sprite) continue;
            std::string name = sprite->getTextureName();
            if (sprite->getContentSize() == engine::Director::shared().getWinSize())
                thumbnail = sprite;
            if (name == game::Rewards::kSavedBadge || name == game::Rewards::kSharedBadge)
                badge = sprite;
            if (name == game::Rewards::kFlashImage && sprite->getLocalZOrder() == 3) flash = sprite;
        }
    }
};

bool whitish(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xff) > 230 && ((pixel >> 8) & 0xff) > 230 && (pixel & 0xff) > 230;
}

// Saving flashes, shrinks the picture to just above the camera with a tick and lets it go;
// sharing does the same above the share button and slides it into the button. The messages stay
// those of the save and share alone, and the buttons answer throughout.
TEST(FinalScreen, ATakenPictureFlashesShrinksToItsButtonAndGoesByItself) {
    struct Case {
        const char* button;
        const char* badge;
        const char* message;
    };
    const Case cases[] = {
        {"camra.png", game::Rewards::kSavedBadge, msg::kSaveInPhotoGallery},
        {"facebook.png", game::Rewards::kSharedBadge, msg::kCallFaceBookFromGameScreen}};
    for (engine::Size window : {engine::Size{768, 1024}, engine::Size{720, 1280}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.button) + " " + std::to_string(int(window.width)));
            FinalGame game(true, window);
            game::FinalScreen* screen = game.openWith({2, 3, 1, 4, 2, 1});
            engine::Node* button = game.item(c.button);
            game.tapNode(button);
            EXPECT_TRUE(game.takeMessages().empty()) << "the file is written first";
            EXPECT_TRUE(screen->pictureSign()->getChildren().empty());
            game.tick();
            EXPECT_EQ(namesOf(game.takeMessages()), std::vector<std::string>{c.message});
            PictureSign sign(screen);
            ASSERT_NE(sign.flash, nullptr);
            ASSERT_NE(sign.thumbnail, nullptr);
            ASSERT_NE(sign.badge, nullptr);
            EXPECT_EQ(sign.badge->getTextureName(), c.badge);
            EXPECT_EQ(sign.badge->getOpacity(), 0);
            engine::Image flashed = game.frame();
            EXPECT_TRUE(whitish(pixelAt(flashed, {window.width / 2, window.height / 2})));
            EXPECT_TRUE(whitish(pixelAt(flashed, {4, 4})));

            game.advance(game::Rewards::kShrinkDelay + game::Rewards::kShrinkSeconds);
            EXPECT_TRUE(PictureSign(screen).flash == nullptr) << "the flash is over";
            EXPECT_FLOAT_EQ(sign.thumbnail->getScale(), game::Rewards::kThumbnailScale);
            engine::Rect shot = game.worldBox(sign.thumbnail);
            engine::Rect taken = game.worldBox(button);
            // Settled just above the button, fully on the window.
            EXPECT_NEAR(shot.midX(), taken.midX(), 0.5);
            EXPECT_GT(shot.minY(), taken.maxY());
            EXPECT_LT(shot.minY(), taken.maxY() + 0.05f * window.height);
            EXPECT_GE(shot.minX(), 0);
            EXPECT_LE(shot.maxX(), window.width);
            game.advance(0.15);
            EXPECT_EQ(sign.badge->getOpacity(), 255);
            EXPECT_TRUE(game.worldBox(sign.badge).intersectsRect(shot));

            // A tap now still answers, and its picture holds none of the sign.
            game.tapNode(game.item("Next-Robot-button-1.png"));
            game.tick();
            EXPECT_NE(game.screen<game::RobotSelection>(), nullptr);
        }
    }
}

// The memory of the next picture is made on the worker: not while the screen comes in (the
// screen left is still held then), once it is there, and at a tap that leaves no other picture
// held, for one soon after; so a save and a share never hold more than the two pictures.
TEST(FinalScreen, TheNextPicturesMemoryIsMadeAheadWithinTwoPictures) {
    FinalGame game;
    game.openWith({1, 2, 3, 4, 1, 2});
    auto* scene = game::FinalScreen::scene();
    auto* screen = static_cast<game::FinalScreen*>(scene->getChildren().front());
    engine::Director::shared().replaceScene(engine::TransitionFade::create(1.5f, scene));
    game.advance(1.4);
    EXPECT_FALSE(screen->hasSparePicture()) << "during the fade";
    game.advance(0.5);
    ASSERT_EQ(game.screen<game::FinalScreen>(), screen);
    EXPECT_TRUE(screen->hasSparePicture()) << "once arrived";
    // Its session and the dialog offer 1.8 s in.
    game.takeMessages();

    struct Step {
        const char* what;
        std::function<void()> act;
        bool spare;
    };
    const Step steps[] = {
        {"a save: its picture takes the memory, another is made for a second one",
         [&] { game.tapSave(); }, true},
        {"a share while the save's sign shows: two pictures held, none more made",
         [&] { game.tapShare(); }, false},
        {"the signs end", [&] { game.advance(game::Rewards::kPictureSignSeconds + 0.1); }, false},
        {"a save alone", [&] { game.tapSave(); }, true},
        {"no second picture while its sign lasts: let go",
         [&] { game.advance(game::Rewards::kPictureSignSeconds); }, false},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(screen->hasSparePicture(), step.spare) << step.what;
    }
    EXPECT_EQ(namesOf(game.takeMessages()),
              (std::vector<std::string>{msg::kSaveInPhotoGallery, msg::kCallFaceBookFromGameScreen,
                                        msg::kSaveInPhotoGallery}));
}

// A picture over memory made ahead is the same, pixel for pixel, as one drawn into fresh memory
// at the tap: the running scene without the buttons.
TEST(FinalScreen, APictureOverMemoryMadeAheadHasThePixelsOfOneMadeAtTheTap) {
    FinalGame game;
    game::FinalScreen* screen = game.openWith({3, 1, 2, 4, 2, 3});
    game.advance(0.5);
    ASSERT_TRUE(screen->hasSparePicture());
    engine::Node* buttons = game.item("camra.png")->getParent();
    buttons->setVisible(false);
    // Held: the tap's tick drains the pool.
    engine::RefPtr<engine::RenderTexture> drawn(engine::RenderTexture::create(768, 1024));
    drawn->begin();
    drawn->visitNode(engine::Director::shared().getRunningScene());
    drawn->end();
    buttons->setVisible(true);
    game.tapSave();

    engine::Image saved = engine::Image::loadFile(game.dataDir() + "screen_shot_0.png");
    ASSERT_EQ(saved.width(), 768);
    ASSERT_EQ(saved.height(), 1024);
    EXPECT_EQ(test_support::differingPixels(saved, drawn->image()), 0);
}

TEST(FinalScreen, TheSignEndsByItselfAndIsNotInTheNextPicture) {
    FinalGame game;
    game::FinalScreen* screen = game.openWith({1, 2, 3, 4, 1, 2});
    game.advance(0.5);
    game.tapSave();
    // The sign took its first step on the tick after the tap.
    game.advance(game::Rewards::kPictureSignSeconds - 2.0 / 60);
    EXPECT_FALSE(screen->pictureSign()->getChildren().empty());
    game.tick();
    EXPECT_TRUE(screen->pictureSign()->getChildren().empty());

    // A second save while the first sign shows takes the same picture and starts a fresh sign.
    game.tapSave();
    game.advance(0.8);
    game.tapSave();
    EXPECT_EQ(PictureSign(screen).badge->getOpacity(), 0) << "the sign starts again";
    engine::Image first = engine::Image::loadFile(game.dataDir() + "screen_shot_0.png");
    for (const char* later : {"screen_shot_1.png", "screen_shot_2.png"}) {
        engine::Image picture = engine::Image::loadFile(game.dataDir() + later);
        ASSERT_EQ(picture.width(), first.width());
        int differing = 0;
        for (int y = 0; y < first.height(); y += 4) {
            for (int x = 0; x < first.width(); x += 4)
                differing += picture.pixel(x, y) != first.pixel(x, y);
        }
        EXPECT_EQ(differing, 0) << later;
    }
}

} // namespace
