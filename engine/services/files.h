// Where the game's files live: the asset search path (pictures, sounds, fonts built from assets/)
// and the writable directory (settings store, saved pictures, downloaded promotion images).
#pragma once

#include <string>
#include <vector>

namespace engine {

class FileUtils {
  public:
    static FileUtils& shared();

    // Directories searched in order for asset names. The default finds the built assets from the
    // build tree and from an install, with no flag.
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    // Full path of an asset by name; an absolute path is returned as it is if the file exists.
    // Empty when nothing is found.
    std::string fullPathForFilename(const std::string& name) const;

    // Ends with '/'. Created when set.
    void setWritablePath(const std::string& dir);
    // The desktop default: $XDG_DATA_HOME/boltwick/, else ~/.local/share/boltwick/.
    static std::string defaultWritablePath();
    const std::string& writablePath() const { return writablePath_; }

    static bool fileExists(const std::string& path);
    static bool readFile(const std::string& path, std::string& bytes);
    // Writes through a new temporary file in the same folder, synced, and a rename, so a crash
    // or a full disk never leaves half a file. False (and a log line) when any step fails or
    // when something other than a regular file stands at `path` (it is left untouched).
    static bool writeFileAtomically(const std::string& path, const std::string& bytes);
    // Removes the regular files of `dir` named `prefix`, digits, `suffix`, all but the `keep`
    // most recently written; the file named `alwaysKeep` is neither counted nor removed.
    // Returns how many were removed.
    static int keepNewestFiles(const std::string& dir, const std::string& prefix,
                               const std::string& suffix, size_t keep,
                               const std::string& alwaysKeep = {});

  private:
    FileUtils();
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

} // namespace engine
