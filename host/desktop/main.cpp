// The desktop binary: parses the command line and runs the game (or the engine demo) in a
// window or headless.
#include <cstdio>
#include <memory>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "game/app/native_entry.h"
#include "game/promo/promo_config.h"
#include "host/bridge/desktop_services.h"
#include "host/desktop/automation.h"
#include "host/desktop/demo_run.h"
#include "host/desktop/demo_scene.h"
#include "host/desktop/desktop_shell.h"
#include "host/desktop/monkey.h"
#include "host/desktop/options.h"
#include "host/desktop/promo_demo_server.h"

// Runs at most one mode, tried in a fixed order: demo, monkey, automation, then the ordinary
// shell. The first that matches returns its own exit code, so with both a demo directory and
// monkey events given, only the demo runs. A bad command line or a demo without headless gives 2.
int main(int argc, char** argv) {
    host::Options options;
    std::string error;
    if (!host::OptionsParser::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(host::OptionsParser::helpText(argv[0]).c_str(), stdout);
        std::fputs(host::Automation::commandsHelp().c_str(), stdout);
        return 0;
    }

    // Declared at this level so that it lives until main returns, whichever mode runs. If it does
    // not start, the address from the command line stays in force.
    host::PromoDemoServer promoDemo;
    if (options.promoDemo && promoDemo.start()) options.promoServer = promoDemo.baseUrl();
    // Set before any mode begins, so the game finds the address in place from its first launch.
    game::PromoConfig::shared().server = options.promoServer;

    if (!options.demoDir.empty()) {
        if (!options.headless) {
            std::fprintf(stderr, "%s: --demo runs only with --headless\n", argv[0]);
            return 2;
        }
        return host::DemoRun::runMain(options.window, options.demoDir);
    }
    if (options.monkeyEvents > 0) {
        host::Monkey::Options monkey;
        monkey.events = options.monkeyEvents;
        monkey.seed = options.seed;
        // Left unset unless a size was asked for, because the monkey then draws a size at random
        // for each launch.
        if (options.windowGiven) monkey.window = options.window;
        monkey.quiet = options.quiet;
        monkey.dataDir = options.dataDir;
        return host::Monkey::runMain(monkey);
    }
    if (options.automation || !options.script.empty()) {
        host::Automation::Options automation;
        automation.window = options.window;
        automation.dataDir = options.dataDir;
        automation.promoServer = options.promoServer;
        automation.parentalGate = options.parentalGate;
        return host::Automation::runMain(automation, options.script);
    }

    // Only the shell path gets here; the modes above have returned already. The matching stop
    // comes after run has finished.
    host::DesktopServices::start({options.dataDir, options.headless});

    host::DesktopShell::Hooks hooks;
    if (!options.engineDemo.empty()) {
        bool moving = options.engineDemo == "moving";
        // The flag is captured by value because the hook is called after this block, and its
        // local, are gone.
        hooks.launch = [moving](int width, int height) {
            auto& director = engine::Director::shared();
            director.setView(engine::Size(static_cast<float>(width), static_cast<float>(height)));
            director.runWithScene(host::DemoScene::create(moving));
        };
        hooks.background = [] { engine::Director::shared().stopAnimation(); };
        hooks.foreground = [] { engine::Director::shared().startAnimation(); };
    } else {
        hooks.launch = [](int width, int height) { game::rendererInit(width, height); };
        hooks.background = [] { game::appPause(); };
        hooks.foreground = [] { game::appResume(); };
    }
    int code = host::DesktopShell(options, hooks).run();
    host::DesktopServices::stop();
    return code;
}
