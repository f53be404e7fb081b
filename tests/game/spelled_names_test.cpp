// The names the game shares with the host app and keeps in the settings store are written here as
// the design spells them, so a misspelt constant fails here even where the other tests, which
// use the constants, would agree with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"

namespace {

// Pairs a constant from the game's headers with the text expected of it. The text is typed out by
// hand, because taking it from the constant would make the comparison prove nothing.
struct Spelling {
    const char* constant;
    const char* design;
};

// Goes through the whole list even after a mismatch, so one run reports each wrong name. The
// failure shows both texts, which is how the entry is found, since the reported place is the same
// for all of them.
void expectSpelledAsDesigned(const std::vector<Spelling>& names) {
    for (const Spelling& name : names) {
        // Converting one side to std::string makes this compare characters; two plain char
        // pointers would be compared by address.
        EXPECT_EQ(std::string(name.constant), name.design);
    }
}

TEST(SpelledNames, SettingsKeys) {
    namespace keys = game::keys;
    // A renamed key would leave values saved under the old name unread, so irregular forms such as
    // "sound_Id" and the three Ps of "APPP_" have to stay. A key added to the game is checked only
    // once it is listed here.
    expectSpelledAsDesigned({
        {keys::kIsFirst, "isFirst"},
        {keys::kSound, "sound"},
        {keys::kSoundId, "sound_Id"},
        {keys::kIsFirstSelection, "isFirstSelection"},
        {keys::kPlayingFirst, "playingFirst"},
        {keys::kFirstTimeAnim, "FirstTimeAnim"},
        {keys::kRobotSelect, "RobotSelect"},
        {keys::kHead, "head"},
        {keys::kNose, "nose"},
        {keys::kEyes, "eyes"},
        {keys::kChest, "chest"},
        {keys::kHands, "hands"},
        {keys::kLegs, "legs"},
        {keys::kScreenShotNumber, "screen_shot_number"},
        {keys::kShouldDownloadXml, "shouldDownloadXML"},
        {keys::kCpAppName, "cp_app_name"},
        {keys::kCpAppUrl, "cp_app_url"},
        {keys::kCpAppPromo, "cp_app_promo"},
        {keys::kCpAppImageUrl, "cp_app_image_url"},
        {keys::kAppToShowName, "APPP_TO_SHOW_NAME"},
        {keys::kAppToShowUrl, "APPP_TO_SHOW_URL"},
        {keys::kAppToShowPromo, "APPP_TO_SHOW_PROMO"},
        {keys::kAppToShowImageUrl, "APPP_TO_SHOW_IMAGE_URL"},
        {keys::kAppToShowImageBuffer, "APPP_TO_SHOW_IMAGE_BUFFER"},
        {keys::kParentalGate, "parentalGate"},
        {keys::kUuid, "UUID"},
        {keys::kDeviceName, "DEVICE_NAME"},
        {keys::kVersionName, "VERSION_NAME"},
        {keys::kCurrentDate, "CURRENT_DATE"},
        {keys::kPackageName, "PACKAGE_NAME"},
    });
}

TEST(SpelledNames, SettingsKeyListsInTheirOrder) {
    // Copied into a vector so that one comparison covers length, order and spelling: a seventh
    // part or two swapped ones would fail as well.
    std::vector<std::string> parts(std::begin(game::keys::kBodyParts),
                                   std::end(game::keys::kBodyParts));
    EXPECT_EQ(parts, (std::vector<std::string>{"head", "nose", "eyes", "chest", "hands", "legs"}));
    // The first launch seeds the promotion strings in this order.
    std::vector<std::string> promotion(std::begin(game::keys::kPromotionStrings),
                                       std::end(game::keys::kPromotionStrings));
    // The first four strings describe the app picked from the catalogue and the other five the app
    // prepared for showing. Both groups run name, link, text, picture address, and the second ends
    // with the path of the stored picture file.
    EXPECT_EQ(promotion, (std::vector<std::string>{
                             "cp_app_name", "cp_app_url", "cp_app_promo", "cp_app_image_url",
                             "APPP_TO_SHOW_NAME", "APPP_TO_SHOW_URL", "APPP_TO_SHOW_PROMO",
                             "APPP_TO_SHOW_IMAGE_URL", "APPP_TO_SHOW_IMAGE_BUFFER"}));
}

TEST(SpelledNames, HostMessagesTheirParametersAndTheCallback) {
    namespace messages = game::messages;
    // The host knows these names by their text, so unusual spellings such as
    // "callAdmobIntersitial" are part of the agreement and cannot be corrected on one side alone.
    // "getInformationOfDevice" appears twice on purpose: once as the message to the host and once
    // as the callback through which the answer returns.
    expectSpelledAsDesigned({
        {messages::kStartFlurry, "startFlurry"},
        {messages::kFinishFlurry, "finishFlurry"},
        {messages::kStopSessionInBackground, "stopSessionIfapplicationInBackGround"},
        {messages::kHideAdmob, "hideAdmob"},
        {messages::kCallLeadBoltDialog, "callLeadBoltDialog"},
        {messages::kCallAdmob, "calladmob"},
        {messages::kShowCharBoast, "showCharBoast"},
        {messages::kCallAdmobInterstitial, "callAdmobIntersitial"},
        {messages::kCallLeadBoltDirectDeal, "callLeadBoltDirectDeal"},
        {messages::kCallHeyzApp, "callHeyzApp"},
        {messages::kCalMoreGame, "calMoreGame"},
        {messages::kSaveInPhotoGallery, "saveInPhotoGallery"},
        {messages::kCallFaceBookFromGameScreen, "callFaceBookFromGameScreen"},
        {messages::kGetInformationOfDevice, "getInformationOfDevice"},
        {messages::kOpenCrossPromoteApp, "openCrossPromoteApp"},
        {messages::kScreenName, "screenName"},
        {messages::kWidth, "width"},
        {messages::kHeight, "height"},
        {messages::kFileName, "file_name"},
        {messages::kAppUrl, "appURL"},
        {messages::kCallbackGroup, "HelloWorldSelectors"},
        {messages::kCallbackGetInformationOfDevice, "getInformationOfDevice"},
    });
}

TEST(SpelledNames, AnalyticsScreenNamesInTheOrderHomeClosesThem) {
    std::vector<std::string> all(std::begin(game::screens::kAll), std::end(game::screens::kAll));
    // The repeated word in names such as "Boltwick NoseScreen Screen" belongs to the name. The
    // position counts too, so a new screen has to be entered here at the same place as in the
    // game's list.
    EXPECT_EQ(all, (std::vector<std::string>{
                       "Boltwick Main Screen", "Boltwick GameSelection Screen",
                       "Boltwick RobotSelection Screen", "Boltwick CellRobot Screen",
                       "Boltwick HammerRobot Screen", "Boltwick CleanerRobot Screen",
                       "Boltwick OilRobot Screen", "Boltwick PlasRobot Screen",
                       "Boltwick PolishRobot Screen", "Boltwick CleanRobot Screen",
                       "Boltwick NoseScreen Screen", "Boltwick FinalScreen Screen"}));
}

} // namespace
