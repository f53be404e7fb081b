/*
 * Puts a whole game inside one test by pointing the process-wide services at a temporary
 * directory, a fresh settings store and recorders, then entering the game's renderer. The
 * constructor and relaunch() both start through boot(), while recreateSurface() repeats only its
 * last call. Host messages, sounds and store changes collect in the recorders and changes_, which
 * the query methods read. Those services outlive the fixture, so the destructor detaches or resets
 * them before the directory goes.
 */
#include "tests/support/game_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/base/log.h"
#include "engine/services/audio_engine.h"
#include "engine/services/files.h"
#include "engine/services/random.h"
#include "game/app/native_entry.h"
#include "game/app/settings_keys.h"
#include "game/core/host_bridge.h"
#include "tests/support/test_random.h"

namespace {

// Runs while the base class is being built, before fixtureOptions_ exists, so it reads the
// constructor's argument instead.
GameDriver::Options driverOptions(const GameFixture::Options& options) {
    GameDriver::Options driver;
    driver.windowSize = options.windowSize;
    driver.echoLog = options.echoLog;
    // The fixture's own members must exist before the game boots.
    driver.bootNow = false;
    return driver;
}

std::string makeTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "boltwick-game-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) {
        engine::log("GameFixture: cannot make a temporary directory");
        return {};
    }
    return pattern + "/";
}

} // namespace

std::vector<std::string> namesOf(const std::vector<host::HostMessage>& messages) {
    std::vector<std::string> names;
    names.reserve(messages.size());
    for (const host::HostMessage& message : messages)
        names.push_back(message.name);
    return names;
}

std::vector<std::string> effectFilesOf(const std::vector<engine::AudioCall>& calls) {
    std::vector<std::string> files;
    for (const engine::AudioCall& call : calls) {
        // A call without a file is dropped, so the result can be shorter than the number of
        // "playEffect" calls.
        if (call.op == "playEffect" && call.file) files.push_back(*call.file);
    }
    return files;
}

GameFixture::Options GameFixture::seeded(bool sound,
                                         std::function<void(engine::SettingsStore&)> more,
                                         engine::Size windowSize) {
    Options options;
    options.windowSize = windowSize;
    // The closure keeps its own copies because it runs later, in boot(). `more` comes last and can
    // overwrite the two keys set here.
    options.beforeLaunch = [sound, more = std::move(more)](engine::SettingsStore& store) {
        store.setBool(game::keys::kIsFirst, true);
        store.setBool(game::keys::kSound, sound);
        if (more) more(store);
    };
    return options;
}

GameFixture::GameFixture(engine::Size windowSize)
    : GameFixture(Options{windowSize, false, {}, false}) {}

GameFixture::GameFixture(const Options& options)
    : GameDriver(driverOptions(options)), fixtureOptions_(options) {
    dataDir_ = makeTempDir();
    previousWritablePath_ = engine::FileUtils::shared().writablePath();
    engine::FileUtils::shared().setWritablePath(dataDir_);
    // Reproducible by default: the same random sequence on every run, unless the test set up
    // one of its own first (a test that wants fresh randomness seeds with test_random).
    if (!engine::RandomSource::shared().isReplaced()) {
        engine::RandomSource::shared().seed(test_random::kFixedSeed);
    }
    onPause = [] { game::appPause(); };
    onResume = [] { game::appResume(); };
    // A virtual call in a constructor stops at this class, so a further subclass's override would
    // not run here.
    boot();
}

GameFixture::~GameFixture() {
    // The director goes first, while the store is open and the recorders are installed, so
    // anything the scenes do on their way out still finds them.
    engine::Director::shared().reset();
    // The observer captures `this`, so the shared store must drop it before changes_ is destroyed.
    store().setObserver({});
    store().close();
    game::HostBridge::shared().setTransport(nullptr);
    game::HostBridge::shared().clearCallbacks();
    engine::AudioEngine::shared().setBackend(nullptr);
    // A test that fixed the random sequence leaves the next one the real source.
    engine::RandomSource::shared().reset();
    if (!previousWritablePath_.empty()) {
        engine::FileUtils::shared().setWritablePath(previousWritablePath_);
    }
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    std::error_code ignored;
    if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ignored);
}

void GameFixture::installRecorders() {
    auto transport = std::make_unique<host::RecordingTransport>(
        [] { return engine::Director::shared().totalTime(); });
    // Ownership moves to the bridge on the next line; this plain pointer is only for reading and
    // is refreshed at every boot().
    transport_ = transport.get();
    game::HostBridge::shared().setTransport(std::move(transport));
    game::HostBridge::shared().clearCallbacks();

    auto audio = std::make_unique<engine::RecordingAudioBackend>(
        [] { return engine::Director::shared().totalTime(); });
    audio_ = audio.get();
    engine::AudioEngine::shared().setBackend(std::move(audio));
    // Installing a backend hands it the current volume; that is set-up, not the game's doing.
    audio_->takeCalls();

    changes_.clear();
    store().setObserver([this](const engine::SettingsStore::Change& c) { changes_.push_back(c); });
}

void GameFixture::boot() {
    // With an earlier observer still attached, the seeding writes below would be recorded as the
    // game's own.
    store().setObserver({});
    store().open(storePath());
    // Written on every boot, so a relaunch restores the option's value; beforeLaunch runs
    // afterwards and may change it.
    store().setBool(game::keys::kParentalGate, fixtureOptions_.parentalGate);
    if (fixtureOptions_.beforeLaunch) fixtureOptions_.beforeLaunch(store());
    // Follows the seeding, to keep it out of changes_, and precedes the launch, to catch what the
    // game does while starting.
    installRecorders();
    game::rendererInit(static_cast<int>(options_.windowSize.width),
                       static_cast<int>(options_.windowSize.height));
}

void GameFixture::relaunch() {
    engine::Director::shared().reset();
    store().setObserver({});
    store().close();
    // Seeding again would overwrite what the previous run left in the store.
    fixtureOptions_.beforeLaunch = {};
    boot();
}

void GameFixture::recreateSurface() {
    game::rendererInit(static_cast<int>(options_.windowSize.width),
                       static_cast<int>(options_.windowSize.height));
}

const std::vector<host::HostMessage>& GameFixture::messages() const {
    return transport_->messages();
}

std::vector<host::HostMessage> GameFixture::takeMessages() {
    return transport_->takeMessages();
}

std::vector<std::string> GameFixture::messageNames() const {
    return transport_->names();
}

std::vector<host::HostMessage> GameFixture::messagesNamed(const std::string& name) const {
    std::vector<host::HostMessage> result;
    for (const auto& m : transport_->messages()) {
        if (m.name == name) result.push_back(m);
    }
    return result;
}

const std::vector<engine::AudioCall>& GameFixture::sounds() const {
    return audio_->calls();
}

std::vector<engine::AudioCall> GameFixture::takeSounds() {
    return audio_->takeCalls();
}

std::vector<std::string> GameFixture::effectsPlayed() const {
    return effectFilesOf(audio_->calls());
}

bool GameFixture::wroteKey(const std::string& key) const {
    for (const auto& c : changes_) {
        // Flushes share the list with writes, so they are skipped before keys are compared.
        if (!c.flush && c.key == key) return true;
    }
    return false;
}

int GameFixture::flushCount() const {
    int n = 0;
    for (const auto& c : changes_)
        n += c.flush ? 1 : 0;
    return n;
}

double GameFixture::transitionSeconds() {
    auto& director = engine::Director::shared();
    // This tick lets the requested change begin and is not counted, since start is read after it.
    // If the transition then lasts 30 more ticks, the result is 30 * kTickSeconds.
    tick();
    if (!director.isInTransition()) return 0;
    std::uint64_t start = director.tickCount();
    // A transition longer than a minute is a fault; stop rather than spin.
    while (director.isInTransition() && director.tickCount() - start < 3600)
        tick();
    return static_cast<double>(director.tickCount() - start) * engine::Director::kTickSeconds;
}

bool GameFixture::saveFrame(const std::string& path) const {
    return frame().savePng(path);
}
