// Names of the messages the game sends to the host app, the analytics screen names and the one
// callback the host calls back, each spelled once.
#pragma once

namespace game::messages {

// HostBridge passes these strings to its transport unchanged, so the value, not the constant's
// name, is what goes out. Keep the letter case and spelling of each as they are.
inline constexpr const char* kStartFlurry = "startFlurry";
inline constexpr const char* kFinishFlurry = "finishFlurry";
inline constexpr const char* kStopSessionInBackground = "stopSessionIfapplicationInBackGround";
inline constexpr const char* kHideAdmob = "hideAdmob";
inline constexpr const char* kCallLeadBoltDialog = "callLeadBoltDialog";
// All lower case, unlike its neighbours; changing that would send a different message.
inline constexpr const char* kCallAdmob = "calladmob";
inline constexpr const char* kShowCharBoast = "showCharBoast";
// The value says "Intersitial" where the constant's name says "Interstitial", so take the text
// from the constant and do not retype it.
inline constexpr const char* kCallAdmobInterstitial = "callAdmobIntersitial";
inline constexpr const char* kCallLeadBoltDirectDeal = "callLeadBoltDirectDeal";
inline constexpr const char* kCallHeyzApp = "callHeyzApp";
inline constexpr const char* kCalMoreGame = "calMoreGame";
inline constexpr const char* kSaveInPhotoGallery = "saveInPhotoGallery";
inline constexpr const char* kCallFaceBookFromGameScreen = "callFaceBookFromGameScreen";
// The same text as the callback name further down. The two do not collide: send goes to the
// transport, while HostBridge::call searches the registered callbacks.
inline constexpr const char* kGetInformationOfDevice = "getInformationOfDevice";
inline constexpr const char* kOpenCrossPromoteApp = "openCrossPromoteApp";

// Parameter keys.
inline constexpr const char* kScreenName = "screenName";
// HostParams maps strings to strings, so width and height have to be turned into text first.
inline constexpr const char* kWidth = "width";
inline constexpr const char* kHeight = "height";
inline constexpr const char* kFileName = "file_name";
inline constexpr const char* kAppUrl = "appURL";

// The callback the host answers "getInformationOfDevice" through.
inline constexpr const char* kCallbackGroup = "HelloWorldSelectors";
// HostBridge::call compares this name alone. The group is stored with the entry but not checked,
// so a callback of the same name in another group would run as well.
inline constexpr const char* kCallbackGetInformationOfDevice = "getInformationOfDevice";

} // namespace game::messages

namespace game::screens {

// Each of the twelve names is listed again in kAll below; a new screen has to be added in both
// places to be covered by code that walks the list.
inline constexpr const char* kMain = "Boltwick Main Screen";
inline constexpr const char* kGameSelection = "Boltwick GameSelection Screen";
inline constexpr const char* kRobotSelection = "Boltwick RobotSelection Screen";
inline constexpr const char* kCellRobot = "Boltwick CellRobot Screen";
inline constexpr const char* kHammerRobot = "Boltwick HammerRobot Screen";
inline constexpr const char* kCleanerRobot = "Boltwick CleanerRobot Screen";
inline constexpr const char* kOilRobot = "Boltwick OilRobot Screen";
inline constexpr const char* kPlasRobot = "Boltwick PlasRobot Screen";
inline constexpr const char* kPolishRobot = "Boltwick PolishRobot Screen";
inline constexpr const char* kCleanRobot = "Boltwick CleanRobot Screen";
inline constexpr const char* kNoseScreen = "Boltwick NoseScreen Screen";
inline constexpr const char* kFinalScreen = "Boltwick FinalScreen Screen";
// In the order the home button closes them.
inline constexpr const char* kAll[] = {kMain,        kGameSelection, kRobotSelection, kCellRobot,
                                       kHammerRobot, kCleanerRobot,  kOilRobot,       kPlasRobot,
                                       kPolishRobot, kCleanRobot,    kNoseScreen,     kFinalScreen};

} // namespace game::screens
