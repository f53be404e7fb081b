/*
 * Builds the promotion popup from values in the settings store and runs it until it is removed.
 * createScreen reads those values and either assembles the whole popup or calls giveUp, so create
 * can return a layer that has nothing to show and that onEnter then takes away. prepareAhead may
 * run earlier; it leaves one decoded picture in a shared slot, which takeAppPicture empties. The
 * Not-now button slides the panel out before removal, while OK passes the link check and the
 * parental gate, then sends the host message, reports the download and removes the layer at once.
 */
#include "game/promo/show_cross_promo.h"

#include "engine/actions/call_func.h"
#include "engine/actions/move_to.h"
#include "engine/actions/sequence.h"
#include "engine/base/background_work.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/services/http_request.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/core/parental_gate.h"
#include "game/core/utils.h"
#include "game/promo/detail_for_cross_promotion.h"
#include "game/promo/promo_config.h"
#include "game/promo/store_link.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace game {

namespace {

// The largest 32-bit int, which keeps the button menu above the picture and labels on the panel.
constexpr int kTopZOrder = 2147483647;
constexpr const char* kOkButton = "cp_ok_button.png";

// The popup's own pictures, decoded ahead with the promoted app's.
const std::vector<std::string> kPopupPictures = {
    "cp_transparent_bg.png",  "cp_popup_bg.png",      "cp_ok_button.png",
    "cp_ok_button_hover.png", "cp_notnow_button.png", "cp_notnow_button_hover.png"};

// The promoted app's picture as the worker decodes it, for the next popup.
struct AppPictureAhead {
    // The file the job was started for; takeAppPicture compares it with the path it is asked for,
    // so a picture decoded for an earlier app is not shown for this one.
    std::string path;
    // Shared with the worker's lambda, so replacing or emptying the slot does not free an image
    // that the job is still writing.
    std::shared_ptr<engine::Image> image;
    engine::BackgroundWork::Handle job;
};
// Holds at most one picture: a second prepareAhead replaces the first. The slot has no lock of its
// own, and the worker reaches only the image, through its own pointer.
AppPictureAhead& appPictureAhead() {
    static AppPictureAhead ahead;
    return ahead;
}

// The picture at `path`: the one decoded ahead when it is that file, else decoded now. Loaded past
// the texture cache: a later download may reuse this file name with a new picture.
engine::Image takeAppPicture(const std::string& path) {
    // Empties the slot whatever happens next, so a picture is handed out at most once and one for
    // another path is dropped.
    AppPictureAhead ahead = std::exchange(appPictureAhead(), {});
    if (path.empty()) return {};
    if (ahead.job && ahead.path == path) {
        // Must come before the image is read, because the worker writes through the same pointer.
        engine::BackgroundWork::shared().finishNow(ahead.job);
        // An empty result is not final: the code falls through and loads the file once more on
        // this thread.
        if (ahead.image && !ahead.image->empty()) return std::move(*ahead.image);
    }
    return engine::Image::loadFile(path);
}

} // namespace

void ShowCrossPromo::prepareAhead() {
    // With no path stored the slot stays as it was; a leftover entry is still weeded out by the
    // path comparison in takeAppPicture.
    std::string path = engine::SettingsStore::shared().getString(keys::kAppToShowImageBuffer);
    if (!path.empty()) {
        auto image = std::make_shared<engine::Image>();
        // The lambda copies the pointer and the path, so the job depends neither on these locals
        // nor on the slot.
        engine::BackgroundWork::Handle job = engine::BackgroundWork::shared().run(
            [image, path] { *image = engine::Image::loadFile(path); }, nullptr);
        appPictureAhead() = {path, image, job};
    }
    // Two windows of pixels hold the backdrop and the panel.
    engine::Size window = engine::Director::shared().getWinSize();
    // Eight bytes for each window pixel are two windows at four bytes a pixel: a window of 768 by
    // 1024 gives 6,291,456.
    engine::TextureCache::shared().decodeAlsoAhead(
        kPopupPictures, 8 * static_cast<std::size_t>(window.width * window.height));
}

ShowCrossPromo* ShowCrossPromo::create() {
    return engine::autoreleased(new ShowCrossPromo, &ShowCrossPromo::init);
}

bool ShowCrossPromo::init() {
    if (!engine::Layer::init()) return false;
    // Set before createScreen, which places the backdrop and panel by it.
    win_ = engine::Director::shared().getWinSize();
    createScreen();
    return true;
}

void ShowCrossPromo::onEnter() {
    engine::Layer::onEnter();
    // During create the layer has no parent yet, so the removal inside giveUp did nothing; the
    // flag lets it be repeated here, where there is a parent to leave.
    if (gaveUp_) removeSceneFromParent();
}

// Checks the name, the link, the popup's own pictures and the app's picture in that order, and
// gives up at the first that fails. Children added before a late failure stay on the layer and go
// with it.
void ShowCrossPromo::createScreen() {
    auto& store = engine::SettingsStore::shared();
    engine::log("SHow Cros promotion 2");
    name_ = store.getString(keys::kAppToShowName);
    // The size counts bytes, and three or fewer are taken as no app: "abc" gives up, "abcd" goes
    // on.
    if (name_.size() <= 3) {
        giveUp();
        return;
    }
    storeLink_ = store.getString(keys::kAppToShowUrl);
    if (std::string why = storeLinkRefusal(storeLink_); !why.empty()) {
        // No popup offers a link that OK would not open; the next showing draws another app.
        engine::log("Promotion: the link of %s is refused, %s; no popup for it", name_.c_str(),
                    why.c_str());
        giveUp();
        DetailForCrossPromotion::create()->setNextItemtoShow();
        return;
    }
    promoText_ = store.getString(keys::kAppToShowPromo);
    imageUrl_ = store.getString(keys::kAppToShowImageUrl);
    imagePath_ = store.getString(keys::kAppToShowImageBuffer);

    backdrop_ = engine::Sprite::create("cp_transparent_bg.png");
    panel_ = engine::Sprite::create("cp_popup_bg.png");
    if (!backdrop_ || !panel_) {
        engine::log("ShowCrossPromo: the popup's pictures are missing");
        giveUp();
        return;
    }
    Utils::makeFullSize(backdrop_);
    backdrop_->setPosition(win_.width / 2, win_.height / 2);
    addChild(backdrop_, 0);

    Utils::makeMultiResolution(panel_);
    // On a phone the panel grows until its buttons are big enough for a finger.
    if (engine::Sprite* button = engine::Sprite::create(kOkButton))
        Utils::fitTouchTargets(panel_, button->getContentSize());
    // Starts wholly below the window: a panel 500 high has its centre at -300 and so its top edge
    // at -50.
    panel_->setPosition(0.5f * win_.width, -0.6f * panel_->boundingBox().size.height);
    addChild(panel_, 0);

    engine::Image picture = takeAppPicture(imagePath_);
    if (!picture.empty()) {
        appImage_ = engine::Sprite::createWithTexture(
            engine::Texture::fromImage(std::move(picture), imagePath_).get());
    }
    // Covers both a picture that could not be decoded and a sprite that could not be made from it.
    if (!appImage_) {
        engine::log("ShowCrossPromo: no image of %s at \"%s\"", name_.c_str(), imagePath_.c_str());
        giveUp();
        return;
    }
    // The unscaled size, because children of the panel are placed in its own units; the panel's
    // scale then applies to them as well.
    const engine::Size panelSize = panel_->getContentSize();
    appImage_->setPosition(0.1f * panelSize.width, 0.82f * panelSize.height);
    appImage_->setScale(appImage_->getScale() * 0.3f);
    panel_->addChild(appImage_);

    // The labels lie on the panel, which is already scaled for the window: their sizes, window
    // pixels, are given in the panel's units, or the window's stretch would count twice.
    const float panelScale = panel_->getScaleX();
    // If getWidth(25) comes to 50 window pixels and the panel's scale is 2, the font size is 25
    // units, which the panel draws at 50 pixels again.
    titleLabel_ = engine::Label::create(name_, "bold", Utils::getWidth(25) / panelScale,
                                        {0.6f * panelSize.width, 0.3f * panelSize.height},
                                        engine::TextAlignment::Left);
    // Anchored at its top left corner, so the position is where the text starts, and longer text
    // runs down and to the right from there.
    titleLabel_->setAnchorPoint({0, 1});
    titleLabel_->setColor(1, 0, 0);
    titleLabel_->setPosition(0.22f * panelSize.width, 0.91f * panelSize.height);
    panel_->addChild(titleLabel_);

    promoLabel_ = engine::Label::create(promoText_, "", Utils::getWidth(20) / panelScale,
                                        {0.7f * panelSize.width, 0.2f * panelSize.height},
                                        engine::TextAlignment::Left);
    promoLabel_->setAnchorPoint({0, 1});
    promoLabel_->setColor(0, 0, 0);
    promoLabel_->setPosition(0.2f * panelSize.width, 0.63f * panelSize.height);
    panel_->addChild(promoLabel_);

    okItem_ = engine::MenuItemImage::create(kOkButton, "cp_ok_button_hover.png",
                                            [this](engine::Ref*) { okButtonClick(); });
    notNowItem_ =
        engine::MenuItemImage::create("cp_notnow_button.png", "cp_notnow_button_hover.png",
                                      [this](engine::Ref*) { notNowButtonClick(); });
    buttonMenu_ = engine::Menu::create();
    // With the menu at the panel's origin, the item positions below are plain panel coordinates.
    buttonMenu_->setPosition(0, 0);
    // Either item may be null; the popup then shows without that button.
    if (okItem_) {
        okItem_->setPosition(0.25f * panelSize.width, 0.2f * panelSize.height);
        buttonMenu_->addChild(okItem_);
    }
    if (notNowItem_) {
        notNowItem_->setPosition(0.75f * panelSize.width, 0.2f * panelSize.height);
        buttonMenu_->addChild(notNowItem_);
    }
    panel_->addChild(buttonMenu_, kTopZOrder);

    animateScreenFromTop();

    // The next showing offers a newly drawn app; its image downloads while this one shows.
    DetailForCrossPromotion::create()->setNextItemtoShow();
}

void ShowCrossPromo::giveUp() {
    gaveUp_ = true;
    removeSceneFromParent();
}

// Rises slightly past the middle and settles back: in a window 1000 high the panel goes to 520,
// then to 500, with its x unchanged.
void ShowCrossPromo::animateScreenFromTop() {
    const float x = panel_->getPosition().x;
    panel_->runAction(engine::Sequence::create({
        engine::MoveTo::create(0.6f, {x, 0.52f * win_.height}),
        engine::MoveTo::create(0.07f, {x, 0.5f * win_.height}),
    }));
}

// The panel leaves over the top edge after a short dip. With a window 1000 high and a panel 500
// high it moves to 480, then to 1300, where its lower edge is at 1050. The removal is the last
// step because it takes down the panel that runs the sequence.
void ShowCrossPromo::animateScreentoDown() {
    // A second press while the panel leaves would queue a second removal.
    if (leaving_) return;
    leaving_ = true;
    const float x = panel_->getPosition().x;
    // The rise may still be running; two moves on one panel would fight.
    panel_->stopAllActions();
    panel_->runAction(engine::Sequence::create({
        engine::MoveTo::create(0.07f, {x, 0.48f * win_.height}),
        engine::MoveTo::create(0.6f, {x, win_.height + 0.6f * panel_->boundingBox().size.height}),
        engine::CallFunc::create([this] { removeSceneFromParent(); }),
    }));
}

void ShowCrossPromo::notNowButtonClick() {
    animateScreentoDown();
}

// The user and device values are read from the store at the moment of the call. The app's name
// comes from name_ instead, because createScreen has already asked for the next app by then.
std::string ShowCrossPromo::trackingUrl() const {
    auto& store = engine::SettingsStore::shared();
    const PromoConfig& config = PromoConfig::shared();
    auto encoded = [&store](const char* key) {
        return PromoConfig::percentEncode(store.getString(key));
    };
    return config.url("/download.php",
                      {
                          {"user_id", encoded(keys::kUuid)},
                          {"device_name", encoded(keys::kDeviceName)},
                          {"os_version", encoded(keys::kVersionName)},
                          {"downloaded", PromoConfig::percentEncode(name_)},
                          {"current_date", encoded(keys::kCurrentDate)},
                          {"bundle_id", encoded(keys::kPackageName)},
                          {"platform", "IOS"},
                          {"brand_id", PromoConfig::percentEncode(config.downloadBrandId)},
                      });
}

void ShowCrossPromo::okButtonClick() {
    // Checked when the popup was built; checked again so that no later path can skip it.
    if (!storeLinkRefusal(storeLink_).empty()) {
        // A refused link closes the popup at once, with no slide, host message or report.
        removeSceneFromParent();
        return;
    }
    // The popup stays in place here; openPromotedApp removes it once the gate has let the call
    // through.
    ParentalGate::guard([this] { openPromotedApp(); });
}

void ShowCrossPromo::openPromotedApp() {
    std::string url = trackingUrl();
    HostBridge::shared().send(messages::kOpenCrossPromoteApp, {{messages::kAppUrl, storeLink_}});
    hitToServer(url);
    // Kept last, since the removal may release this object and the steps above still use its
    // members.
    removeSceneFromParent();
}

void ShowCrossPromo::hitToServer(const std::string& url) {
    // By now the store link has already gone to the host, so a missing server costs only the
    // report.
    if (!PromoConfig::shared().hasServer()) {
        engine::log("Promotion: no promotion server configured; the download is not reported");
        return;
    }
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setMethod(engine::HttpMethod::Get);
    request->setTarget(this);
    request->setResponseCallback(
        [this](engine::HttpClient* client, engine::HttpResponse* response) {
            onHttpRequestCompleted(client, response);
        });
    engine::HttpClient::shared().send(request);
}

// The outcome is only logged: a failed report is not sent again and changes nothing for the
// player.
void ShowCrossPromo::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    const std::string& tag = response->getHttpRequest()->getTag();
    if (!tag.empty()) engine::log("%s completed", tag.c_str());
    engine::log("response code: %ld", response->getResponseCode());
    if (!response->isSucceed()) {
        engine::log("response failed");
        engine::log("error buffer: %s", response->getErrorBuffer().c_str());
    }
}

void ShowCrossPromo::removeSceneFromParent() {
    // The parent check makes calls without a parent harmless, as when giveUp runs during create.
    if (getParent()) removeFromParentAndCleanup(true);
}

} // namespace game
