#include "host/desktop/desktop_shell.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"
#include "game/maker/final_screen.h"
#include "tests/support/emulator.h"
#include "tests/support/game_driver.h"
#include "tests/support/game_fixture.h"
#include "tests/support/game_process.h"

namespace host {
namespace {

using engine::Point;

// A layer that keeps the last location of each phase and counts back keys.
class RecordingLayer : public engine::Layer {
  public:
    static RecordingLayer* create() {
        return engine::autoreleased(new RecordingLayer, [](RecordingLayer& layer) {
            if (!layer.init()) return false;
            layer.setTouchEnabled(true);
            layer.setBackKeyEnabled(true);
            return true;
        });
    }
    void onTouchesBegan(const std::vector<engine::Touch*>& t) override {
        record(t, began, lastBegan);
    }
    void onTouchesMoved(const std::vector<engine::Touch*>& t) override {
        record(t, moved, lastMoved);
    }
    void onTouchesEnded(const std::vector<engine::Touch*>& t) override {
        record(t, ended, lastEnded);
    }
    void onBackKey() override { ++backKeys; }

    int began = 0, moved = 0, ended = 0, backKeys = 0;
    Point lastBegan, lastMoved, lastEnded;
    int lastId = -1;

  private:
    void record(const std::vector<engine::Touch*>& t, int& count, Point& last) {
        count += static_cast<int>(t.size());
        if (t.empty()) return;
        last = t[0]->getLocation();
        lastId = t[0]->getId();
    }
};

struct ShellStage {
    GameDriver driver{engine::Size{200, 100}};
    RecordingLayer* layer = RecordingLayer::create();
    int backgrounds = 0, foregrounds = 0;
    std::unique_ptr<DesktopShell> shell;

    ShellStage() {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        driver.runScene(scene);
        Options options;
        options.window = engine::Size(200, 100);
        DesktopShell::Hooks hooks;
        hooks.background = [this] { ++backgrounds; };
        hooks.foreground = [this] { ++foregrounds; };
        shell = std::make_unique<DesktopShell>(options, hooks);
    }
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        shell->handleEvent(e);
    }
    void finger(Uint32 type, SDL_FingerID id, float fx, float fy) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = fx;
        e.tfinger.y = fy;
        shell->handleEvent(e);
    }
    void key(SDL_Keycode code, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        e.key.repeat = repeat ? 1 : 0;
        shell->handleEvent(e);
    }
    void window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        shell->handleEvent(e);
    }
};

TEST(DesktopShell, LeftMouseButtonBecomesATouchWithYFlipped) {
    ShellStage stage;
    stage.mouse(SDL_MOUSEMOTION, 5, 5); // No button held: not a touch.
    EXPECT_EQ(stage.layer->moved, 0);
    stage.mouse(SDL_MOUSEBUTTONDOWN, 20, 30);
    stage.mouse(SDL_MOUSEMOTION, 40, 10);
    stage.mouse(SDL_MOUSEBUTTONUP, 50, 0);
    EXPECT_EQ(stage.layer->began, 1);
    EXPECT_EQ(stage.layer->moved, 1);
    EXPECT_EQ(stage.layer->ended, 1);
    EXPECT_EQ(stage.layer->lastBegan, Point(20, 70));
    EXPECT_EQ(stage.layer->lastMoved, Point(40, 90));
    EXPECT_EQ(stage.layer->lastEnded, Point(50, 100));
}

TEST(DesktopShell, OtherButtonsAndMouseEventsMadeFromFingersAreIgnored) {
    ShellStage stage;
    stage.mouse(SDL_MOUSEBUTTONDOWN, 20, 30, SDL_BUTTON_MIDDLE);
    stage.mouse(SDL_MOUSEBUTTONDOWN, 20, 30, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    stage.mouse(SDL_MOUSEBUTTONDOWN, 20, 30, SDL_BUTTON_RIGHT, SDL_TOUCH_MOUSEID);
    stage.mouse(SDL_MOUSEBUTTONUP, 20, 30);                   // Up without a down.
    stage.mouse(SDL_MOUSEBUTTONUP, 20, 30, SDL_BUTTON_RIGHT); // The same for the held finger.
    EXPECT_EQ(stage.layer->began, 0);
    EXPECT_EQ(stage.layer->ended, 0);
}

TEST(DesktopShell, TheRightButtonIsASecondFingerHeldWhereItWasPressed) {
    // A parent with a mouse holds one button with the right button and taps with the left, as
    // two hands do on the phone.
    ShellStage stage;
    stage.mouse(SDL_MOUSEBUTTONDOWN, 20, 30, SDL_BUTTON_RIGHT);
    EXPECT_EQ(stage.layer->began, 1);
    EXPECT_EQ(stage.layer->lastBegan, Point(20, 70));
    int held = stage.layer->lastId;
    EXPECT_GT(held, 0) << "-1 means no touch to the screens";
    stage.mouse(SDL_MOUSEBUTTONDOWN, 20, 30, SDL_BUTTON_RIGHT); // Already held: no new finger.
    EXPECT_EQ(stage.layer->began, 1);

    stage.mouse(SDL_MOUSEBUTTONDOWN, 150, 50);
    EXPECT_NE(stage.layer->lastId, held) << "the tap is a finger of its own";
    stage.mouse(SDL_MOUSEMOTION, 160, 40);
    EXPECT_NE(stage.layer->lastId, held) << "the held finger does not follow the pointer";
    stage.mouse(SDL_MOUSEBUTTONUP, 160, 40);
    EXPECT_EQ(stage.layer->ended, 1);

    stage.mouse(SDL_MOUSEBUTTONUP, 190, 90, SDL_BUTTON_RIGHT);
    EXPECT_EQ(stage.layer->ended, 2);
    EXPECT_EQ(stage.layer->lastId, held);
    EXPECT_EQ(stage.layer->lastEnded, Point(20, 70)) << "it lifts where it was put down";
}

TEST(DesktopShell, FingersBecomeTouchesOfTheirOwn) {
    ShellStage stage;
    stage.finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f);
    EXPECT_EQ(stage.layer->lastBegan, Point(50, 75));
    int id = stage.layer->lastId;
    EXPECT_NE(id, 0); // Touch 0 is the mouse's.
    stage.finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f);
    EXPECT_EQ(stage.layer->lastMoved, Point(100, 50));
    stage.finger(SDL_FINGERUP, 77, 1.0f, 1.0f);
    EXPECT_EQ(stage.layer->lastEnded, Point(200, 0));
    EXPECT_EQ(stage.layer->lastId, id);
    stage.finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f); // Already lifted.
    EXPECT_EQ(stage.layer->moved, 1);
}

// The window wears the robot's face: the built icon reads as a square picture with the face's
// cream in its middle and clear corners.
TEST(DesktopShell, TheWindowIconIsTheRobotsFace) {
    SDL_Surface* icon = DesktopShell::loadWindowIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->w, 128);
    EXPECT_EQ(icon->h, 128);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(icon, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(icon);
    ASSERT_NE(rgba, nullptr);
    auto at = [rgba](int x, int y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        return std::array<int, 4>{row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    };
    std::array<int, 4> face = at(64, 45); // The forehead, above the eyes.
    EXPECT_GT(face[0], 230);
    EXPECT_GT(face[1], 220);
    EXPECT_EQ(face[3], 255);
    EXPECT_EQ(at(0, 127)[3], 0);
    SDL_FreeSurface(rgba);
}

TEST(DesktopShell, EscapeBackspaceAndTheBackKeyCodeAreTheBackKey) {
    ShellStage stage;
    const std::array<std::pair<SDL_Keycode, bool>, 6> keys = {{{SDLK_ESCAPE, true},
                                                               {SDLK_BACKSPACE, true},
                                                               {SDLK_AC_BACK, true},
                                                               {SDLK_a, false},
                                                               {SDLK_RETURN, false},
                                                               {SDLK_SPACE, false}}};
    int expected = 0;
    for (auto [code, isBack] : keys) {
        EXPECT_EQ(DesktopShell::isBackKey(code), isBack) << code;
        stage.key(code);
        if (isBack) ++expected;
        EXPECT_EQ(stage.layer->backKeys, expected) << code;
    }
    stage.key(SDLK_ESCAPE, true); // Auto-repeat of a held key.
    EXPECT_EQ(stage.layer->backKeys, expected);
}

TEST(DesktopShell, MinimisingOrLosingFocusGoesToTheBackgroundOnce) {
    ShellStage stage;
    stage.window(SDL_WINDOWEVENT_FOCUS_GAINED); // Already in front: nothing to do.
    EXPECT_EQ(stage.foregrounds, 0);
    stage.window(SDL_WINDOWEVENT_MINIMIZED);
    stage.window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(stage.backgrounds, 1);
    EXPECT_TRUE(stage.shell->inBackground());
    stage.window(SDL_WINDOWEVENT_RESTORED);
    stage.window(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(stage.foregrounds, 1);
    EXPECT_FALSE(stage.shell->inBackground());
    stage.window(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(stage.backgrounds, 2);
}

// Closing the window ends the app as a phone ends it: through the background first, once.
TEST(DesktopShell, ClosingTheWindowGoesToTheBackgroundFirst) {
    for (bool minimisedFirst : {false, true}) {
        SCOPED_TRACE(minimisedFirst ? "closed while minimised" : "closed in front");
        ShellStage stage;
        if (minimisedFirst) stage.window(SDL_WINDOWEVENT_MINIMIZED);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        stage.shell->handleEvent(quit);
        EXPECT_EQ(stage.backgrounds, 1);
        EXPECT_TRUE(stage.shell->inBackground());
    }
}

// A picture saved just before the window is closed is still announced and counted: the host
// copies it into the gallery, and the next save does not take its name.
TEST(DesktopShell, APictureSavedJustBeforeTheWindowClosesIsAnnouncedAndCounted) {
    GameFixture game;
    for (const char* key : game::keys::kBodyParts)
        game.store().setInt(key, 1);
    game.runScene(game::FinalScreen::scene());
    game.advance(0.5);
    game.takeMessages();
    DesktopShell::Hooks hooks;
    hooks.background = [&game] { game.pause(); };
    DesktopShell shell(Options{}, hooks);

    std::vector<engine::Node*> camera = game.find("camra.png");
    ASSERT_FALSE(camera.empty());
    game.tapNode(camera.front());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    shell.handleEvent(quit);

    EXPECT_EQ(game.messagesNamed(game::messages::kSaveInPhotoGallery).size(), 1u);
    EXPECT_EQ(game.store().getInt(game::keys::kScreenShotNumber), 1);
}

using test_support::runCommand;

class ShellBinary : public ::testing::Test {
  protected:
    void SetUp() override {
        exe_ = test_support::boltwickCommand();
        ASSERT_FALSE(exe_.empty()) << "build the boltwick target first (or set BOLTWICK_BINARY)";
        dir_ =
            std::filesystem::temp_directory_path() / ("boltwick_shell_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        // The shell's tests never touch the user's data or sound device.
        prefix_ = "env XDG_DATA_HOME=" + dir_.string() + " SDL_AUDIODRIVER=dummy ";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The X and D-Bus client libraries keep a few blocks to the end, which a sanitizer build
    // would report as leaks of the window run.
    std::string windowed(const std::string& args, const std::string& screen = "1280x1024") const {
        // Parallel test runs start their search for a free display at different numbers.
        std::string display = std::to_string(100 + getpid() % 5000);
        return prefix_ + "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n " + display +
               " -s '-screen 0 " + screen + "x24' " + exe_ + " " + args;
    }
    std::string headless(const std::string& args) const {
        return prefix_ + exe_ + " --headless " + args;
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    std::string exe_;
    std::filesystem::path dir_;
    std::string prefix_;
};

TEST_F(ShellBinary, HeadlessScreenshotHasTheWindowSizeAndTheSceneColours) {
    std::string out;
    std::string shot = file("headless.png");
    ASSERT_EQ(runCommand(headless("--engine-demo still --window 240x320 --screenshot " + shot +
                                  " --after 0.5"),
                         out),
              0);
    engine::Image image = engine::Image::loadFile(shot);
    ASSERT_EQ(image.width(), 240);
    ASSERT_EQ(image.height(), 320);
    // The yellow block sits at (0.5, 0.45) of the window, the gradient runs blue to green.
    std::uint32_t block = image.pixel(120, 320 - 144);
    EXPECT_EQ(block, engine::argb(255, 250, 200, 40));
    std::uint32_t bottom = image.pixel(2, 318), top = image.pixel(2, 1);
    EXPECT_EQ(engine::redOf(top), 30);
    EXPECT_GT(engine::blueOf(top), 150);
    EXPECT_LT(engine::blueOf(bottom), engine::blueOf(top));
    EXPECT_GT(engine::greenOf(bottom), engine::greenOf(top));
}

TEST_F(ShellBinary, WindowShowsTheSameFrameAsTheHeadlessRun) {
    std::string out;
    std::string headlessShot = file("h.png"), windowShot = file("w.png");
    ASSERT_EQ(runCommand(headless("--engine-demo still --window 240x320 --screenshot " +
                                  headlessShot + " --after 0.3"),
                         out),
              0);
    ASSERT_EQ(runCommand(windowed("--engine-demo still --window 240x320 --screenshot " +
                                  windowShot + " --after 0.3"),
                         out, true),
              0);
    // Read back from what the window shows, not the frame before it went to the window.
    EXPECT_NE(out.find("screenshot of the window written"), std::string::npos) << out;
    engine::Image a = engine::Image::loadFile(headlessShot),
                  b = engine::Image::loadFile(windowShot);
    ASSERT_EQ(a.width(), 240);
    ASSERT_EQ(b.width(), 240);
    ASSERT_EQ(b.height(), 320);
    // Not blank: the yellow block is there (so two empty frames cannot pass as equal).
    EXPECT_EQ(b.pixel(120, 320 - 144), engine::argb(255, 250, 200, 40));
    int different = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
            different += a.pixel(x, y) != b.pixel(x, y);
    EXPECT_EQ(different, 0);
}

TEST_F(ShellBinary, ADeviceLargerThanTheScreenIsScaledDownToFit) {
    std::string out;
    std::string headlessShot = file("h.png"), windowShot = file("w.png");
    ASSERT_EQ(
        runCommand(headless("--engine-demo still --window 600x800 --screenshot " + headlessShot),
                   out),
        0);
    ASSERT_EQ(runCommand(windowed("--engine-demo still --window 600x800 --screenshot " + windowShot,
                                  "640x480"),
                         out, true),
              0);
    // 800 rows on a 480-row screen: shown at 360 x 480, still drawn at the device size.
    EXPECT_NE(out.find("the window is scaled to 360x480"), std::string::npos) << out;
    engine::Image a = engine::Image::loadFile(headlessShot),
                  b = engine::Image::loadFile(windowShot);
    ASSERT_EQ(b.width(), 600);
    ASSERT_EQ(b.height(), 800);
    EXPECT_EQ(a.pixel(300, 440), b.pixel(300, 440));
}

TEST_F(ShellBinary, IdleSceneDrawsNoFrameForAFullSecond) {
    std::string out;
    // Under qemu-user the first frame alone can take two seconds (the drawing code is translated
    // on first use), so the run there is long enough to leave a full idle second after it.
    const std::string run =
        test_support::emulatorWords().empty() ? " --quit-after 1.6" : " --quit-after 6";
    ASSERT_EQ(
        runCommand(windowed("--engine-demo still --window 240x320 --count-frames" + run), out), 0);
    EXPECT_NE(out.find("frames drawn: 1, in the last second: 0"), std::string::npos) << out;
    // The moving demo, run the same way, does draw: the count above is not blind.
    ASSERT_EQ(
        runCommand(windowed("--engine-demo moving --window 240x320 --count-frames" + run), out), 0);
    if (test_support::emulatorWords().empty()) {
        EXPECT_EQ(out.find("in the last second: 0\n"), std::string::npos) << out;
    } else {
        // Emulated software GL on a busy machine may not finish a frame within any given second;
        // that it drew more than the still demo's one frame is what shows the count is not blind.
        std::size_t at = out.find("frames drawn: ");
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_GT(std::stoi(out.substr(at + 14)), 1) << out;
    }
    EXPECT_NE(out.find("frames drawn: "), std::string::npos) << out;
}

TEST_F(ShellBinary, HeadlessWithoutAScreenshotAndBadFlagsExitWithUsageErrors) {
    std::string out;
    EXPECT_EQ(runCommand(headless("--engine-demo still"), out), 2);
    EXPECT_EQ(runCommand(prefix_ + exe_ + " --window 12", out), 2);
    EXPECT_EQ(runCommand(prefix_ + exe_ + " --help", out), 0);
    EXPECT_NE(out.find("--screenshot FILE"), std::string::npos);
}

} // namespace
} // namespace host
