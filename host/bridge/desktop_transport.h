// The desktop plays the phone app's part: analytics sessions and ads are logged, pictures are
// copied into the user's Pictures folder, store links open in the browser, and the device details
// are written into the settings store.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/core/host_bridge.h"

namespace host {

class DesktopTransport : public game::HostTransport {
  public:
    // Starts a program with its arguments, without a shell; returns whether it started.
    using Launcher =
        std::function<bool(const std::string& program, const std::vector<std::string>& args)>;

    struct Options {
        // Where saved pictures go; empty picks $XDG_PICTURES_DIR/Boltwick, else
        // ~/Pictures/Boltwick.
        std::string picturesDir;
        std::string packageName = "com.boltwick.robotworkshop";
        // Empty starts the program for real.
        Launcher launcher;
        // Seconds for analytics session lengths; empty uses the wall clock.
        std::function<double()> clock;
    };

    DesktopTransport();
    explicit DesktopTransport(Options options);

    void deliver(const std::string& name, const std::optional<game::HostParams>& params) override;

    const std::string& picturesDir() const { return picturesDir_; }
    static std::string defaultPicturesDir();
    // Only a name with no directory part: "picture-3.png", never "../x.png" or "a/b.png".
    static bool isPlainFileName(const std::string& name);
    // Only http:// and https:// addresses with no spaces or control characters.
    static bool isWebAddress(const std::string& url);

  private:
    void startSession(const std::optional<game::HostParams>& params);
    void finishSession(const std::optional<game::HostParams>& params);
    void endAllSessions();
    void saveInPhotoGallery(const std::optional<game::HostParams>& params);
    void shareOnFacebook();
    void openCrossPromoteApp(const std::optional<game::HostParams>& params);
    static void answerDeviceInformation(const std::string& packageName);
    bool copyPicture(const std::string& fileName);
    double now() const;

    Options options_;
    std::string picturesDir_;
    std::map<std::string, double> sessions_; // Open analytics sessions by screen name.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace host
