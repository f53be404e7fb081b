#include "engine/services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    std::string temp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log("FileUtils: cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    log("FileUtils: cannot write %s: %s", path.c_str(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
}

} // namespace engine
