#include "engine/services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"

namespace engine {
namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string executableDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

// A 32-bit stat() fails with EOVERFLOW on a file system with 64-bit inode numbers, and the file
// would look missing: 32-bit builds need 64-bit file fields (_FILE_OFFSET_BITS=64, or the phone's
// own 64-bit struct stat).
static_assert(sizeof(decltype(stat::st_ino)) == 8 && sizeof(decltype(stat::st_size)) == 8,
              "32-bit builds need -D_FILE_OFFSET_BITS=64");

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

FileUtils& FileUtils::shared() {
    static FileUtils files;
    return files;
}

FileUtils::FileUtils() {
    std::vector<std::string> paths;
#ifdef BOLTWICK_BUILD_ASSETS_DIR
    paths.emplace_back(BOLTWICK_BUILD_ASSETS_DIR);
#endif
    std::string exeDir = executableDir();
    if (!exeDir.empty()) {
        paths.push_back(exeDir + "/assets");
        paths.push_back(exeDir + "/../share/boltwick/assets");
    }
    setSearchPaths(std::move(paths));
    // The directory itself is created only when the shell (or a test) sets it, so that merely
    // touching the file utilities never writes into the user's home.
    writablePath_ = defaultWritablePath();
}

std::string FileUtils::defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withSlash(xdg) + "boltwick/";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return withSlash(home) + ".local/share/boltwick/";
    return "/tmp/boltwick/";
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_.clear();
    for (auto& p : paths) {
        if (!p.empty()) searchPaths_.push_back(withSlash(std::move(p)));
    }
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    for (const auto& dir : searchPaths_) {
        std::string candidate = dir + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = withSlash(dir);
    std::error_code ec;
    std::filesystem::create_directories(writablePath_, ec);
    if (ec) log("FileUtils: cannot create %s: %s", writablePath_.c_str(), ec.message().c_str());
}

bool FileUtils::fileExists(const std::string& path) {
    return isRegularFile(path);
}

bool FileUtils::readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return false;
    bytes = std::move(out).str();
    return true;
}

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& bytes) {
    // Only a regular file is ever replaced: a device node, a folder or a link standing at the
    // name stays as it is.
    struct stat target {};
    if (::lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        log("FileUtils: %s is not a regular file; it is left alone", path.c_str());
        return false;
    }
    // The temporary file is new (never an existing file or a link) and in the same folder, so
    // the rename replaces the name in one step.
    std::string temp = path + ".tmp-" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (!error) return true;
    log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(error));
    ::unlink(temp.c_str());
    return false;
}

int FileUtils::keepNewestFiles(const std::string& dir, const std::string& prefix,
                               const std::string& suffix, size_t keep,
                               const std::string& alwaysKeep) {
    namespace fs = std::filesystem;
    struct Found {
        fs::file_time_type time;
        std::string name;
    };
    std::vector<Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name == alwaysKeep || name.size() <= prefix.size() + suffix.size() ||
            !name.starts_with(prefix) || !name.ends_with(suffix)) {
            continue;
        }
        std::string middle =
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (middle.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code timeError;
        if (!it->is_regular_file(timeError)) continue;
        found.push_back({it->last_write_time(timeError), std::move(name)});
    }
    if (found.size() <= keep) return 0;
    // Newest first; equal times (a coarse clock) keep the larger number, the later one.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.time != b.time) return a.time > b.time;
        if (a.name.size() != b.name.size()) return a.name.size() > b.name.size();
        return a.name > b.name;
    });
    int removed = 0;
    for (size_t i = keep; i < found.size(); ++i) {
        std::error_code removeError;
        if (fs::remove(withSlash(dir) + found[i].name, removeError)) ++removed;
    }
    return removed;
}

} // namespace engine
