// Plays the game's typical run by itself through the automation protocol: from the main menu
// through the repair workshop and the robot maker to the next robot's selection, taking pictures.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "host/desktop/json.h"

namespace host {

// Every touch is worked out from the nodes the protocol's "find" reports (pictures, positions and
// window boxes), the way the screen tests aim their fingers, so the same run works over a pipe
// to the real binary and in-process for the headless demo.
class DemoRun {
  public:
    // Sends one command and returns its reply; empty when the game did not answer.
    using Channel = std::function<std::optional<Json>(const Json& command)>;

    struct Options {
        engine::Size window{768, 1024};
        // The robot chosen in robot selection, and the variant given to its head in the maker.
        int robot = 2;
        int headVariant = 3;
        // Where the pictures go; empty takes none.
        std::string pictureDir;
        // The final screen also shares the picture after saving it.
        bool share = false;
        // When set, the final screen then goes to the background and back, and the promotion
        // popup rises with this picture (a full path) and is put away with "not now".
        std::string promotionImage;
    };

    DemoRun(Channel channel, const Options& options);

    // Plays the whole run. False at the first step that did not go as planned; failure() says
    // which. Each step is logged as it starts.
    bool play();
    const std::string& failure() const { return failure_; }
    // The pictures written so far, in order (full paths).
    const std::vector<std::string>& pictures() const { return pictures_; }

    // `boltwick --headless --demo DIR`: plays the run in-process on a fresh store in a temporary
    // data directory, writes one picture per screen and the saved picture into DIR, and prints
    // where they are. Returns the process exit code.
    static int runMain(engine::Size window, const std::string& dir);

    // What "find" says about one node.
    struct Found {
        std::string image;
        bool visible = false;
        int opacity = 0;
        engine::Point position; // Window space.
        engine::Rect box;       // Window space.
        int z = 0;
        int tag = 0;
        // A tool picture's drawn working end (window space), when it has one; for a round end,
        // the square around its circle.
        std::optional<engine::Rect> workingEnd;
        bool round = false;
        engine::Point centre() const { return {box.midX(), box.midY()}; }
    };

  private:
    bool fail(const std::string& why);
    std::optional<Json> call(const Json& command);
    bool ok(const std::optional<Json>& reply);

    bool advance(double seconds);
    bool tick() { return advance(1.0 / 60.0); }
    bool touch(const char* phase, engine::Point at);
    bool tap(engine::Point at);
    bool drag(const std::vector<engine::Point>& path, double seconds);
    std::vector<Found> find(const std::string& image);
    // The first node showing the picture; fails the run when there is none.
    std::optional<Found> need(const std::string& image);
    bool tapOn(const std::string& image);
    // A child's tap: the finger stays down `seconds` of game time before it lifts.
    bool pressOn(const std::string& image, double seconds);
    std::string scene();
    // Ticks until the named screen runs with no transition, for at most `seconds`.
    bool waitForScene(const std::string& name, double seconds);
    bool picture(const std::string& name);

    // The finger point that puts the drawn working end of `end` (the tool or its turning part)
    // on `target`'s picture, touching none of `others`, for a tool that sits at the finger plus
    // `fingerToTool`.
    engine::Point aimAlone(const Found& tool, const Found& end, const Found& target,
                           const std::vector<Found>& others, engine::Point fingerToTool = {});

    bool mainMenu();
    bool modeSelection();
    bool robotSelection();
    bool cellStation();
    bool hammerStation();
    bool cleanerStation();
    bool oilStation();
    bool pliersStation();
    bool polishStation();
    bool showcase();
    bool maker();
    bool finalScreen();
    bool promotionPopup();

    Channel channel_;
    Options options_;
    std::string failure_;
    std::vector<std::string> pictures_;
};

} // namespace host
