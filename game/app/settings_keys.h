// Every key the game keeps in the settings store, spelled once. Types and meanings: bool flags
// for first-time behaviour and sound, ints for choices and counters, strings for promotion data.
#pragma once

namespace game::keys {

// bool: the store has been seeded (false only before the very first launch).
inline constexpr const char* kIsFirst = "isFirst";
// bool: music and sound effects are on.
inline constexpr const char* kSound = "sound";
// int: the audio engine's id of the looping effect started last.
inline constexpr const char* kSoundId = "sound_Id";
// bool: the player has not yet been shown the opened making door.
inline constexpr const char* kIsFirstSelection = "isFirstSelection";
// bool: no repair run has been completed yet; the making door stays closed.
inline constexpr const char* kPlayingFirst = "playingFirst";
// bool, reset every launch: the main menu plays its long opening.
inline constexpr const char* kFirstTimeAnim = "FirstTimeAnim";
// int: the chosen robot, 1 to 4 (0 until one is chosen).
inline constexpr const char* kRobotSelect = "RobotSelect";

// int, reset to 1 every launch: the chosen variant (1 to 4) of each body part.
inline constexpr const char* kHead = "head";
inline constexpr const char* kNose = "nose";
inline constexpr const char* kEyes = "eyes";
inline constexpr const char* kChest = "chest";
inline constexpr const char* kHands = "hands";
inline constexpr const char* kLegs = "legs";
inline constexpr const char* kBodyParts[] = {kHead, kNose, kEyes, kChest, kHands, kLegs};

// int: running number used in saved picture names.
inline constexpr const char* kScreenShotNumber = "screen_shot_number";
// bool, reset every launch: the promotion catalogue has not yet been requested in this run.
inline constexpr const char* kShouldDownloadXml = "shouldDownloadXML";

// string: the promotion catalogue as last received, lists joined with "$".
inline constexpr const char* kCpAppName = "cp_app_name";
inline constexpr const char* kCpAppUrl = "cp_app_url";
inline constexpr const char* kCpAppPromo = "cp_app_promo";
inline constexpr const char* kCpAppImageUrl = "cp_app_image_url";
// string: the promoted app to show next.
inline constexpr const char* kAppToShowName = "APPP_TO_SHOW_NAME";
inline constexpr const char* kAppToShowUrl = "APPP_TO_SHOW_URL";
inline constexpr const char* kAppToShowPromo = "APPP_TO_SHOW_PROMO";
inline constexpr const char* kAppToShowImageUrl = "APPP_TO_SHOW_IMAGE_URL";
inline constexpr const char* kAppToShowImageBuffer = "APPP_TO_SHOW_IMAGE_BUFFER";
// The nine promotion strings in the order the first launch seeds them.
inline constexpr const char* kPromotionStrings[] = {
    kCpAppName,    kCpAppUrl,       kCpAppPromo,        kCpAppImageUrl,       kAppToShowName,
    kAppToShowUrl, kAppToShowPromo, kAppToShowImageUrl, kAppToShowImageBuffer};

// bool, true at first launch (and whenever absent): link-outs pass the game's parents' gate; a
// host that gates on its own writes false.
inline constexpr const char* kParentalGate = "parentalGate";

// string, written by the host side: device details for the promotion's download report.
inline constexpr const char* kUuid = "UUID";
inline constexpr const char* kDeviceName = "DEVICE_NAME";
inline constexpr const char* kVersionName = "VERSION_NAME";
inline constexpr const char* kCurrentDate = "CURRENT_DATE";
inline constexpr const char* kPackageName = "PACKAGE_NAME";

} // namespace game::keys
