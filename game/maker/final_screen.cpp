#include "game/maker/final_screen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <sstream>

#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/transition.h"
#include "engine/render/image.h"
#include "engine/scene/menu_item_image.h"
#include "engine/scene/render_texture.h"
#include "engine/services/files.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/host_messages.h"
#include "game/core/parental_gate.h"
#include "game/core/rewards.h"
#include "game/core/screen_layer.h"
#include "game/core/stand_in.h"
#include "game/core/utils.h"
#include "game/maker/nose_screen.h"
#include "game/menus/robot_selection.h"

namespace game {

namespace {

constexpr const char* kBackgroundImage = "BG1.png";
constexpr const char* kRingImage = "ring.png";
constexpr const char* kButtonSound = "playButton.mp3";
constexpr engine::Point kRingPoint{384, 81.92f};
constexpr int kChestDialZ = 4;
// Between the share and save buttons, above the robot, below the settings overlay.
constexpr int kSaveFailedZ = 5;
constexpr engine::Point kSaveFailedWindowFraction{0.5f, 0.2f};
// The flash and the shrinking picture cover everything but the settings overlay.
constexpr std::size_t kShareButton = 0;
constexpr std::size_t kSaveButton = 1;
constexpr int kPictureSignZ = 26;

struct Button {
    const char* normal;
    const char* selected;
    void (FinalScreen::*callback)();
    engine::Point windowFraction;
};
// In this order: showPictureTaken names the share and save buttons by their place here.
constexpr Button kButtons[] = {
    {"facebook.png", "facebook-hover.png", &FinalScreen::fbClick, {0.15f, 0.2f}},
    {"camra.png", "camra-hover.png", &FinalScreen::saveClick, {0.85f, 0.2f}},
    {"Next-Robot-button-1.png", "Next-Robot-button-2.png", &FinalScreen::nextClick, {0.15f, 0.85f}},
};

// Standard stream formatting of a float: six significant digits and no trailing zeros.
std::string floatText(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Schedule keys and delays, in seconds.
constexpr const char* kCallAddKey = "callAdd";
constexpr float kCallAddDelay = 1.8f;
constexpr const char* kSparePictureKey = "sparePicture";
constexpr float kArrivalCheckSeconds = 0.1f;
constexpr const char* kLetGoOfSparePictureKey = "letGoOfSparePicture";

} // namespace

engine::Scene* FinalScreen::scene() {
    return sceneWithLayer<FinalScreen>();
}

FinalScreen* FinalScreen::create() {
    return createScreenLayer<FinalScreen>();
}

FinalScreen::~FinalScreen() {
    // A screen that never left (its run ended) still has its picture's answer given.
    finishPicturesInFlight();
    removeAllChildrenWithCleanup(true);
}

void FinalScreen::onExit() {
    finishPicturesInFlight();
    letGoOfSparePicture();
    engine::Layer::onExit();
}

bool FinalScreen::init() {
    if (!engine::Layer::init()) return false;
    setBackKeyEnabled(true);
    windowSize_ = engine::Director::shared().getWinSize();

    settings_ = addSettingsOverlay(this);

    choices_ = readBodyPartChoices();

    addWindowBackground(this, kBackgroundImage);

    // Unlike on the maker screen, the ring stays visible under the robot.
    ring_ = spriteOrStandIn(kRingImage);
    Utils::makeMultiResolution(ring_);
    addChild(ring_, 1);
    ring_->setPosition(Utils::getWidth(kRingPoint.x), Utils::getHeight(kRingPoint.y));
    robot_ =
        assembleRobot(this, ring_, choices_, NoseScreen::kChestBuildFactor, false, kChestDialZ);

    std::vector<engine::MenuItem*> items;
    for (std::size_t i = 0; i < std::size(kButtons); ++i) {
        const Button& button = kButtons[i];
        auto callback = button.callback;
        auto* item =
            engine::MenuItemImage::create(button.normal, button.selected,
                                          [this, callback](engine::Ref*) { (this->*callback)(); });
        if (!item) continue;
        Utils::makeMultiResolution(item);
        item->setPosition(windowSize_.width * button.windowFraction.x,
                          windowSize_.height * button.windowFraction.y);
        items.push_back(item);
        buttonItems_[i] = item;
    }
    buttonMenu_ = engine::Menu::createWithItems(items);
    buttonMenu_->setPosition(0, 0);
    addChild(buttonMenu_, 0);

    saveFailedSign_ = engine::Sprite::create(kSaveFailedImage);
    if (saveFailedSign_) {
        Utils::makeMultiResolution(saveFailedSign_);
        saveFailedSign_->setPosition(windowSize_.width * kSaveFailedWindowFraction.x,
                                     windowSize_.height * kSaveFailedWindowFraction.y);
        saveFailedSign_->setVisible(false);
        addChild(saveFailedSign_, kSaveFailedZ);
    }

    pictureSign_ = engine::Node::create();
    addChild(pictureSign_, kPictureSignZ);

    startFlurry(screens::kFinalScreen);
    scheduleOnce([this](float) { callAdd(); }, kCallAddDelay, kCallAddKey);
    // Not during the way in, while the screen left is still held.
    schedule([this](float dt) { makeSparePictureOnceArrived(dt); }, kSparePictureKey,
             kArrivalCheckSeconds);
    return true;
}

void FinalScreen::makeSparePictureOnceArrived(float) {
    if (engine::Director::shared().isInTransition()) return;
    unschedule(kSparePictureKey);
    makeSparePicture();
}

void FinalScreen::makeSparePicture() {
    auto w = static_cast<int>(windowSize_.width);
    auto h = static_cast<int>(windowSize_.height);
    if (spare_.isPending() || w <= 0 || h <= 0) return;
    spare_.prepare(w, h);
}

void FinalScreen::letGoOfSparePicture() {
    unschedule(kLetGoOfSparePictureKey);
    spare_.reset();
}

bool FinalScreen::hasSparePicture() const {
    return spare_.isReady();
}

engine::RenderTexture* FinalScreen::newPicture() {
    if (hasSparePicture()) {
        engine::Image pixels =
            spare_.take(static_cast<int>(windowSize_.width), static_cast<int>(windowSize_.height));
        letGoOfSparePicture();
        return engine::RenderTexture::create(std::move(pixels));
    }
    return engine::RenderTexture::create(static_cast<int>(windowSize_.width),
                                         static_cast<int>(windowSize_.height));
}

template <typename SaveAndSend>
void FinalScreen::takePicture(bool handedOn, SaveAndSend saveAndSend) {
    // A save names its file by the counter an earlier save may still change, and a share
    // replaces the file an earlier share is writing: those wait; the other kind goes on.
    if (std::ranges::any_of(picturesInFlight_, [&](const PictureInFlight& earlier) {
            return earlier.handedOn == handedOn;
        }))
        finishPicturesInFlight();
    helping::playSounds(kButtonSound);
    buttonMenu_->setVisible(false);
    // The answer to an earlier picture is not part of this one.
    pictureSign_->setVisible(false);

    HostParams params{{messages::kWidth, floatText(windowSize_.width)},
                      {messages::kHeight, floatText(windowSize_.height)}};

    // Held after this one: the pictures on their way and the one the sign shows.
    bool alone = picturesInFlight_.empty() && pictureSign_->getChildrenCount() == 0;
    engine::RenderTexture* picture = newPicture();
    if (picture) {
        picture->begin();
        if (engine::Scene* running = engine::Director::shared().getRunningScene()) {
            picture->visitNode(running);
        }
        picture->end();
        // Asked for before this picture's encode, which would hold the worker for longer than
        // a child takes to tap the other button.
        if (alone) {
            makeSparePicture();
            scheduleOnce([this](float) { letGoOfSparePicture(); }, Rewards::kPictureSignSeconds,
                         kLetGoOfSparePictureKey);
        }
        saveAndSend(*picture, params);
    } else {
        engine::log("FinalScreen: no picture can be taken of a %gx%g window", windowSize_.width,
                    windowSize_.height);
    }

    buttonMenu_->setVisible(true);
    pictureSign_->setVisible(true);
}

void FinalScreen::showPictureTaken(engine::RenderTexture& picture, bool handedOn) {
    std::size_t index = handedOn ? kShareButton : kSaveButton;
    engine::Point at(windowSize_.width * kButtons[index].windowFraction.x,
                     windowSize_.height * kButtons[index].windowFraction.y);
    float buttonTop = buttonItems_[index] ? buttonItems_[index]->boundingBox().size.height / 2 : 0;
    // The thumbnail settles just above the button that took it.
    float half = windowSize_.height * Rewards::kThumbnailScale / 2;
    Rewards::PictureLook look;
    look.corner = {at.x, at.y + buttonTop + half + windowSize_.height * 0.02f};
    look.badge = handedOn ? Rewards::kSharedBadge : Rewards::kSavedBadge;
    look.handedOn = handedOn;
    look.handOverAt = at;
    Rewards::showPictureTaken(pictureSign_, picture.getTexture(), look);
}

void FinalScreen::writePicture(engine::RenderTexture& picture, bool handedOn,
                               const std::string& fileName, const char* message, Written written) {
    engine::BackgroundWork::Handle job = picture.saveToFileInBackground(
        fileName, [this, at = &picture, fileName, message, written = std::move(written)](bool ok) {
            // Answers come in the order the pictures were taken (one worker, in order).
            auto done = std::ranges::find_if(picturesInFlight_, [at](const PictureInFlight& p) {
                return p.picture.get() == at;
            });
            if (done == picturesInFlight_.end()) return;
            engine::RefPtr<engine::RenderTexture> taken = std::move(done->picture);
            picturesInFlight_.erase(done);
            if (ok) {
                written(*taken);
                return;
            }
            // The host would be told of a file that is not there: tell the child instead.
            engine::log("FinalScreen: %s could not be written; \"%s\" is not sent",
                        fileName.c_str(), message);
            showSaveFailedSign();
        });
    picturesInFlight_.push_back({job, &picture, handedOn});
    // Whatever the game sends next, the host hears of this picture first.
    HostBridge::shared().keepOrderWith(job);
}

void FinalScreen::finishPicturesInFlight() {
    // Oldest first, so the answers keep their order; each answer removes its own entry.
    while (!picturesInFlight_.empty()) {
        engine::BackgroundWork::Handle job = picturesInFlight_.front().job;
        engine::BackgroundWork::shared().finishNow(job);
        if (!picturesInFlight_.empty() && picturesInFlight_.front().job == job)
            picturesInFlight_.erase(picturesInFlight_.begin());
    }
}

void FinalScreen::showSaveFailedSign() {
    if (!saveFailedSign_) return;
    saveFailedSign_->stopAllActions();
    saveFailedSign_->setOpacity(0);
    saveFailedSign_->setVisible(true);
    saveFailedSign_->runAction(engine::Sequence::create(
        {engine::FadeIn::create(kSaveFailedFadeIn), engine::DelayTime::create(kSaveFailedShown),
         engine::FadeOut::create(kSaveFailedFadeOut),
         engine::CallFunc::create([sign = saveFailedSign_] { sign->setVisible(false); })}));
}

void FinalScreen::saveClick() {
    takePicture(false, [this](engine::RenderTexture& picture, const HostParams& params) {
        auto& store = engine::SettingsStore::shared();
        // A counter damaged outside the game starts again from 0 rather than naming "-1".
        int number = std::max(store.getInt(keys::kScreenShotNumber), 0);
        char name[64];
        std::snprintf(name, sizeof name, "%s%d%s", kScreenShotPrefix, number, kScreenShotSuffix);
        std::string fileName = name;
        writePicture(picture, false, fileName, messages::kSaveInPhotoGallery,
                     [this, &store, number, fileName,
                      params = HostParams(params)](engine::RenderTexture& written) mutable {
                         // The counter wraps instead of overflowing; the files kept are chosen by
                         // age, not number.
                         store.setInt(keys::kScreenShotNumber, number == INT_MAX ? 0 : number + 1);
                         engine::FileUtils::keepNewestFiles(
                             engine::FileUtils::shared().writablePath(), kScreenShotPrefix,
                             kScreenShotSuffix, kKeptScreenShots);
                         params[messages::kFileName] = fileName;
                         HostBridge::shared().send(messages::kSaveInPhotoGallery, params);
                         showPictureTaken(written, false);
                     });
    });
}

void FinalScreen::fbClick() {
    // Sharing leaves the app, so a grown-up opens it; the picture is taken once the gate is gone.
    ParentalGate::guard([this] { sharePicture(); });
}

void FinalScreen::sharePicture() {
    takePicture(true, [this](engine::RenderTexture& picture, const HostParams& params) {
        writePicture(picture, true, kSharePicture, messages::kCallFaceBookFromGameScreen,
                     [this, params](engine::RenderTexture& written) {
                         HostBridge::shared().send(messages::kCallFaceBookFromGameScreen, params);
                         showPictureTaken(written, true);
                     });
    });
}

void FinalScreen::nextClick() {
    helping::playSounds(kButtonSound);
    finishFlurry(screens::kFinalScreen);
    slideToScene(RobotSelection::scene(), 1.0f);
}

void FinalScreen::onBackKey() {
    backToMainMenu(screens::kFinalScreen);
}

void FinalScreen::callAdd() {
    HostBridge::shared().send(messages::kCallLeadBoltDialog);
}

} // namespace game
