// The game's persisted key/value store of booleans, integers and strings, kept in SQLite.
// Every write is committed at once; reads take no default and yield false, 0 or "" when absent.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

using SettingsValue = std::variant<bool, int, std::string>;

struct SettingsEntry {
    std::string key;
    SettingsValue value;
    bool operator==(const SettingsEntry&) const = default;
};

class SettingsStore {
  public:
    static SettingsStore& shared();
    // The file the store opens on first use when nobody opened one: settings.sqlite in the
    // writable directory.
    static std::string defaultPath();

    SettingsStore() = default;
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens (or creates) the store at `path`, closing any store open before. Only a file that
    // SQLite reports as not a database or that fails the integrity check (or a folder at the
    // path) is moved aside, to "<path>.corrupt-<timestamp>", replacing an earlier one; the store
    // then starts empty. On an I/O error (full disk, read-only folder, no permission, locked)
    // the file is left as it is: the store reads what it can from it (or starts from nothing,
    // in memory), keeps every write in memory, and writes them to the file as soon as a later
    // write or flush finds it writable. Returns false while the file cannot be written.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return open_; }
    // Whether writes reach the file now (false while they are kept in memory).
    bool isWritable();
    const std::string& path() const { return path_; }

    // A key that is absent, or was written with another type, reads as false, 0 or "".
    bool getBool(const std::string& key);
    int getInt(const std::string& key);
    std::string getString(const std::string& key);

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // Makes every write so far durable against power loss, not only against a killed process.
    void flush();
    // Asks for a flush() when the app next leaves the foreground (flushIfRequested). For writes
    // that a killed process keeps anyway and whose power-loss durability can wait that long, so
    // that no tick waits for the disk.
    void requestFlush() { flushRequested_ = true; }
    // Flushes when a flush was requested and none was made since; a no-op otherwise.
    void flushIfRequested();

    // Every key with its value, in key order.
    std::vector<SettingsEntry> entries();

    // Told of every write and flush after it happened, in order, so tests can check what was
    // stored and when it was flushed. One observer at a time; an empty function stops it.
    struct Change {
        std::string key; // Empty for a flush.
        SettingsValue value;
        bool flush = false;
    };
    using Observer = std::function<void(const Change&)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }

  private:
    enum class Type { Bool = 0, Int = 1, String = 2 };
    // How an attempt to open the file ended.
    enum class Opened { Ok, Corrupt, IoError };
    enum class Access { ReadWrite, ReadOnly, Immutable };
    // What the store holds from the file while it cannot write it.
    enum class Reading { FromFile, Nothing };

    bool openLocked(const std::string& path);
    Opened openFile(const std::string& path, Access access);
    bool openForReading();
    void closeDb();
    void finalizeStatements();
    void ensureOpen();
    // Tries to reach a writable file again and write the writes kept in memory.
    bool writeBackLocked();
    bool writePending();
    void write(const std::string& key, Type type, const SettingsValue& value);
    void flushLocked();
    bool read(const std::string& key, Type type, SettingsValue& out);
    void moveAside(const std::string& path);
    std::vector<SettingsEntry> fileEntries();

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* selectStmt_ = nullptr;
    sqlite3_stmt* upsertStmt_ = nullptr;
    sqlite3_stmt* allStmt_ = nullptr;
    std::string path_;
    bool open_ = false;
    bool writeFailing_ = false;
    std::string ioReason_;
    bool writable_ = false;
    Reading reading_ = Reading::FromFile;
    // Writes that have not reached the file yet; reads see them first.
    std::map<std::string, std::pair<Type, SettingsValue>> pending_;
    Observer observer_;
    bool flushRequested_ = false;
};

} // namespace engine
