// The pictures each screen shows, so that while one screen runs, those of the screens it leads to
// are decoded ahead on the background worker and a move to the next screen decodes nothing on
// the main thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "game/maker/body_parts.h"

namespace game {

// The pictures the screen with this analytics name loads while it is built and played, with the
// robot and body parts the store holds (no robot's while none is chosen). Empty for a name
// that is no screen.
std::vector<std::string> picturesOfScreen(const char* screenName);
// The screens a screen leads to on its way forward (not the back key's main menu).
std::vector<const char*> screensAfter(const char* screenName);
// How many bytes of pixels may wait decoded ahead for a window: three windows' worth, at least
// 16 MB, which holds a screen's large pictures.
std::size_t decodeAheadBudget(engine::Size window);
// A screen was built: the pictures it has still to show and those of the screens it leads to
// are decoded ahead, within the budget, largest-first as they come in the table; those of the
// screens it leads to only once the screen it replaces is gone.
void decodePicturesAfter(const char* screenName);
// The running screen may be about to choose robot `robot` (a finger is down on it): its
// pictures and those of the screens it leads to are decoded ahead with that robot, in place of
// the last request. A robot under 1 goes back to the robot the store holds (the press ended
// without a choice).
void decodePicturesForRobot(const char* screenName, int robot);
// The running screen (the maker) is about to offer the variants of `part`: they and its popup's
// pictures are decoded ahead, with the screen's own and the next screens' pictures, in place of
// the last request, so the other parts' variants not chosen are let go. Nothing for a screen
// that offers no variants.
void decodePicturesForPart(const char* screenName, BodyPart part);

} // namespace game
