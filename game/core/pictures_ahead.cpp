#include "game/core/pictures_ahead.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "engine/core/director.h"
#include "engine/render/texture.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/hint.h"
#include "game/core/host_messages.h"
#include "game/core/rewards.h"
#include "game/maker/body_parts.h"
#include "game/maker/robot_assembly.h"

namespace game {

namespace {

// A screen's pictures: "%d" stands for the chosen robot; `bodyParts` adds the robot the maker
// and the final screen build from the stored choices. The largest come first, so a tight budget
// still takes what is slowest to decode.
struct ScreenPictures {
    const char* screen;
    std::vector<const char*> pictures;
    bool bodyParts = false;
    std::vector<const char*> next;
    // Every variant of every part, and their popup pictures (the maker).
    bool partVariants = false;
    // What the screen shows only once it is played (the robots Next and Back bring): decoded
    // ahead by the screen itself, not by the screen before, where they would wait beside the
    // other ways it leads to.
    std::vector<const char*> played = {};
};

// The panel the maker's part variants are offered on.
constexpr const char* kPartPopupPanel = "Popup.png";

// The stations share their frame: the background, the bench, the robot, the tool dial and every
// damage overlay.
#define BOLTWICK_STATION_FRAME                                                                     \
    "cleaning-bg.png", "cleaning-table.png", "Character-dirty-%d.png", "tray.png", "ring.png",     \
        "Emty-Butt.png", "Emty-Butt2.png", "Dial-1.png", "Setting-button-1.png",                   \
        "Setting-button-2.png", "Bettry-1.png", "Hammer-1.png", "Cleaning-1.png", "Oil-1.png",     \
        "Pelass-1.png", "Polish-1.png", "black_container.png", "blackDirt1.png", "blackDirt2.png", \
        "blackDirt3.png", "blackDirt4.png", "blackDirt5.png", "blackDirt6.png", "blackDirt7.png",  \
        "rust1.png", "rust2.png", "rust3.png", "rust4.png", "rust5.png", "rust6.png", "rust7.png", \
        "dent1.png", "dent2.png", "dent3.png", "dent4.png", "dent5.png", "screw2.png",             \
        "screw3.png", "screw4.png", "screw5.png", "screw6.png", "screw7.png", "screw8.png",        \
        "screw9.png"

const std::vector<ScreenPictures>& table() {
    static const std::vector<ScreenPictures> screensTable = {
        {screens::kMain,
         {"Splash-bg-2.png", "Character.png", "Logo.png", "Play-Butt-1.png", "Play-Butt-2.png",
          "More-Games-1.png", "More-Games-2.png", "Head.png", "Hand.png", "Spark.png", "ring.png"},
         false,
         {screens::kGameSelection}},
        {screens::kGameSelection,
         {"Doors-BG.png", "Cleaning-Door-1.png", "Cleaning-Door-2.png", "Making-Door-1.png",
          "Making-Door-2.png", "Setting-button-1.png", "Setting-button-2.png"},
         false,
         {screens::kRobotSelection, screens::kNoseScreen}},
        {screens::kRobotSelection,
         {"BG1.png", "character-select-banner.png", "Char-select-1.png", "Back-button-1.png",
          "Back-button-2.png", "Next-button-1.png", "Next-button-2.png", "ring.png"},
         false,
         {screens::kCellRobot},
         false,
         {"Char-select-2.png", "Char-select-3.png", "Char-select-4.png"}},
        {screens::kCellRobot,
         {BOLTWICK_STATION_FRAME, "Cell.png", "cell-black-space.png", "cell2.png", "current.png",
          "battery-help.png", "Bettry-2.png"},
         false,
         {screens::kHammerRobot}},
        {screens::kHammerRobot,
         {BOLTWICK_STATION_FRAME, "Hammer.png", "Hammer-2.png", "hammer-help.png"},
         false,
         {screens::kCleanerRobot}},
        {screens::kCleanerRobot,
         {BOLTWICK_STATION_FRAME, "Cleaning-tool-1.png", "Cleaning-tool-2.png", "Cleaning-2.png",
          "cleaner-help.png", "mainProgress.png", "progressBorder.png"},
         false,
         {screens::kOilRobot}},
        {screens::kOilRobot,
         {BOLTWICK_STATION_FRAME, "Oil.png", "OilClose.png", "Oil-2.png", "Dial-2.png",
          "oil-help.png"},
         false,
         {screens::kPlasRobot}},
        {screens::kPlasRobot,
         {BOLTWICK_STATION_FRAME, "Pelass.png", "Pelass-2.png", "indicator.png", "plass-help.png",
          "tool2.png", "tool3.png", "tool4.png", "tool5.png", "tool6.png", "tool7.png", "tool8.png",
          "tool9.png"},
         false,
         {screens::kPolishRobot}},
        {screens::kPolishRobot,
         {"cleaning-bg.png",
          "cleaning-table.png",
          "Character-clean-%d.png",
          "Character-dirty-%d.png",
          "ring.png",
          "Emty-Butt.png",
          "Emty-Butt2.png",
          "Dial-1.png",
          "Setting-button-1.png",
          "Setting-button-2.png",
          "Bettry-1.png",
          "Hammer-1.png",
          "Cleaning-1.png",
          "Oil-1.png",
          "Pelass-1.png",
          "Polish-1.png",
          "Polish-2.png",
          "Polish-tool-1.png",
          "Polish-tool-2.png",
          "Polish-disc-2.png",
          "black_mask.png",
          "polish-help.png",
          "chest.png",
          "chestR.png",
          "face.png",
          "faceR.png",
          "lower-body.png",
          "lower-bodyR.png",
          "hand-left-down.png",
          "hand-left-downR.png",
          "hand-left-up.png",
          "hand-left-upR.png",
          "hand-rite-down.png",
          "hand-rite-downR.png",
          "hand-rite-up.png",
          "hand-rite-upR.png",
          "leg-left-down.png",
          "leg-left-downR.png",
          "leg-left-up.png",
          "leg-left-upR.png",
          "leg-rite-down.png",
          "leg-rite-downR.png",
          "leg-rite-up.png",
          "leg-rite-upR.png"},
         false,
         {screens::kCleanRobot}},
        {screens::kCleanRobot,
         {"BG1.png", "Character-clean-%d.png", "Dial-1.png", "Next-button-1.png",
          "Next-button-2.png", "Setting-button-1.png", "Setting-button-2.png", "ring.png"},
         false,
         {screens::kGameSelection, screens::kNoseScreen}},
        {screens::kNoseScreen,
         {"making-bg.png",
          "making-table.png",
          "Cutter-1.png",
          "Cutter-2.png",
          "ring.png",
          "Emty-Butt.png",
          "Emty-Butt2.png",
          "Dial-1.png",
          "Next-button-1.png",
          "Next-button-2.png",
          "Setting-button-1.png",
          "Setting-button-2.png",
          "collide.png",
          "Head-1.png",
          "Head-2.png",
          "Nose-1.png",
          "Nose-2.png",
          "Eye 1.png",
          "Eye-2.png",
          "Chest-1.png",
          "Chest-2.png",
          "Hand-1.png",
          "Hand-2.png",
          "Leg-1.png",
          "Leg-2.png"},
         true,
         {screens::kFinalScreen},
         true},
        {screens::kFinalScreen,
         {"BG1.png", "ring.png", "Dial-1.png", "camra.png", "camra-hover.png", "facebook.png",
          "facebook-hover.png", "Next-Robot-button-1.png", "Next-Robot-button-2.png",
          "could-not-save.png", "Setting-button-1.png", "Setting-button-2.png"},
         true,
         {screens::kRobotSelection}},
    };
    return screensTable;
}

#undef BOLTWICK_STATION_FRAME

const ScreenPictures* find(const char* screenName) {
    for (const ScreenPictures& s : table())
        if (screenName && std::strcmp(s.screen, screenName) == 0) return &s;
    return nullptr;
}

void addOnce(std::vector<std::string>& names, std::string name) {
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
}

} // namespace

namespace {

// What a screen shows once it is built, without the part variants the maker offers as it is
// played.
std::vector<std::string> picturesAtBuild(const char* screenName, int robot) {
    std::vector<std::string> names;
    const ScreenPictures* screen = find(screenName);
    if (!screen) return names;
    for (const char* picture : screen->pictures) {
        if (!std::strstr(picture, "%d")) {
            addOnce(names, picture);
            continue;
        }
        // Before a robot is chosen its pictures are not known; four guesses would cost more
        // memory than the one that comes.
        if (robot < 1) continue;
        char name[64];
        std::snprintf(name, sizeof name, picture, robot);
        addOnce(names, name);
    }
    if (screen->bodyParts) {
        std::array<int, kBodyPartCount> choices = readBodyPartChoices();
        for (int i = 0; i < kBodyPartCount; ++i)
            addOnce(names, bodyPartImage(static_cast<BodyPart>(i), choices[i]));
    }
    // The shared helpers' pictures: the hint's hand on the screens that show a hint, the
    // confetti of the showcase, the picture sign of the final screen.
    auto is = [screenName](const char* name) { return std::strcmp(screenName, name) == 0; };
    bool station = is(screens::kCellRobot) || is(screens::kHammerRobot) ||
                   is(screens::kCleanerRobot) || is(screens::kOilRobot) ||
                   is(screens::kPlasRobot) || is(screens::kPolishRobot);
    if (station || is(screens::kRobotSelection) || is(screens::kNoseScreen))
        addOnce(names, Hint::kHandPicture);
    if (is(screens::kCleanRobot))
        for (const char* piece : Rewards::kConfettiImages)
            addOnce(names, piece);
    if (is(screens::kFinalScreen))
        for (const char* sign : {Rewards::kFlashImage, Rewards::kSavedBadge, Rewards::kSharedBadge})
            addOnce(names, sign);
    return names;
}

int chosenRobot() {
    return engine::SettingsStore::shared().getInt(keys::kRobotSelect);
}

void addPlayed(const char* screenName, std::vector<std::string>& names) {
    if (const ScreenPictures* screen = find(screenName))
        for (const char* picture : screen->played)
            addOnce(names, picture);
}

// What the running screen decodes for itself: what it shows when built and as it is played.
std::vector<std::string> ownPictures(const char* screenName, int robot) {
    std::vector<std::string> names = picturesAtBuild(screenName, robot);
    addPlayed(screenName, names);
    return names;
}

std::vector<std::string> ownPictures(const char* screenName) {
    return ownPictures(screenName, chosenRobot());
}

// The maker offers every variant of a part in its popup, and the one chosen replaces it.
void addVariantsOf(const BodyPartInfo& part, std::vector<std::string>& names) {
    addOnce(names, kPartPopupPanel);
    for (const char* popup : part.popupPictures)
        addOnce(names, popup);
    for (int variant = 1; variant <= kVariantCount; ++variant)
        addOnce(names, bodyPartImage(part.part, variant));
}

void addPartVariants(const char* screenName, std::vector<std::string>& names) {
    const ScreenPictures* screen = find(screenName);
    if (!screen || !screen->partVariants) return;
    for (const BodyPartInfo& part : kBodyParts)
        addVariantsOf(part, names);
}

} // namespace

std::vector<std::string> picturesOfScreen(const char* screenName) {
    std::vector<std::string> names = ownPictures(screenName);
    addPartVariants(screenName, names);
    return names;
}

std::vector<const char*> screensAfter(const char* screenName) {
    const ScreenPictures* screen = find(screenName);
    return screen ? screen->next : std::vector<const char*>{};
}

std::size_t decodeAheadBudget(engine::Size window) {
    auto windowBytes =
        static_cast<std::size_t>(window.width) * static_cast<std::size_t>(window.height) * 4u;
    return std::max<std::size_t>(16u << 20, 3 * windowBytes);
}

namespace {

// What the screens after this one show when built, with `robot` as the chosen robot, without
// what is already in `names`.
std::vector<std::string> picturesLater(const char* screenName, int robot,
                                       const std::vector<std::string>& names) {
    std::vector<std::string> later;
    // Until one repair run is complete the making door stays closed: the maker is no way on.
    bool makerClosed = std::strcmp(screenName, screens::kGameSelection) == 0 &&
                       engine::SettingsStore::shared().getBool(keys::kPlayingFirst);
    for (const char* next : screensAfter(screenName))
        if (!(makerClosed && std::strcmp(next, screens::kNoseScreen) == 0))
            for (std::string& picture : picturesAtBuild(next, robot))
                addOnce(later, std::move(picture));
    std::erase_if(later, [&](const std::string& picture) {
        return std::find(names.begin(), names.end(), picture) != names.end();
    });
    return later;
}

} // namespace

void decodePicturesAfter(const char* screenName) {
    // The screen's own pictures first: those it shows only as it is played (a tool taken up, a
    // help sign) were decoded ahead by the screen before and must stay.
    std::vector<std::string> names = picturesAtBuild(screenName, chosenRobot());
    // What the next screens show when built is not needed before this screen runs, nor what
    // the screen shows only once played that the screen before did not decode. A screen built
    // while another runs is switched to next: those wait until the one it replaces has let go
    // of its pictures, which keeps them out of the switch's peak, and the screen reads them
    // meanwhile without waiting for their decode. The maker's part variants wait for their
    // part to be cut (decodePicturesForPart).
    std::vector<std::string> later;
    addPlayed(screenName, later);
    for (std::string& picture : picturesLater(screenName, chosenRobot(), names))
        addOnce(later, std::move(picture));
    auto& director = engine::Director::shared();
    if (!director.getRunningScene()) {
        names.insert(names.end(), later.begin(), later.end());
        later.clear();
    }
    engine::TextureCache::shared().decodeAhead(names, later,
                                               decodeAheadBudget(director.getWinSize()));
}

void decodePicturesForRobot(const char* screenName, int robot) {
    if (robot < 1) robot = chosenRobot();
    // The screen runs already, so what comes after it is decoded at once; the new request lets
    // go of the robot the last one guessed.
    std::vector<std::string> names = ownPictures(screenName, robot);
    for (std::string& picture : picturesLater(screenName, robot, names))
        names.push_back(std::move(picture));
    engine::TextureCache::shared().decodeAhead(
        names, decodeAheadBudget(engine::Director::shared().getWinSize()));
}

void decodePicturesForPart(const char* screenName, BodyPart part) {
    const ScreenPictures* screen = find(screenName);
    if (!screen || !screen->partVariants) return;
    // The screen's own pictures hold the parts chosen so far; the variants of the part before
    // that were not chosen go with the last request.
    std::vector<std::string> names = ownPictures(screenName);
    addVariantsOf(bodyPartInfo(part), names);
    for (std::string& picture : picturesLater(screenName, chosenRobot(), names))
        names.push_back(std::move(picture));
    engine::TextureCache::shared().decodeAhead(
        names, decodeAheadBudget(engine::Director::shared().getWinSize()));
}

} // namespace game
