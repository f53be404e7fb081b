#include "engine/services/settings_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/services/files.h"

namespace engine {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)";
constexpr const char* kSelect = "SELECT type, value FROM settings WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kAll = "SELECT key, type, value FROM settings ORDER BY key";

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool pathExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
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

bool SettingsStore::open(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return openLocked(path);
}

bool SettingsStore::openLocked(const std::string& path) {
    if (db_) {
        finalizeStatements();
        sqlite3_close(db_);
        db_ = nullptr;
    }
    path_ = path;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (openFile(path)) return true;
    if (pathExists(path)) {
        moveAside(path);
        if (openFile(path)) return true;
    }
    log("SettingsStore: cannot create %s; settings are kept in memory for this run", path.c_str());
    return openFile(":memory:") && false;
}

bool SettingsStore::openFile(const std::string& path) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    // integrity_check reads every page, so a damaged file is caught here rather than at some
    // later read; unlike quick_check it also compares the key index with the rows, and a file
    // whose index misses a row would take a write as a second row and read back the old value.
    // The journal mode switch also fails on a file that is not a database at all.
    bool ok = exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=NORMAL");
    if (ok) {
        sqlite3_stmt* check = nullptr;
        ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
             sqlite3_step(check) == SQLITE_ROW &&
             std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
        sqlite3_finalize(check);
    }
    ok = ok && exec(db, kSchema) &&
         sqlite3_prepare_v3(db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &selectStmt_, nullptr) ==
             SQLITE_OK &&
         sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsertStmt_, nullptr) ==
             SQLITE_OK &&
         sqlite3_prepare_v3(db, kAll, -1, SQLITE_PREPARE_PERSISTENT, &allStmt_, nullptr) ==
             SQLITE_OK;
    if (!ok) {
        finalizeStatements();
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    return true;
}

void SettingsStore::moveAside(const std::string& path) {
    std::string base = path + ".corrupt-" + timestamp();
    std::string target = base;
    for (int n = 1; pathExists(target); ++n)
        target = base + "-" + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        log("SettingsStore: %s is unreadable and could not be moved aside", path.c_str());
        return;
    }
    // A journal left beside the damaged file belongs to it, not to the new empty store.
    std::string wal = path + "-wal";
    if (pathExists(wal)) std::rename(wal.c_str(), (target + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    log("SettingsStore: %s is unreadable; moved it to %s and started empty", path.c_str(),
        target.c_str());
}

void SettingsStore::finalizeStatements() {
    for (sqlite3_stmt** stmt : {&selectStmt_, &upsertStmt_, &allStmt_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
}

void SettingsStore::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return;
    finalizeStatements();
    sqlite3_close(db_);
    db_ = nullptr;
}

void SettingsStore::ensureOpen() {
    if (!db_ && path_.empty()) openLocked(defaultPath());
}

bool SettingsStore::read(const std::string& key, Type type, SettingsValue& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpen();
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
            int size = sqlite3_column_bytes(selectStmt_, 1);
            out = std::string(text ? reinterpret_cast<const char*>(text) : "",
                              static_cast<size_t>(size));
            break;
        }
        }
    }
    sqlite3_reset(selectStmt_);
    sqlite3_clear_bindings(selectStmt_);
    return found;
}

void SettingsStore::write(const std::string& key, Type type, const SettingsValue& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpen();
    if (!db_) return;
    sqlite3_reset(upsertStmt_);
    sqlite3_bind_text(upsertStmt_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsertStmt_, 2, static_cast<int>(type));
    if (const auto* b = std::get_if<bool>(&value)) sqlite3_bind_int(upsertStmt_, 3, *b ? 1 : 0);
    if (const auto* i = std::get_if<int>(&value)) sqlite3_bind_int(upsertStmt_, 3, *i);
    if (const auto* s = std::get_if<std::string>(&value))
        sqlite3_bind_text(upsertStmt_, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    if (sqlite3_step(upsertStmt_) != SQLITE_DONE)
        log("SettingsStore: writing %s failed: %s", key.c_str(), sqlite3_errmsg(db_));
    sqlite3_reset(upsertStmt_);
    sqlite3_clear_bindings(upsertStmt_);
}

bool SettingsStore::getBool(const std::string& key) {
    SettingsValue v;
    return read(key, Type::Bool, v) && std::get<bool>(v);
}

int SettingsStore::getInt(const std::string& key) {
    SettingsValue v;
    return read(key, Type::Int, v) ? std::get<int>(v) : 0;
}

std::string SettingsStore::getString(const std::string& key) {
    SettingsValue v;
    return read(key, Type::String, v) ? std::get<std::string>(std::move(v)) : std::string();
}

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
    flushLocked();
    if (observer_) observer_({"", false, true});
}

void SettingsStore::flushLocked() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return;
    // A checkpoint under synchronous=FULL syncs the journal and then the database file itself.
    bool ok = exec(db_, "PRAGMA synchronous=FULL") &&
              sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) ==
                  SQLITE_OK;
    if (!ok) log("SettingsStore: flush failed: %s", sqlite3_errmsg(db_));
    exec(db_, "PRAGMA synchronous=NORMAL");
}

std::vector<SettingsEntry> SettingsStore::entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpen();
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

} // namespace engine
