/*
 * Answers the game's host messages on a desktop machine. The transport's entry point compares the
 * message name with the known ones and passes the parameters to one handler, which logs, copies a
 * file, starts a program or updates the table of open sessions. The request for device details is
 * the one that gets a reply: it is queued for a later tick, writes its values to the settings
 * store and then calls back through the host bridge. Names and addresses that come with a message
 * are checked before a file is copied or a program started.
 */
#include "host/bridge/desktop_transport.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/work_queue.h"
#include "engine/services/files.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/host_messages.h"

extern char** environ;

namespace host {
namespace {

namespace msg = game::messages;
namespace keys = game::keys;

constexpr const char* kSharedPicture = "picture.png";

bool isAdMessage(const std::string& name) {
    for (const char* ad :
         {msg::kHideAdmob, msg::kCallLeadBoltDialog, msg::kCallAdmob, msg::kShowCharBoast,
          msg::kCallAdmobInterstitial, msg::kCallLeadBoltDirectDeal, msg::kCallHeyzApp}) {
        if (name == ad) return true;
    }
    return false;
}

// A message without parameters and one that lacks the key both give an empty string, so handlers
// need a single check.
std::string param(const std::optional<game::HostParams>& params, const char* key) {
    if (!params) return {};
    auto it = params->find(key);
    return it == params->end() ? std::string() : it->second;
}

// The argument pointers refer to the caller's strings, which must stay alive until the spawn call
// returns. True means that the program was started, not that it succeeded.
bool spawnDetached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH like execvp and runs no shell; unlike a bare fork it is safe
    // while the HTTP worker thread runs.
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Someone has to wait for the child, or it stays a zombie until the app exits. A detached
    // thread does so without holding up the game.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

// Fills 128 random bits, then overwrites the version and variant bits. With w[1] = 0x12345678 the
// third group becomes 4678; with w[2] = 0xFFFFFFFF the fourth becomes bfff. The text is 36
// characters long, so the buffer has room to spare.
std::string makeUuid() {
    std::uint32_t w[4];
    for (auto& word : w)
        word = engine::RandomSource::shared().next32();
    w[1] = (w[1] & 0xFFFF0FFFu) | 0x00004000u; // Version 4.
    w[2] = (w[2] & 0x3FFFFFFFu) | 0x80000000u; // RFC 4122 variant.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08x-%04x-%04x-%04x-%04x%08x", w[0], w[1] >> 16,
                  w[1] & 0xFFFFu, w[2] >> 16, w[2] & 0xFFFFu, w[3]);
    return buffer;
}

// Tries the product name from the firmware tables, then the machine type from uname, then a fixed
// word, so the result is never empty on account of a missing or blank product file.
std::string deviceName() {
    std::string product;
    if (engine::FileUtils::readFile("/sys/devices/virtual/dmi/id/product_name", product)) {
        // The kernel ends the value with a newline, which would otherwise become part of the
        // stored name.
        while (!product.empty() && (product.back() == '\n' || product.back() == ' '))
            product.pop_back();
        if (!product.empty()) return product;
    }
    struct utsname u {};
    if (::uname(&u) == 0) return u.machine;
    return "desktop";
}

std::string osVersion() {
    struct utsname u {};
    if (::uname(&u) != 0) return {};
    return std::string(u.sysname) + " " + u.release;
}

// The date is in local time, zero-padded: ten characters and the terminator.
std::string today() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y/%m/%d", &tm);
    return buffer;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    // The bytes are taken as unsigned because a signed char from 0x80 up would be negative and
    // pass the control character test. Such bytes are copied unchanged, which keeps UTF-8 text
    // intact.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Outside text goes into a log line with its control characters made visible, so a crafted
// name cannot forge further lines.
std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // A newline comes out as the four characters \x0a, while bytes from 0x80 up stay as they
        // are.
        if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

DesktopTransport::DesktopTransport() : DesktopTransport(Options{}) {}

DesktopTransport::DesktopTransport(Options options) : options_(std::move(options)) {
    picturesDir_ = options_.picturesDir.empty() ? defaultPicturesDir() : options_.picturesDir;
    // File names are appended directly to this directory, so it must end in a slash.
    if (!picturesDir_.empty() && picturesDir_.back() != '/') picturesDir_ += '/';
    // After this the launcher is never empty and can be called without a check. The clock may stay
    // empty; its reader tests for that.
    if (!options_.launcher) options_.launcher = spawnDetached;
}

// A relative XDG_PICTURES_DIR is ignored, since it would depend on the current directory. Without
// a usable HOME the pictures go below /tmp.
std::string DesktopTransport::defaultPicturesDir() {
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    if (pictures && pictures[0] == '/') return std::string(pictures) + "/Boltwick/";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "/tmp") + "/Pictures/Boltwick/";
}

bool DesktopTransport::isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // A backslash is refused as well as a slash. A NUL can sit inside a std::string but would
        // cut the path short in a system call.
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

bool DesktopTransport::isWebAddress(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        std::string p(prefix);
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

double DesktopTransport::now() const {
    if (options_.clock) return options_.clock();
    // The steady clock does not jump when the system time is changed, so a session length cannot
    // turn negative.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void DesktopTransport::deliver(const std::string& name,
                               const std::optional<game::HostParams>& params) {
    if (name == msg::kStartFlurry) {
        startSession(params);
    } else if (name == msg::kFinishFlurry) {
        finishSession(params);
    } else if (name == msg::kStopSessionInBackground) {
        endAllSessions();
    } else if (isAdMessage(name)) {
        // The name equals one of the known constants here, so it can be logged directly; an
        // unknown name has to be made printable first.
        engine::log("Ads: \"%s\" ignored, there are no ads on the desktop", name.c_str());
    } else if (name == msg::kSaveInPhotoGallery) {
        saveInPhotoGallery(params);
    } else if (name == msg::kCallFaceBookFromGameScreen) {
        shareOnFacebook();
    } else if (name == msg::kOpenCrossPromoteApp) {
        openCrossPromoteApp(params);
    } else if (name == msg::kCalMoreGame) {
        engine::log("More games: the list of more games is not available on the desktop");
    } else if (name == msg::kGetInformationOfDevice) {
        // The phone answers later, never inside the send; the next tick is the desktop's later.
        // The answer carries its own copy of what it needs: the transport may be gone by then.
        engine::MainThreadQueue::shared().post(
            [packageName = options_.packageName] { answerDeviceInformation(packageName); });
    } else {
        engine::log("Host: unknown message \"%s\"", printable(name).c_str());
    }
}

void DesktopTransport::startSession(const std::optional<game::HostParams>& params) {
    std::string screen = param(params, msg::kScreenName);
    // Starting a screen that is already open restarts its time. A message without a screen name is
    // kept under the empty string.
    sessions_[screen] = now();
    engine::log("Analytics: session \"%s\" started", screen.c_str());
}

void DesktopTransport::finishSession(const std::optional<game::HostParams>& params) {
    std::string screen = param(params, msg::kScreenName);
    auto it = sessions_.find(screen);
    if (it == sessions_.end()) {
        engine::log("Analytics: session \"%s\" ended without having started", screen.c_str());
        return;
    }
    engine::log("Analytics: session \"%s\" ended after %.1f s", screen.c_str(), now() - it->second);
    // Erased after the log line, which still reads the start time through the iterator.
    sessions_.erase(it);
}

void DesktopTransport::endAllSessions() {
    // One reading serves all sessions, so they end at the same moment. A later finish for one of
    // these screens is logged as never started.
    double t = now();
    for (const auto& [screen, started] : sessions_)
        engine::log("Analytics: session \"%s\" ended after %.1f s (app in background)",
                    screen.c_str(), t - started);
    sessions_.clear();
}

// Copies a picture from the writable directory under the same name. The name is joined to both
// paths unchecked, so the caller must pass a plain file name.
bool DesktopTransport::copyPicture(const std::string& fileName) {
    std::string source = engine::FileUtils::shared().writablePath() + fileName;
    std::string bytes;
    if (!engine::FileUtils::readFile(source, bytes)) {
        engine::log("Photos: cannot read %s", source.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(picturesDir_, ec);
    std::string target = picturesDir_ + fileName;
    // A directory that already exists is no error; the write is skipped when the directory could
    // not be made.
    if (ec || !engine::FileUtils::writeFileAtomically(target, bytes)) {
        engine::log("Photos: cannot save %s", target.c_str());
        return false;
    }
    engine::log("Photos: saved %s", target.c_str());
    return true;
}

void DesktopTransport::saveInPhotoGallery(const std::optional<game::HostParams>& params) {
    std::string fileName = param(params, msg::kFileName);
    if (!isPlainFileName(fileName)) {
        engine::log("Photos: refused to save \"%s\": not a plain file name",
                    printable(fileName).c_str());
        return;
    }
    copyPicture(fileName);
}

void DesktopTransport::shareOnFacebook() {
    copyPicture(kSharedPicture);
    engine::log("Sharing: not available on the desktop; the picture is in %s",
                picturesDir_.c_str());
}

void DesktopTransport::openCrossPromoteApp(const std::optional<game::HostParams>& params) {
    std::string url = param(params, msg::kAppUrl);
    if (!isWebAddress(url)) {
        engine::log("Store: refused to open \"%s\": only http and https addresses are opened",
                    printable(url).c_str());
        return;
    }
    // The address travels as a single argument with no shell in between, and as it begins with
    // http, xdg-open cannot mistake it for an option.
    if (options_.launcher("xdg-open", {url}))
        engine::log("Store: opening %s", url.c_str());
    else
        engine::log("Store: could not start xdg-open for %s", url.c_str());
}

void DesktopTransport::answerDeviceInformation(const std::string& packageName) {
    auto& store = engine::SettingsStore::shared();
    std::string uuid = store.getString(keys::kUuid);
    // The identifier is made once and then read back from the store, so later requests report the
    // same one. The other values are worked out afresh each time.
    if (uuid.empty()) {
        uuid = makeUuid();
        store.setString(keys::kUuid, uuid);
    }
    const std::pair<const char*, std::string> values[] = {
        {keys::kDeviceName, deviceName()},
        {keys::kVersionName, osVersion()},
        {keys::kCurrentDate, today()},
        {keys::kPackageName, packageName},
    };
    std::string json = "{" + jsonString(keys::kUuid) + ":" + jsonString(uuid);
    for (const auto& [key, value] : values) {
        // Each value is stored before the callback below, so a handler that reads the settings
        // store finds the same details as in the JSON.
        store.setString(key, value);
        json += "," + jsonString(key) + ":" + jsonString(value);
    }
    json += "}";
    if (!game::HostBridge::shared().call(msg::kCallbackGetInformationOfDevice, json))
        engine::log("Host: nobody waits for \"%s\"", msg::kCallbackGetInformationOfDevice);
}

} // namespace host
