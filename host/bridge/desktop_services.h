// Sets up the engine services the way the desktop app runs them: the writable directory, the
// settings store in it, the sound device (or a recorder when headless) and the desktop host.
#pragma once

#include <string>

namespace host {

class DesktopServices {
  public:
    struct Options {
        // Empty uses $XDG_DATA_HOME/boltwick, else ~/.local/share/boltwick.
        std::string dataDir;
        // No sound device: the audio engine records its calls instead.
        bool headless = false;
    };

    // Creates the writable directory, opens "settings.sqlite" there, installs the audio backend
    // and the desktop transport. Call once, before the game launches.
    static void start(const Options& options);
    // Stops the HTTP worker (no response handler runs afterwards) and closes the store.
    static void stop();
};

} // namespace host
