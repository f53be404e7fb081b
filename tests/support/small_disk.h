// A small tmpfs mounted at a fresh folder, for tests of a full disk and a read-only folder. It
// needs root (mount(2)); without it a test skips with the reason, as root it must work.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#define SKIP_WITHOUT_SMALL_DISK(disk)                                                              \
    do {                                                                                           \
        if (!(disk).isRoot()) GTEST_SKIP() << "mounting a small tmpfs needs root";                 \
        ASSERT_TRUE((disk).ok()) << (disk).reason();                                               \
    } while (0)

class SmallDisk {
  public:
    explicit SmallDisk(std::size_t bytes = 512 * 1024) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "boltwick-disk-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            reason_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        dir_ = pattern + "/";
        if (!isRoot()) return;
        std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", pattern.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            reason_ = "mount tmpfs at " + pattern + ": " + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    static bool isRoot() { return ::geteuid() == 0; }
    bool ok() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    // The mounted folder, ending with '/'.
    const std::string& dir() const { return dir_; }

    // Writes a filler file until the disk reports no space.
    void fill() {
        int fd = ::open((dir_ + kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) return;
        std::vector<char> block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        // The last partial page too, so not even a small write fits.
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    }
    // Removes the filler: space is back.
    void makeRoom() { ::unlink((dir_ + kFiller).c_str()); }
    // Remounts the disk read-only or writable again.
    bool setReadOnly(bool readOnly) {
        unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount("tmpfs", dir_.c_str(), "tmpfs", flags, nullptr) == 0;
    }
    // The names in the folder, filler excluded, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
            std::string name = entry.path().filename().string();
            if (name != kFiller) result.push_back(name);
        }
        std::sort(result.begin(), result.end());
        return result;
    }

  private:
    static constexpr const char* kFiller = "filler.bin";
    std::string dir_;
    std::string reason_;
    bool mounted_ = false;
};
