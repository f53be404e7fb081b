/*
 * Keeps typed settings in an SQLite table and holds writes in memory for as long as the file
 * refuses them. A setter puts its value in pending_ and at once tries to commit everything pending
 * in one transaction; a getter looks in pending_ first and then in the file. Opening sorts
 * failures into damage, where the file is moved aside and a new one started, and I/O trouble,
 * where the file stays and is read if possible while later writes retry it. mutex_ guards the
 * connection and its prepared statements, so the helpers that touch them expect it to be held
 * already. Commits survive a killed process; flush() adds the disk syncs that power loss calls
 * for.
 */
#include "engine/services/settings_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace engine {
namespace {

// The value column has no declared type, so SQLite stores integers and text as they were bound,
// without converting them. Booleans are bound as integers too, which leaves the type column as the
// only thing that tells true from 1.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)";
constexpr const char* kSelect = "SELECT type, value FROM settings WHERE key = ?1";
// A key written again with another type replaces its type along with its value, so one key never
// has two rows.
constexpr const char* kUpsert =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kAll = "SELECT key, type, value FROM settings ORDER BY key";

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Writes the database's user version unchanged: a write that changes nothing the store keeps.
void restartJournal(sqlite3* db) {
    // The read is finalized before the write, so no statement is still reading on this connection
    // when the version is written back.
    sqlite3_stmt* read = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_step(read) == SQLITE_ROW) {
        version = sqlite3_column_int(read, 0);
    }
    sqlite3_finalize(read);
    exec(db, ("PRAGMA user_version=" + std::to_string(version)).c_str());
}

bool pathExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// A file path as the path of an SQLite URI: everything but unreserved characters and "/" escaped.
std::string uriPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes must be unsigned: a negative char would be invalid for isalnum and would index
    // kHex out of range. A space is 0x20, so c >> 4 gives 2 and c & 15 gives 0, making "%20"; a
    // "?" becomes "%3F" and cannot start the URI's query.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    // The format gives 15 characters and a terminator, well within the buffer.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &tm);
    return buffer;
}

} // namespace

SettingsStore& SettingsStore::shared() {
    static SettingsStore store;
    return store;
}

std::string SettingsStore::defaultPath() {
    return FileUtils::shared().writablePath() + "settings.sqlite";
}

SettingsStore::~SettingsStore() {
    close();
}

// Only takes the lock. The work is in openLocked because ensureOpen reaches it with the mutex
// already held, and std::mutex cannot be locked twice by one thread.
bool SettingsStore::open(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return openLocked(path);
}

bool SettingsStore::openLocked(const std::string& path) {
    closeDb();
    pending_.clear();
    path_ = path;
    // Set before the file is tried and kept when that fails: open_ means that a store was chosen
    // and takes writes, while writable_ tells whether they can reach the file.
    open_ = true;
    writable_ = false;
    writeFailing_ = false;
    reading_ = Reading::FromFile;
    std::error_code ec;
    // Errors go to ec instead of being thrown; a folder that could not be made shows up as a
    // failed open below.
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // A folder standing at the store's name can only be in the way; it is no store to keep.
    bool folder = std::filesystem::is_directory(path, ec);
    Opened opened = folder ? Opened::Corrupt : openFile(path, Access::ReadWrite);
    // One retry only. If the damaged file could not be moved, the second attempt meets it again
    // and the store goes on to the fallback below.
    if (opened == Opened::Corrupt) {
        moveAside(path);
        opened = openFile(path, Access::ReadWrite);
    }
    if (opened == Opened::Ok) {
        writable_ = true;
        return true;
    }
    // An I/O error says nothing about the file's contents: keep it, and read what it holds.
    writeFailing_ = true;
    // With writeFailing_ already set, the message logged here stands for the whole outage:
    // writePending stays silent on further failures and logs once when a write succeeds.
    if (openForReading()) {
        log("SettingsStore: %s cannot be written (%s); running on what it holds, writes kept in "
            "memory until it can be written",
            path.c_str(), ioReason_.c_str());
    } else {
        reading_ = Reading::Nothing;
        log("SettingsStore: %s cannot be opened (%s); running on defaults in memory until it can "
            "be written",
            path.c_str(), ioReason_.c_str());
    }
    return false;
}

// Success leaves db_ on a handle without an upsert statement, so writable_ must stay false until
// writeBackLocked has reopened the file for writing.
bool SettingsStore::openForReading() {
    // A journal in a read-only folder needs its shared-memory file; without one the file can
    // still be read as it stands, as long as nothing else writes it meanwhile.
    return openFile(path_, Access::ReadOnly) == Opened::Ok ||
           openFile(path_, Access::Immutable) == Opened::Ok;
}

// Sets db_ only once every step has succeeded; on failure the new handle is closed and ioReason_
// says why. The caller closes any earlier connection first, since db_ and the statements are
// overwritten.
SettingsStore::Opened SettingsStore::openFile(const std::string& path, Access access) {
    sqlite3* db = nullptr;
    bool readOnly = access != Access::ReadWrite;
    // NOMUTEX turns off SQLite's own locking of the connection, so calls on it rely on mutex_ to
    // keep threads apart.
    int flags = SQLITE_OPEN_NOMUTEX |
                (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    std::string name = path;
    if (access == Access::Immutable) {
        flags |= SQLITE_OPEN_URI;
        name = "file:" + uriPath(path) + "?immutable=1";
    }
    // The code and message are read first because closing frees the handle they come from.
    // Statements go before the connection, as sqlite3_close refuses to close one that still has
    // any. A failed open usually still yields a handle, which has to be closed too.
    auto fail = [&](sqlite3* failed, bool corrupt) {
        int code = failed ? sqlite3_errcode(failed) : SQLITE_CANTOPEN;
        ioReason_ = failed ? sqlite3_errmsg(failed) : "cannot open";
        corrupt = corrupt || code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        finalizeStatements();
        sqlite3_close(failed);
        return corrupt ? Opened::Corrupt : Opened::IoError;
    };
    if (readOnly && !pathExists(path)) {
        ioReason_ = "no file";
        return Opened::IoError;
    }
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) return fail(db, false);
    // Waits up to two seconds for another connection's lock. A lock held longer ends as IoError,
    // not Corrupt, so a file that is merely busy is not moved aside.
    sqlite3_busy_timeout(db, 2000);
    // With a write-ahead journal and NORMAL, a commit does not wait for a disk sync: it outlives
    // the process but perhaps not a power cut. Both settings are skipped for a file that may not
    // be changed.
    if (!readOnly &&
        !(exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=NORMAL"))) {
        return fail(db, false);
    }
    // integrity_check reads every page, so a damaged file is caught here rather than at some
    // later read; unlike quick_check it also compares the key index with the rows, and a file
    // whose index misses a row would take a write as a second row and read back the old value.
    sqlite3_stmt* check = nullptr;
    bool checked =
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW;
    // The text belongs to the statement, so it is compared before the finalize below. A sound file
    // yields the single row "ok"; otherwise the first row already names a problem.
    bool healthy =
        checked &&
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    // A check that could not run proves no damage by itself, so SQLite's error code decides
    // between Corrupt and IoError.
    if (!checked) return fail(db, false);
    if (!healthy) {
        ioReason_ = "integrity check failed";
        return fail(db, true);
    }
    if (!readOnly && !exec(db, kSchema)) return fail(db, false);
    // A read-only open leaves upsertStmt_ null; writePending is reached only once writable_ is
    // set.
    bool prepared = sqlite3_prepare_v3(db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &selectStmt_,
                                       nullptr) == SQLITE_OK &&
                    sqlite3_prepare_v3(db, kAll, -1, SQLITE_PREPARE_PERSISTENT, &allStmt_,
                                       nullptr) == SQLITE_OK &&
                    (readOnly || sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT,
                                                    &upsertStmt_, nullptr) == SQLITE_OK);
    // A read-only file without the table (an empty file) holds nothing to read.
    if (!prepared) return fail(db, false);
    db_ = db;
    return Opened::Ok;
}

void SettingsStore::moveAside(const std::string& path) {
    // Only the latest damaged file is kept for a look; older ones would pile up.
    std::error_code ec;
    auto dir = std::filesystem::path(path).parent_path();
    std::string prefix = std::filesystem::path(path).filename().string() + ".corrupt-";
    // For settings.sqlite the prefix is "settings.sqlite.corrupt-", which also matches a journal
    // moved along with an earlier file. Removal has its own error code, so one entry that cannot
    // be deleted does not end the loop, and remove_all also handles a folder that was moved aside.
    for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().filename().string().starts_with(prefix)) {
            std::error_code removeError;
            std::filesystem::remove_all(it->path(), removeError);
        }
    }
    std::string target = path + ".corrupt-" + timestamp();
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        log("SettingsStore: %s is unreadable and could not be moved aside", path.c_str());
        return;
    }
    // A journal left beside the damaged file belongs to it, not to the new empty store.
    std::string wal = path + "-wal";
    // The journal keeps the "-wal" ending after the new name, where SQLite looks for it if the
    // moved file is opened. The "-shm" file is only an index that SQLite can rebuild, so it is
    // deleted.
    if (pathExists(wal)) std::rename(wal.c_str(), (target + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    log("SettingsStore: %s is unreadable; moved it to %s and started empty", path.c_str(),
        target.c_str());
}

void SettingsStore::finalizeStatements() {
    // Finalizing null does nothing, so this works on a half-prepared set and may run twice.
    for (sqlite3_stmt** stmt : {&selectStmt_, &upsertStmt_, &allStmt_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
}

void SettingsStore::closeDb() {
    if (!db_) return;
    finalizeStatements();
    sqlite3_close(db_);
    db_ = nullptr;
}

// Tries once more to write what is pending, which may reopen the file. path_ is kept, so
// ensureOpen does not bring up the default store after an explicit close.
void SettingsStore::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_ && !pending_.empty()) writeBackLocked();
    if (!pending_.empty()) {
        log("SettingsStore: %zu changes could not be written to %s and are lost", pending_.size(),
            path_.c_str());
    }
    // Closing checkpoints the journal into the file and syncs both, which a flush would do.
    closeDb();
    flushRequested_ = false;
    pending_.clear();
    open_ = false;
    writable_ = false;
}

void SettingsStore::ensureOpen() {
    if (!open_ && path_.empty()) openLocked(defaultPath());
}

// A failed commit leaves writable_ true but its values in pending_, so both are checked.
bool SettingsStore::isWritable() {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_ && writable_ && pending_.empty();
}

bool SettingsStore::writeBackLocked() {
    if (!open_) return false;
    if (!writable_) {
        // Cheap while the folder is still read-only or the file locked: the open fails at once.
        Reading before = reading_;
        // The read-only connection has to go before openFile replaces db_; if the file still
        // cannot be written, it is opened for reading again.
        closeDb();
        if (openFile(path_, Access::ReadWrite) != Opened::Ok) {
            // A store that started from nothing is not switched to reading the file here, so its
            // reads keep coming from pending_ alone until the file can be written.
            if (before == Reading::Nothing || !openForReading()) reading_ = Reading::Nothing;
            return false;
        }
        writable_ = true;
        reading_ = Reading::FromFile;
        // Values never read from the file must not overwrite it: only keys it lacks are added.
        if (before == Reading::Nothing) {
            // If "lives" was set to 0 in memory while the file, never read, holds 7, the pending 0
            // is dropped and 7 stays. When the file was readable all along, this step is skipped
            // and the pending value wins.
            for (const auto& entry : fileEntries())
                pending_.erase(entry.key);
        }
    }
    return writePending();
}

bool SettingsStore::writePending() {
    if (pending_.empty()) return true;
    // IMMEDIATE takes the write lock up front, so a busy file fails before any row is written. One
    // transaction covers the whole map: pending_ is cleared as a whole after COMMIT or kept as a
    // whole for the next try.
    bool ok = exec(db_, "BEGIN IMMEDIATE");
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const auto& [key, typed] = *it;
        const auto& [type, value] = typed;
        sqlite3_reset(upsertStmt_);
        sqlite3_bind_text(upsertStmt_, 1, key.data(), static_cast<int>(key.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int(upsertStmt_, 2, static_cast<int>(type));
        // The variant holds exactly one alternative, so one of these three binds parameter 3.
        if (const auto* b = std::get_if<bool>(&value)) sqlite3_bind_int(upsertStmt_, 3, *b ? 1 : 0);
        if (const auto* i = std::get_if<int>(&value)) sqlite3_bind_int(upsertStmt_, 3, *i);
        if (const auto* str = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(upsertStmt_, 3, str->data(), static_cast<int>(str->size()),
                              SQLITE_TRANSIENT);
        }
        ok = sqlite3_step(upsertStmt_) == SQLITE_DONE;
        sqlite3_reset(upsertStmt_);
        sqlite3_clear_bindings(upsertStmt_);
    }
    ok = ok && exec(db_, "COMMIT");
    if (!ok) {
        // Copied before ROLLBACK, which would replace the connection's last error.
        std::string reason = sqlite3_errmsg(db_);
        // Autocommit is on when BEGIN failed or SQLite already rolled back by itself; a ROLLBACK
        // would then have no transaction to end.
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
        if (!writeFailing_) {
            log("SettingsStore: writing %s failed (%s); changes kept in memory until it can be "
                "written",
                path_.c_str(), reason.c_str());
        }
        writeFailing_ = true;
        return false;
    }
    if (writeFailing_) log("SettingsStore: %s is written again", path_.c_str());
    writeFailing_ = false;
    pending_.clear();
    return true;
}

// Returns false and leaves out untouched when the key is absent or has another type. A pending
// entry hides the file's row even if its type does not match: with 5 in the file as an integer and
// "five" pending as a string, getInt gives 0.
bool SettingsStore::read(const std::string& key, Type type, SettingsValue& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpen();
    if (auto it = pending_.find(key); it != pending_.end()) {
        if (it->second.first != type) return false;
        out = it->second.second;
        return true;
    }
    if (!db_) return false;
    sqlite3_reset(selectStmt_);
    sqlite3_bind_text(selectStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = false;
    if (sqlite3_step(selectStmt_) == SQLITE_ROW &&
        sqlite3_column_int(selectStmt_, 0) == static_cast<int>(type)) {
        found = true;
        switch (type) {
        case Type::Bool:
            out = sqlite3_column_int(selectStmt_, 1) != 0;
            break;
        case Type::Int:
            out = sqlite3_column_int(selectStmt_, 1);
            break;
        case Type::String: {
            const auto* text = sqlite3_column_text(selectStmt_, 1);
            // Asked after the text, so it is the length in bytes of that UTF-8 text, and 0 when
            // there is none.
            int size = sqlite3_column_bytes(selectStmt_, 1);
            out = std::string(text ? reinterpret_cast<const char*>(text) : "",
                              static_cast<size_t>(size));
            break;
        }
        }
    }
    // Resetting ends the read. A SELECT left on its row would hold its snapshot open and keep a
    // checkpoint from finishing.
    sqlite3_reset(selectStmt_);
    sqlite3_clear_bindings(selectStmt_);
    return found;
}

// The value enters pending_ before the commit is tried, so a failure loses nothing and a later
// write of the same key simply replaces it. The caller gets no result; isWritable() tells whether
// the values arrived.
void SettingsStore::write(const std::string& key, Type type, const SettingsValue& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpen();
    pending_[key] = {type, value};
    writeBackLocked();
}

bool SettingsStore::getBool(const std::string& key) {
    SettingsValue v;
    return read(key, Type::Bool, v) && std::get<bool>(v);
}

// The type check in read() makes std::get valid here; without a hit the variant still holds its
// default bool, and std::get<int> would throw.
int SettingsStore::getInt(const std::string& key) {
    SettingsValue v;
    return read(key, Type::Int, v) ? std::get<int>(v) : 0;
}

std::string SettingsStore::getString(const std::string& key) {
    SettingsValue v;
    return read(key, Type::String, v) ? std::get<std::string>(std::move(v)) : std::string();
}

// The observer runs after write() has released the mutex, so it can call back into the store
// without deadlock. It is told even if the value is so far only in memory.
void SettingsStore::setBool(const std::string& key, bool value) {
    write(key, Type::Bool, value);
    if (observer_) observer_({key, value, false});
}

void SettingsStore::setInt(const std::string& key, int value) {
    write(key, Type::Int, value);
    if (observer_) observer_({key, value, false});
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    write(key, Type::String, value);
    if (observer_) observer_({key, value, false});
}

void SettingsStore::flush() {
    flushRequested_ = false;
    flushLocked();
    if (observer_) observer_({"", false, true});
}

void SettingsStore::flushIfRequested() {
    if (flushRequested_) flush();
}

// Unlike openLocked and writeBackLocked, this takes the mutex itself and must not be called with
// it held.
void SettingsStore::flushLocked() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return;
    if (!writeBackLocked()) return;
    // A checkpoint under synchronous=FULL syncs the journal and then the database file itself.
    bool ok = exec(db_, "PRAGMA synchronous=FULL") &&
              sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) ==
                  SQLITE_OK;
    // Logged before the next statement, which would replace the error message. NORMAL is restored
    // whether or not the checkpoint worked, so later commits do not wait for a sync.
    if (!ok) log("SettingsStore: flush failed: %s", sqlite3_errmsg(db_));
    exec(db_, "PRAGMA synchronous=NORMAL");
    // The first write into a journal emptied by the checkpoint syncs the journal's new header:
    // one unchanged write here takes that wait, so the next write of the game's does not.
    if (ok) restartJournal(db_);
}

// The rows in key order, without pending writes; a row whose type number is none of the three is
// skipped. The caller holds the mutex.
std::vector<SettingsEntry> SettingsStore::fileEntries() {
    std::vector<SettingsEntry> result;
    if (!db_) return result;
    sqlite3_reset(allStmt_);
    while (sqlite3_step(allStmt_) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(allStmt_, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(allStmt_, 0)));
        switch (static_cast<Type>(sqlite3_column_int(allStmt_, 1))) {
        case Type::Bool:
            result.push_back({std::move(key), sqlite3_column_int(allStmt_, 2) != 0});
            break;
        case Type::Int:
            result.push_back({std::move(key), sqlite3_column_int(allStmt_, 2)});
            break;
        case Type::String: {
            const auto* text = sqlite3_column_text(allStmt_, 2);
            result.push_back({std::move(key),
                              std::string(text ? reinterpret_cast<const char*>(text) : "",
                                          static_cast<size_t>(sqlite3_column_bytes(allStmt_, 2)))});
            break;
        }
        }
    }
    sqlite3_reset(allStmt_);
    return result;
}

std::vector<SettingsEntry> SettingsStore::entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpen();
    // Pending values go in last and win: a=1, c=3 in the file with b=2, c=4 pending give a=1, b=2,
    // c=4. The map also puts keys known only in memory into their sorted place.
    std::map<std::string, SettingsValue> merged;
    for (auto& entry : fileEntries())
        merged[entry.key] = std::move(entry.value);
    for (const auto& [key, typed] : pending_)
        merged[key] = typed.second;
    std::vector<SettingsEntry> result;
    result.reserve(merged.size());
    for (auto& [key, value] : merged)
        result.push_back({key, std::move(value)});
    return result;
}

} // namespace engine
