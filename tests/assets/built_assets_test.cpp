// The built content: every picture and sound the screens load by name is found where the game
// looks, decodes, and keeps the sizes and shapes that the screens' layouts rely on.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/services/files.h"
#include "game/art/working_ends.h"
#include "game/maker/nose_screen.h"

namespace {

// Every file name the screens load; "%d" runs from `first` to `last`.
struct NamePattern {
    const char* pattern;
    int first = 0;
    int last = 0;
};

const NamePattern kContent[] = {
    // Main menu, mode and robot selection, settings overlay.
    {"Splash-bg-2.png"},
    {"ring.png"},
    {"Character.png"},
    {"Logo.png"},
    {"Play-Butt-1.png"},
    {"Play-Butt-2.png"},
    {"More-Games-1.png"},
    {"More-Games-2.png"},
    {"Head.png"},
    {"Hand.png"},
    {"Spark.png"},
    // The desktop window's icon.
    {"window-icon.png"},
    {"Doors-BG.png"},
    {"Cleaning-Door-1.png"},
    {"Cleaning-Door-2.png"},
    {"Making-Door-1.png"},
    {"Making-Door-2.png"},
    {"BG1.png"},
    {"character-select-banner.png"},
    {"Char-select-%d.png", 1, 4},
    {"Back-button-1.png"},
    {"Back-button-2.png"},
    {"Next-button-1.png"},
    {"Next-button-2.png"},
    {"Setting-button-1.png"},
    {"Setting-button-2.png"},
    {"Sound-button-1.png"},
    {"Sound-button-2.png"},
    {"Sound-button-3.png"},
    {"Home-button-1.png"},
    {"Home-button-2.png"},
    // Workshop frame and damage.
    {"cleaning-bg.png"},
    {"cleaning-table.png"},
    {"Character-dirty-%d.png", 1, 4},
    {"Character-clean-%d.png", 1, 4},
    {"blackDirt%d.png", 1, 7},
    {"dent%d.png", 1, 5},
    {"screw%d.png", 2, 9},
    {"rust%d.png", 1, 7},
    {"Dial-1.png"},
    {"Dial-2.png"},
    {"tray.png"},
    {"Emty-Butt.png"},
    {"Emty-Butt2.png"},
    {"Bettry-1.png"},
    {"Bettry-2.png"},
    {"Hammer-1.png"},
    {"Hammer-2.png"},
    {"Cleaning-1.png"},
    {"Cleaning-2.png"},
    {"Oil-1.png"},
    {"Oil-2.png"},
    {"Pelass-1.png"},
    {"Pelass-2.png"},
    {"Polish-1.png"},
    {"Polish-2.png"},
    // Stations.
    {"cell-black-space.png"},
    {"cell%d.png", 1, 4},
    {"Cell.png"},
    {"battery-help.png"},
    {"current.png"},
    {"Hammer.png"},
    {"hammer-help.png"},
    {"black_container.png"},
    {"Cleaning-tool-1.png"},
    {"Cleaning-tool-2.png"},
    {"cleaner-help.png"},
    {"progressBorder.png"},
    {"mainProgress.png"},
    {"OilClose.png"},
    {"Oil.png"},
    {"oil-help.png"},
    {"Pelass.png"},
    {"tool%d.png", 2, 9},
    {"plass-help.png"},
    {"indicator.png"},
    {"black_mask.png"},
    {"Polish-tool-1.png"},
    {"Polish-disc-2.png"},
    {"Polish-tool-2.png"},
    {"polish-help.png"},
    {"hint-hand.png"},
    {"face.png"},
    {"faceR.png"},
    {"chest.png"},
    {"chestR.png"},
    {"hand-rite-up.png"},
    {"hand-rite-upR.png"},
    {"hand-left-up.png"},
    {"hand-left-upR.png"},
    {"hand-rite-down.png"},
    {"hand-rite-downR.png"},
    {"hand-left-down.png"},
    {"hand-left-downR.png"},
    {"lower-body.png"},
    {"lower-bodyR.png"},
    {"leg-rite-up.png"},
    {"leg-rite-upR.png"},
    {"leg-left-up.png"},
    {"leg-left-upR.png"},
    {"leg-left-down.png"},
    {"leg-left-downR.png"},
    {"leg-rite-down.png"},
    {"leg-rite-downR.png"},
    // Maker, part picker, final screen.
    {"making-bg.png"},
    {"making-table.png"},
    {"Character-%d-Head.png", 1, 4},
    {"Character-%d-Nose.png", 1, 4},
    {"Character-%d-Eyes.png", 1, 4},
    {"Character-%d-Chest.png", 1, 4},
    {"Character-%d-Hands.png", 1, 4},
    {"Character-%d-Legs.png", 1, 4},
    {"collide.png"},
    {"Nose-1.png"},
    {"Nose-2.png"},
    {"Head-1.png"},
    {"Head-2.png"},
    {"Eye 1.png"},
    {"Eye-2.png"},
    {"Chest-1.png"},
    {"Chest-2.png"},
    {"Hand-1.png"},
    {"Hand-2.png"},
    {"Leg-1.png"},
    {"Leg-2.png"},
    {"Cutter-1.png"},
    {"Cutter-2.png"},
    {"Popup.png"},
    {"Popup-%d-nose.png", 1, 4},
    {"Popup-%d-head.png", 1, 4},
    {"Popup-%d-eyes.png", 1, 4},
    {"Popup-%d-chest.png", 1, 4},
    {"Popup-%d-arm.png", 1, 4},
    {"Popup-leg-%d.png", 1, 4},
    {"facebook.png"},
    {"facebook-hover.png"},
    {"camra.png"},
    {"camra-hover.png"},
    {"Next-Robot-button-1.png"},
    {"Next-Robot-button-2.png"},
    // The answers to a taken picture and the showcase's burst.
    {"photo-flash.png"},
    {"photo-saved.png"},
    {"photo-shared.png"},
    {"could-not-save.png"},
    {"confetti-%d.png", 1, 4},
    // Promotion popup and the demo server's made-up apps.
    {"cp_transparent_bg.png"},
    {"cp_popup_bg.png"},
    {"cp_ok_button.png"},
    {"cp_ok_button_hover.png"},
    {"cp_notnow_button.png"},
    {"cp_notnow_button_hover.png"},
    {"promo-sample-%d.png", 1, 3},
    // Sounds.
    {"backgroundSound.mp3"},
    {"playButton.mp3"},
    {"screenChange.mp3"},
    {"changeRobot.mp3"},
    {"settings.mp3"},
    {"ToolmenueUI.mp3"},
    {"HandandLegMove.mp3"},
    {"panelopenclose.mp3"},
    {"cellFit.mp3"},
    {"energizedTrim.mp3"},
    {"hammerTrim.mp3"},
    {"cleaner1Selected.mp3"},
    {"Polish.mp3"},
    {"oil.mp3"},
    {"screwDropSel.mp3"},
    {"robotCheer.mp3"},
    // Fonts: the default one and the one named "bold".
    {"fonts/DejaVuSans.ttf"},
    {"fonts/DejaVuSans-Bold.ttf"},
};

std::string format(const char* pattern, int n) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, n);
    return buffer;
}

std::vector<std::string> contentNames(const std::string& ending) {
    std::vector<std::string> names;
    for (const auto& p : kContent) {
        std::string pattern = p.pattern;
        if (pattern.size() < ending.size() ||
            pattern.compare(pattern.size() - ending.size(), ending.size(), ending) != 0) {
            continue;
        }
        if (pattern.find("%d") == std::string::npos) {
            names.push_back(pattern);
        } else {
            for (int n = p.first; n <= p.last; ++n)
                names.push_back(format(p.pattern, n));
        }
    }
    return names;
}

std::string pathOf(const std::string& name) {
    return engine::FileUtils::shared().fullPathForFilename(name);
}

// Pictures are loaded once for the whole suite.
const engine::Image& picture(const std::string& name) {
    static std::map<std::string, engine::Image> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        it = cache.emplace(name, engine::Image::loadFile(pathOf(name))).first;
    }
    return it->second;
}

// The 768 x 1024 window: sprites scale by K, design x by 768 / 728.
constexpr double kWindowW = 768;
constexpr double kK = (768.0 / 728.0 + 1.0) / 2.0;
double designX(double x) {
    return x * kWindowW / 728.0;
}

int alphaAt(const engine::Image& image, double fx, double fyFromBottom) {
    int x = static_cast<int>(std::lround(fx * image.width()));
    int y = static_cast<int>(std::lround((1.0 - fyFromBottom) * image.height()));
    return engine::alphaOf(image.pixel(x, y));
}

TEST(BuiltAssets, EveryNamedPictureIsFoundAndDecodes) {
    auto names = contentNames(".png");
    ASSERT_GT(names.size(), 200u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(pathOf(name).empty()) << "not found in the built assets";
        const auto& image = picture(name);
        EXPECT_FALSE(image.empty()) << "does not decode";
    }
}

// The sharper picture sets beside the 1x pictures, by factor.
const int kSharperFactors[] = {2, 3};

std::string setDir(int factor) {
    std::string any = pathOf("Play-Butt-1.png");
    std::string dir = any.substr(0, any.rfind('/') + 1);
    return factor == 1 ? dir : dir + std::to_string(factor) + "x/";
}

// Width and height from a PNG's header, without decoding it; {0, 0} when it is not a PNG.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[1] != 'P' || head[2] != 'N')
        return {0, 0};
    auto word = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    return {word(16), word(20)};
}

std::vector<std::string> pngNamesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".png")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(BuiltAssets, EverySharperSetHoldsEveryPictureAtExactlyItsFactorTimesTheSize) {
    std::vector<std::string> oneX = pngNamesIn(setDir(1));
    ASSERT_GT(oneX.size(), 200u);
    for (int factor : kSharperFactors) {
        SCOPED_TRACE(factor);
        // The same pictures, no more and no fewer.
        EXPECT_EQ(pngNamesIn(setDir(factor)), oneX);
        for (const auto& name : oneX) {
            auto [w, h] = pngSize(setDir(1) + name);
            ASSERT_GT(w, 0) << name;
            EXPECT_EQ(pngSize(setDir(factor) + name), std::make_pair(w * factor, h * factor))
                << name;
        }
    }
}

// Mean absolute difference per channel between `small` and `large` averaged down over
// factor x factor blocks, 0..255.
double differenceAveragedDown(const engine::Image& small, const engine::Image& large, int factor) {
    double sum = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            std::uint32_t p = small.pixel(x, y);
            double block[4] = {};
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    std::uint32_t q = large.pixel(x * factor + dx, y * factor + dy);
                    block[0] += engine::alphaOf(q);
                    block[1] += engine::redOf(q);
                    block[2] += engine::greenOf(q);
                    block[3] += engine::blueOf(q);
                }
            }
            double n = factor * factor;
            sum += std::abs(block[0] / n - engine::alphaOf(p)) +
                   std::abs(block[1] / n - engine::redOf(p)) +
                   std::abs(block[2] / n - engine::greenOf(p)) +
                   std::abs(block[3] / n - engine::blueOf(p));
        }
    }
    return sum / (4.0 * small.width() * small.height());
}

TEST(BuiltAssets, SharperPicturesAreTheSameDrawing) {
    // A button, the robot, a tool, a background and a small overlay: averaged down, each sharper
    // picture is its 1x picture but for the antialiasing of the edges.
    for (const char* name :
         {"Play-Butt-1.png", "Character-clean-2.png", "Hammer.png", "BG1.png", "rust3.png"}) {
        const engine::Image& oneX = picture(name);
        ASSERT_FALSE(oneX.empty()) << name;
        for (int factor : kSharperFactors) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(factor) + "x");
            engine::Image sharp = engine::Image::loadFile(setDir(factor) + name);
            ASSERT_EQ(sharp.width(), oneX.width() * factor);
            ASSERT_EQ(sharp.height(), oneX.height() * factor);
            EXPECT_LT(differenceAveragedDown(oneX, sharp, factor), 1.0);
        }
    }
}

TEST(BuiltAssets, BothFontsAreCopied) {
    for (const auto& name : contentNames(".ttf")) {
        SCOPED_TRACE(name);
        std::string bytes;
        ASSERT_TRUE(engine::FileUtils::readFile(pathOf(name), bytes));
        EXPECT_GT(bytes.size(), 100000u);
    }
}

class SoundDecoder : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Length in seconds as the music decoder reads it; negative when it cannot be opened.
    static double musicSeconds(const std::string& name) {
        Mix_Music* music = Mix_LoadMUS(pathOf(name).c_str());
        if (!music) return -1;
        double seconds = Mix_MusicDuration(music);
        Mix_FreeMusic(music);
        return seconds;
    }
};

TEST_F(SoundDecoder, EveryNamedSoundDecodesAsMusicAndAsAnEffectWithALength) {
    auto names = contentNames(".mp3");
    ASSERT_EQ(names.size(), 16u);
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(pathOf(name).empty()) << "not found in the built assets";
        EXPECT_GT(musicSeconds(name), 0.1);
        Mix_Chunk* chunk = Mix_LoadWAV(pathOf(name).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        EXPECT_GT(chunk->alen, 22050u / 10);
        Mix_FreeChunk(chunk);
    }
}

TEST_F(SoundDecoder, EffectsAreShortLoopsLastASecondAndTheTuneTwentyToFortySeconds) {
    const struct {
        const char* name;
        double atLeast;
        double atMost;
    } cases[] = {
        {"cleaner1Selected.mp3", 1.0, 6.0},
        {"Polish.mp3", 1.0, 6.0},
        {"oil.mp3", 1.0, 6.0},
        {"backgroundSound.mp3", 20.0, 40.0},
        {"playButton.mp3", 0.1, 1.5},
        {"screenChange.mp3", 0.1, 1.5},
        {"changeRobot.mp3", 0.1, 1.5},
        {"settings.mp3", 0.1, 1.5},
        {"ToolmenueUI.mp3", 0.1, 1.5},
        {"HandandLegMove.mp3", 0.5, 1.5},
        {"panelopenclose.mp3", 0.1, 1.5},
        {"cellFit.mp3", 0.1, 1.5},
        {"energizedTrim.mp3", 0.3, 1.5},
        {"hammerTrim.mp3", 0.1, 1.0},
        {"screwDropSel.mp3", 0.1, 1.5},
        {"robotCheer.mp3", 0.5, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double seconds = musicSeconds(c.name);
        EXPECT_GE(seconds, c.atLeast);
        EXPECT_LE(seconds, c.atMost);
    }
}

TEST(BuiltAssets, PicturesThatStandInForEachOtherShareOneSize) {
    std::vector<std::vector<std::string>> groups = {
        {"Character-dirty-1.png", "Character-dirty-2.png", "Character-dirty-3.png",
         "Character-dirty-4.png", "Character-clean-1.png", "Character-clean-2.png",
         "Character-clean-3.png", "Character-clean-4.png", "Char-select-1.png", "Char-select-2.png",
         "Char-select-3.png", "Char-select-4.png"},
        {"cell1.png", "cell2.png", "cell3.png", "cell4.png"},
        {"Dial-1.png", "Dial-2.png"},
        {"OilClose.png", "Oil.png"},
        {"Pelass.png", "tool2.png", "tool3.png", "tool4.png", "tool5.png", "tool6.png", "tool7.png",
         "tool8.png", "tool9.png"},
        {"Sound-button-1.png", "Sound-button-2.png", "Sound-button-3.png", "Home-button-1.png",
         "Setting-button-1.png"},
        {"Bettry-1.png", "Hammer-1.png", "Cleaning-1.png", "Oil-1.png", "Pelass-1.png",
         "Polish-1.png", "Nose-2.png", "Head-1.png", "Eye 1.png", "Chest-1.png", "Hand-1.png",
         "Leg-1.png"},
    };
    for (const char* part : {"Head", "Nose", "Eyes", "Chest", "Hands", "Legs"}) {
        std::vector<std::string> variants;
        for (int n = 1; n <= 4; ++n)
            variants.push_back("Character-" + format("%d", n) + "-" + part + ".png");
        groups.push_back(variants);
    }
    for (const char* popup : {"Popup-%d-nose.png", "Popup-%d-head.png", "Popup-%d-eyes.png",
                              "Popup-%d-chest.png", "Popup-%d-arm.png", "Popup-leg-%d.png"}) {
        std::vector<std::string> tiles;
        for (int n = 1; n <= 4; ++n)
            tiles.push_back(format(popup, n));
        groups.push_back(tiles);
    }
    for (const auto& name : contentNames(".png")) {
        // Every to-do region picture has its done twin; every held picture its normal one.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, "R.png") == 0) {
            groups.push_back({name, name.substr(0, name.size() - 5) + ".png"});
        }
    }
    for (const auto& group : groups) {
        SCOPED_TRACE(group.front());
        const auto& first = picture(group.front());
        ASSERT_FALSE(first.empty());
        for (const auto& name : group) {
            EXPECT_EQ(picture(name).width(), first.width()) << name;
            EXPECT_EQ(picture(name).height(), first.height()) << name;
        }
    }
}

// Pairs of a resting picture and the one shown while it is held.
const std::pair<const char*, const char*> kPressedPairs[] = {
    {"Play-Butt-1.png", "Play-Butt-2.png"},
    {"More-Games-1.png", "More-Games-2.png"},
    {"Setting-button-1.png", "Setting-button-2.png"},
    {"Sound-button-1.png", "Sound-button-2.png"},
    {"Home-button-1.png", "Home-button-2.png"},
    {"Back-button-1.png", "Back-button-2.png"},
    {"Next-button-1.png", "Next-button-2.png"},
    {"Next-Robot-button-1.png", "Next-Robot-button-2.png"},
    {"facebook.png", "facebook-hover.png"},
    {"camra.png", "camra-hover.png"},
    {"Bettry-1.png", "Bettry-2.png"},
    {"Hammer-1.png", "Hammer-2.png"},
    {"Cleaning-1.png", "Cleaning-2.png"},
    {"Oil-1.png", "Oil-2.png"},
    {"Pelass-1.png", "Pelass-2.png"},
    {"Polish-1.png", "Polish-2.png"},
    // The nose button and the doors rest on their "-2" picture and show "-1" while held.
    {"Nose-2.png", "Nose-1.png"},
    {"Head-1.png", "Head-2.png"},
    {"Eye 1.png", "Eye-2.png"},
    {"Chest-1.png", "Chest-2.png"},
    {"Hand-1.png", "Hand-2.png"},
    {"Leg-1.png", "Leg-2.png"},
    {"Cleaning-Door-2.png", "Cleaning-Door-1.png"},
    {"Making-Door-2.png", "Making-Door-1.png"},
    {"cp_ok_button.png", "cp_ok_button_hover.png"},
    {"cp_notnow_button.png", "cp_notnow_button_hover.png"},
};

// Mean brightness of the covered pixels and the mean height of coverage (rows from the top).
void coverage(const engine::Image& image, double& brightness, double& centreRow) {
    double sum = 0, rows = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            auto p = image.pixel(x, y);
            double a = engine::alphaOf(p);
            if (a < 128) continue;
            sum += (engine::redOf(p) + engine::greenOf(p) + engine::blueOf(p)) / (3.0 * a);
            rows += y;
            weight += 1;
        }
    }
    brightness = weight > 0 ? sum / weight : 0;
    centreRow = weight > 0 ? rows / weight : 0;
}

TEST(BuiltAssets, HeldPicturesAreDarkerAndSitLowerThanTheirRestingOnes) {
    for (const auto& [resting, held] : kPressedPairs) {
        SCOPED_TRACE(held);
        double restBright = 0, restRow = 0, heldBright = 0, heldRow = 0;
        coverage(picture(resting), restBright, restRow);
        coverage(picture(held), heldBright, heldRow);
        EXPECT_LT(heldBright, restBright * 0.9);
        EXPECT_GT(heldRow, restRow + 2.0);
    }
}

TEST(BuiltAssets, TheMutedSoundButtonIsGreyNotTheColourOfTheSoundOnButton) {
    double onBright = 0, row = 0, offBright = 0;
    coverage(picture("Sound-button-1.png"), onBright, row);
    coverage(picture("Sound-button-3.png"), offBright, row);
    // Count saturated (coloured) pixels: the muted button has few, the sound-on one many.
    auto saturated = [](const engine::Image& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                auto p = image.pixel(x, y);
                int hi = std::max({engine::redOf(p), engine::greenOf(p), engine::blueOf(p)});
                int lo = std::min({engine::redOf(p), engine::greenOf(p), engine::blueOf(p)});
                if (engine::alphaOf(p) > 200 && hi - lo > 60) ++n;
            }
        }
        return n;
    };
    EXPECT_GT(saturated(picture("Sound-button-1.png")),
              3 * saturated(picture("Sound-button-3.png")));
}

TEST(BuiltAssets, BackgroundsAreDrawnAtTheWindowSize) {
    for (const char* name : {"cleaning-bg.png", "Splash-bg-2.png", "Doors-BG.png", "BG1.png",
                             "making-bg.png", "cp_transparent_bg.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(picture(name).width(), 768);
        EXPECT_EQ(picture(name).height(), 1024);
    }
}

// Where a tool does its work is described beside its picture; the description must lie on what
// is drawn there, so the game tests the tool where the child sees it.
TEST(BuiltAssets, EveryWorkingEndLiesOnItsDrawing) {
    for (const game::art::WorkingEnd& end : game::art::kWorkingEnds) {
        SCOPED_TRACE(end.picture);
        const engine::Image& image = picture(end.picture);
        ASSERT_GT(image.width(), 0);
        const engine::Rect& f = end.fractions;
        EXPECT_GE(f.minX(), 0.0f);
        EXPECT_GE(f.minY(), 0.0f);
        EXPECT_LE(f.maxX(), 1.0f);
        EXPECT_LE(f.maxY(), 1.0f);
        int inside = 0, drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                float fx = (x + 0.5f) / image.width();
                float fy = 1.0f - (y + 0.5f) / image.height();
                if (!f.containsPoint({fx, fy})) continue;
                if (end.round) {
                    float dx = (fx - f.midX()) / (f.size.width / 2);
                    float dy = (fy - f.midY()) / (f.size.height / 2);
                    if (dx * dx + dy * dy > 1) continue;
                }
                ++inside;
                drawn += engine::alphaOf(image.pixel(x, y)) > 128;
            }
        }
        ASSERT_GT(inside, 0);
        // Round ends are the discs themselves; a head, a tip or jaws fill much of their box.
        EXPECT_GE(static_cast<double>(drawn) / inside, end.round ? 0.8 : 0.3);
    }
}

TEST(BuiltAssets, MarkerPicturesAreSmallOpaqueSquares) {
    const struct {
        const char* name;
        int minSide;
        int maxSide;
    } cases[] = {
        // A hammer or oil-can marker is black_container at a tenth of its size: still >= 4 px.
        {"black_container.png", 40, 60},
        {"black_mask.png", 40, 70},
        {"collide.png", 8, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& image = picture(c.name);
        EXPECT_EQ(image.width(), image.height());
        EXPECT_GE(image.width(), c.minSide);
        EXPECT_LE(image.width(), c.maxSide);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                ASSERT_EQ(engine::alphaOf(image.pixel(x, y)), 255) << x << "," << y;
            }
        }
    }
}

TEST(BuiltAssets, TargetsAndToolsAreSizedForAFinger) {
    const struct {
        const char* pattern;
        int first, last;
        double minSide, maxSide; // On a 768 x 1024 window.
    } cases[] = {
        {"blackDirt%d.png", 1, 7, 40, 75}, {"rust%d.png", 1, 7, 40, 75},
        {"dent%d.png", 1, 5, 40, 75},      {"screw%d.png", 2, 9, 30, 60},
        {"Dial-%d.png", 1, 2, 60, 100},
    };
    for (const auto& c : cases) {
        for (int n = c.first; n <= c.last; ++n) {
            std::string name = format(c.pattern, n);
            SCOPED_TRACE(name);
            const auto& image = picture(name);
            EXPECT_GE(std::min(image.width(), image.height()) * kK, c.minSide);
            EXPECT_LE(std::max(image.width(), image.height()) * kK, c.maxSide);
        }
    }
    for (const char* icon : {"Bettry-1.png", "Hammer-1.png", "Cleaning-1.png", "Oil-1.png",
                             "Pelass-1.png", "Polish-1.png", "Nose-2.png", "Head-1.png",
                             "Eye 1.png", "Chest-1.png", "Hand-1.png", "Leg-1.png"}) {
        SCOPED_TRACE(icon);
        EXPECT_GE(picture(icon).width() * kK, 70.0);
        EXPECT_LE(picture(icon).width() * kK, 92.0);
    }
}

// Overlay places on the robot, as fractions of its size (x from the left, y from the bottom).
struct Fraction {
    double x, y;
};
const Fraction kScrews[] = {{0.33, 0.75}, {0.64, 0.75}, {0.11, 0.65}, {0.3, 0.59},
                            {0.73, 0.55}, {0.92, 0.45}, {0.69, 0.43}, {0.2, 0.18}};
const Fraction kOverlays[] = {
    // Dirt 1-7, dents 1-5, rust 1-7 and the chest dial.
    {0.46, 0.95}, {0.4, 0.86},  {0.56, 0.83},  {0.4, 0.66},  {0.85, 0.5},
    {0.33, 0.42}, {0.08, 0.34}, {0.38, 0.64},  {0.6, 0.63},  {0.77, 0.62},
    {0.32, 0.16}, {0.65, 0.18}, {0.4, 0.93},   {0.58, 0.7},  {0.8, 0.68},
    {0.23, 0.63}, {0.48, 0.48}, {0.34, 0.198}, {0.62, 0.14}, {0.49, 0.7}};

TEST(WorkshopRobot, OverlaysLandOnTheBodyAndScrewsShowThroughOpenHoles) {
    for (int n = 1; n <= 4; ++n) {
        const auto& clean = picture(format("Character-clean-%d.png", n));
        const auto& dirty = picture(format("Character-dirty-%d.png", n));
        SCOPED_TRACE(n);
        for (const auto& f : kOverlays) {
            EXPECT_GE(alphaAt(clean, f.x, f.y), 250) << f.x << "," << f.y;
            EXPECT_GE(alphaAt(dirty, f.x, f.y), 250) << f.x << "," << f.y;
        }
        for (const auto& f : kScrews) {
            // Screws lie beneath the dirty robot, so it has a hole where each one sits.
            EXPECT_EQ(alphaAt(dirty, f.x, f.y), 0) << f.x << "," << f.y;
            EXPECT_GE(alphaAt(clean, f.x, f.y), 250) << f.x << "," << f.y;
        }
    }
}

TEST(WorkshopRobot, AllRobotsCleanOrDirtyShareOneOutline) {
    const auto& reference = picture("Character-clean-1.png");
    auto inHole = [&](int x, int y) {
        for (const auto& f : kScrews) {
            double dx = x - f.x * reference.width(), dy = y - (1 - f.y) * reference.height();
            if (dx * dx + dy * dy < 16.0 * 16.0) return true;
        }
        return false;
    };
    for (const char* pattern : {"Character-clean-%d.png", "Character-dirty-%d.png"}) {
        for (int n = 1; n <= 4; ++n) {
            std::string name = format(pattern, n);
            SCOPED_TRACE(name);
            const auto& image = picture(name);
            ASSERT_EQ(image.width(), reference.width());
            int differing = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    bool a = engine::alphaOf(image.pixel(x, y)) > 127;
                    bool b = engine::alphaOf(reference.pixel(x, y)) > 127;
                    if (a != b && !inHole(x, y)) ++differing;
                }
            }
            EXPECT_LT(differing, 50);
        }
    }
}

// Where a station puts its robot on a 768 x 1024 window: centre and scaled size.
struct Placement {
    double x, y, w, h;
};

Placement stationRobot() {
    const auto& robot = picture("Character-clean-1.png");
    double ringH = picture("ring.png").height() * kK;
    double h = robot.height() * kK;
    return {designX(384), 81.92 + ringH + 0.3 * h, robot.width() * kK, h};
}

TEST(WorkshopRobot, EveryPolishZoneFallsOnTheCleanRobot) {
    const struct {
        const char* region;
        double x, y;
    } zones[] = {{"face", 376.32, 768},
                 {"chest", 376.32, 552.96},
                 {"right upper arm", 245.76, 552.96},
                 {"left upper arm", 506.88, 552.96},
                 {"right lower arm", 222.72, 440.32},
                 {"left lower arm", 529.92, 440.32},
                 {"lower body", 376.32, 450.56},
                 {"right upper leg", 307.2, 389.12},
                 {"left upper leg", 445.44, 389.12},
                 {"left lower leg", 445.44, 204.8},
                 {"right lower leg", 307.2, 204.8}};
    Placement r = stationRobot();
    for (int n = 1; n <= 4; ++n) {
        const auto& robot = picture(format("Character-clean-%d.png", n));
        for (const auto& z : zones) {
            SCOPED_TRACE(z.region);
            double fx = (designX(z.x) - (r.x - r.w / 2)) / r.w;
            double fy = (z.y - (r.y - r.h / 2)) / r.h;
            ASSERT_GT(fx, 0.0);
            ASSERT_LT(fx, 1.0);
            ASSERT_GT(fy, 0.0);
            ASSERT_LT(fy, 1.0);
            EXPECT_GE(alphaAt(robot, fx, fy), 250) << fx << "," << fy;
        }
    }
    // The face is the head's and the lower-leg zones the feet's: the robot spans y ~170..830.
    EXPECT_NEAR(r.y - r.h / 2, 171, 15);
    EXPECT_NEAR(r.y + r.h / 2, 830, 15);
}

TEST(WorkshopRobot, TheBatteryLidCoversTheCompartment) {
    const auto& lid = picture("cell1.png");
    const auto& hole = picture("cell-black-space.png");
    EXPECT_GE(lid.width(), hole.width());
    EXPECT_GE(lid.height(), hole.height());
    // Lid at rx - 0.08 lw, compartment at rx - 0.068 lw: the lid must still cover it.
    double shift = 0.012 * lid.width();
    EXPECT_LE(hole.width() / 2.0 + shift, lid.width() / 2.0 + 1);
}

// The maker's robot: every part as a window rectangle, the way the saw's hit test sees it.
struct Rect {
    double x, y, w, h;
};

// On the design's two shapes the cutting rows are the design's heights while the robot grows with
// the mean scale, so the parts' and the saw's sizes must keep every row biting into its part. (On
// every other shape the machine comes in level with the part; the maker's screen tests cut every
// part there.)
TEST(MakerRobot, EachCuttingRowMeetsItsPartsTargetOnTheDesignShapes) {
    const struct { double w, h; } windows[] = {{768, 1024}, {1536, 2048}};
    for (const auto& window : windows) {
        double effectiveH = window.h;
        double k = (window.w / 728.0 + effectiveH / 1024.0) / 2.0; // sprite scale
        auto designY = [&](double y) { return y * effectiveH / 1024.0; };
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(std::to_string(int(window.w)) + "x" + std::to_string(int(window.h)) +
                         format(" variant %d", n));
            auto size = [&](const char* part) {
                const auto& image = picture(format("Character-%d-", n) + part + ".png");
                return std::pair<double, double>(image.width(), image.height());
            };
            double ch = size("Chest").second;
            double ringH = picture("ring.png").height() * k;
            double cy = designY(122.88) + ringH + 1.293 * ch * k;
            // A child at fractions (fx, fy) of a parent of content size (w, h) centred at py.
            auto at = [&](double py, double h, double fy) { return py - h * k / 2 + fy * h * k; };
            double hh = size("Hands").second, lh = size("Legs").second;
            double dh = size("Head").second, nh = size("Nose").second, eh = size("Eyes").second;
            double hands = at(cy, ch, 0.14), legs = at(cy, ch, -0.54), head = at(cy, ch, 1.3);
            double nose = at(head, dh, 0.38), eyes = at(head, dh, 0.48);
            // Every part is drawn at the screen scale, centred on its position; the blade too,
            // its disc centred on the point it turns about.
            const struct {
                const char* part;
                double row, middle, height;
            } rows[] = {
                {"nose", 821.248, nose, nh * k},  {"head", 821.248, head, dh * k},
                {"eyes", 821.248, eyes, eh * k},  {"chest", 716.8, cy, ch * k},
                {"hands", 696.32, hands, hh * k}, {"legs", 532.48, legs, lh * k},
            };
            const auto& machine = picture("Cutter-1.png");
            const auto& blade = picture("Cutter-2.png");
            const game::art::WorkingEnd* saw = nullptr;
            for (const game::art::WorkingEnd& end : game::art::kWorkingEnds) {
                if (std::string(end.picture) == "Cutter-2.png") saw = &end;
            }
            ASSERT_NE(saw, nullptr) << "the saw has no drawn disc";
            double r = saw->fractions.size.width * blade.width() * k / 2;
            for (const auto& row : rows) {
                SCOPED_TRACE(row.part);
                // The disc turns about (0.002, 0.05) of the machine. Moving sideways on the row,
                // it must bite into the part deeply enough for the machine to keep that row,
                // with a few pixels to spare.
                double mh = machine.height() * k;
                double centre = designY(row.row) - mh / 2 + 0.05 * mh;
                double bite = std::min(centre + r, row.middle + row.height / 2) -
                              std::max(centre - r, row.middle - row.height / 2);
                EXPECT_GE(bite, std::min(2 * r, row.height) * game::NoseScreen::kRowBite + 4);
            }
            if (window.w == 768) {
                // The final screen's robot stands on its ring where the repaired robot stood.
                double finalChestY = 81.92 + ringH + 1.293 * ch * k;
                double feet = finalChestY - ch * k / 2 - 0.54 * ch * k - lh * k / 2;
                Placement station = stationRobot();
                EXPECT_NEAR(feet, station.y - station.h / 2, 8);
            }
        }
    }
}

TEST(ToolDial, SlotsOnTheDiscRimHoldIconsThatDoNotOverlap) {
    const auto& disc = picture("Emty-Butt2.png");
    const Fraction slots[] = {{0.29, 1.03}, {0.72, 0.93}, {1.0, 0.72},
                              {1.04, 0.36}, {0.8, 0.06},  {0.3, -0.03}};
    double icon = picture("Hammer-1.png").width();
    for (size_t i = 0; i + 1 < std::size(slots); ++i) {
        double dx = (slots[i + 1].x - slots[i].x) * disc.width();
        double dy = (slots[i + 1].y - slots[i].y) * disc.height();
        EXPECT_GE(std::hypot(dx, dy), icon * 0.95) << i;
    }
    // Rotated half a turn about the left edge, the disc and its icons leave the screen.
    EXPECT_LE(1.04 * disc.width() + icon / 2, 300);
}

// A pixel of a picture at (x, y) pixels from its top left.
std::uint32_t pixelFromTop(const engine::Image& image, double x, double y) {
    return image.pixel(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

// The battery hatch shows what it holds through the lid's window: the dark space on the robots
// that arrive (selection), the fitted cell's charge on every station after the battery's; the
// station's own lid leaves the window clear, so the compartment or the cell shows through.
TEST(WorkshopRobot, TheHatchWindowShowsTheFittedCellOnceTheRobotIsCharged) {
    // The compartment's centre: x = 0.5 - 0.068 * lid width / robot width, y = 0.588 from below.
    const double fx = 0.5 - 0.068 * 100.0 / 516.0;
    const double fy = 0.588;
    for (int n = 1; n <= 4; ++n) {
        const struct {
            const char* prefix;
            bool charged;
        } pictures[] = {
            {"Character-dirty-", true}, {"Character-clean-", true}, {"Char-select-", false}};
        for (const auto& kind : pictures) {
            std::string name = kind.prefix + std::to_string(n) + ".png";
            SCOPED_TRACE(name);
            const auto& robot = picture(name);
            ASSERT_GT(robot.width(), 0);
            // In the window, left of the bolt and right of the cell's cap.
            std::uint32_t seen =
                pixelFromTop(robot, fx * robot.width() - 8, (1 - fy) * robot.height() + 9);
            bool charged = engine::greenOf(seen) > 150 && engine::redOf(seen) < 170 &&
                           engine::blueOf(seen) < 120;
            bool dark = engine::redOf(seen) < 60 && engine::greenOf(seen) < 60;
            EXPECT_TRUE(kind.charged ? charged : dark) << std::hex << seen;
        }
        const auto& lid = picture("cell" + std::to_string(n) + ".png");
        EXPECT_EQ(engine::alphaOf(pixelFromTop(lid, lid.width() / 2.0 + 12, lid.height() / 2.0)), 0)
            << "the lid's window is clear";
    }
}

// The shine on heads 3 and 4 sat outside their outlines; now nothing is drawn there.
TEST(MakerRobot, TheHeadsShineStaysInsideTheirOutlines) {
    const struct {
        const char* name;
        double x, y; // Where the stripe stuck out, pixels from the top left.
    } cases[] = {{"Character-3-Head.png", 24, 25},
                 {"Character-3-Head.png", 26, 22},
                 {"Character-4-Head.png", 24, 54},
                 {"Character-4-Head.png", 32, 52}};
    for (const auto& c : cases) {
        EXPECT_EQ(engine::alphaOf(pixelFromTop(picture(c.name), c.x, c.y)), 0) << c.name;
    }
}

// Copies of the sample apps' pictures saved without alpha keep clean corners.
TEST(BuiltAssets, PromotionSamplesAreOpaqueToTheirCorners) {
    for (int n = 1; n <= 3; ++n) {
        std::string name = "promo-sample-" + std::to_string(n) + ".png";
        const auto& image = picture(name);
        ASSERT_GT(image.width(), 0) << name;
        int clear = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                clear += engine::alphaOf(image.pixel(x, y)) < 255;
        }
        EXPECT_EQ(clear, 0) << name;
    }
}

// The cutter's mark on each part is a steel plate with a bolt, not a red target.
TEST(MakerRobot, TheCuttersMarkIsSteelNotARedTarget) {
    const auto& mark = picture("collide.png");
    int red = 0;
    for (int y = 0; y < mark.height(); ++y) {
        for (int x = 0; x < mark.width(); ++x) {
            std::uint32_t p = mark.pixel(x, y);
            red += engine::redOf(p) > 180 && engine::greenOf(p) < 110;
        }
    }
    EXPECT_EQ(red, 0);
}

} // namespace
