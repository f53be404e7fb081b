// The entry points the host calls: the phone's JNI layer and the desktop shell both create the
// rendering surface, then forward pause and resume through these.
#pragma once

namespace game {

// Called each time a rendering surface is created, with its size in pixels. The first call of
// the process attaches the view and launches the game; later ones only reload rendering state.
void rendererInit(int width, int height);
// The app goes to the background.
void appPause();
// The app comes back; ignored until the first surface exists.
void appResume();

} // namespace game
