// Keeps a Store in one SQLite file: loads it at start, writes the changes back in atomic commits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/store/persistence.h"
#include "engine/store/store.h"
#include "engine/store/store_format.h"
#include "engine/store/store_lock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lt {

// The file holds one table, kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER,
// fval REAL), and its format version in PRAGMA user_version (kStoreFormatVersion).
//
// An integer row (type 1) has its value in ival. A real row (type 2) has the float's IEEE-754
// bits, read as a signed 32-bit integer, in ival, and the value itself in fval for anyone reading
// the file by hand: SQLite turns -0.0 into 0 and NaN into NULL in a REAL column, so fval alone
// would not give back what was saved. A real row whose ival is NULL reads fval instead.
// Keys the game no longer knows are loaded and written back like any other.
//
// The file runs in WAL mode with synchronous=NORMAL: every flush is one transaction, so a process
// killed at any moment leaves each key with either its old or its new value. (A power cut may
// lose the last commits, never mix them.) The connection is used from one thread.
class SqliteStore final : public StoreBackend {
public:
    static constexpr int kRowInteger = 1;
    static constexpr int kRowReal = 2;

    // Opens the store file at `path` (creating it and its parent folders when missing) and loads
    // every row into `into` with Store::load, so nothing loaded counts as changed.
    //
    // One writer per file: the open takes the lock "<path>.lock" (see StoreLock) before it reads
    // anything and holds it until the object goes. While another SqliteStore, in this process or
    // another, holds it, the open fails with one line saying the store is in use (and by which
    // process). On a file system without such locks it goes on unlocked and warns.
    //
    // A file that is not a store of ours (not SQLite, truncated, failing PRAGMA quick_check, other
    // tables, a newer version) is renamed to "<path>.damaged-YYYYMMDD-HHMMSS" in local time ("-2",
    // "-3"... appended when that name is taken), with its -wal, -shm and -journal files, one
    // warning naming both paths goes to `log`, and a fresh empty store is made at `path`. Nothing
    // is loaded from such a file. A 0-byte file is an empty SQLite database to SQLite and a fresh
    // store here: it is kept and set up in place.
    //
    // A store with rows it cannot read (no text key, a type other than 1 or 2, an integer row
    // holding text, a float, NULL or a number beyond 32 bits, a float row without a usable value)
    // keeps every other key: a copy of the file as found (with its -wal) is set aside under the same
    // kind of name, the bad rows are deleted from the file, and the log gets one warning naming the
    // copy plus one per dropped key saying what it held. When no copy can be made the rows stay in
    // the file and only this run goes without them.
    //
    // Only the newest copy set aside is kept: making one removes the older "<path>.damaged-*".
    //
    // Returns nullopt when the store cannot be used at all: the folder cannot be created or
    // written, `path` is a folder, another copy of the game holds the store, another process holds
    // the file locked, the disk fails, or a damaged file cannot be moved aside. Then `*error` (when
    // not null) gets one line naming the path and the reason; it is not logged, the caller reports
    // it. By then nothing is loaded into `into` and no store data is written (at most an empty file
    // and the lock file exist).
    //
    // ":memory:" opens a private SQLite database in memory: no file is made, nothing is locked,
    // flushes succeed and are lost when the object goes away.
    //
    // A store at an older format version is brought up to `format`'s with its migrations as it
    // loads: everything loaded then counts as changed, and the first flush writes it all with the
    // new version in one transaction. A newer one is damaged (above).
    static std::optional<SqliteStore> open(const std::string& path, Store& into, Log& log,
                                           std::string* error, const StoreFormat& format = {});

    SqliteStore(SqliteStore&& other) noexcept;
    SqliteStore& operator=(SqliteStore&& other) noexcept;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;
    // Closes the file without writing: flush first to keep pending changes.
    ~SqliteStore() override;

    // Writes the changes taken from `store` in one transaction: all rows deleted first when the
    // store was cleared, then each changed key inserted or replaced. Returns true when there was
    // nothing to write or the commit succeeded. On failure the transaction is rolled back, the
    // changes are handed back to `store` for the next flush, and a warning goes to the log once
    // per kind of failure (not on every retry).
    bool flush(Store& store) override;

    const std::string& path() const { return path_; }
    // Where a damaged file found at open was moved, or where the copy of a file with unreadable
    // rows was put; empty when neither happened.
    const std::string& damaged_path() const { return damaged_path_; }
    // Why the last flush failed ("commit: database is locked"); empty once one succeeds.
    std::string last_failure() const override { return last_failure_; }
    std::string where() const override { return path_; }

private:
    SqliteStore(sqlite3* db, std::string path, Log& log);
    void close() noexcept;
    bool prepare_statements(std::string* error);
    bool write(const StoreChanges& changes);
    void report_failure(int code, const char* step);

    sqlite3* db_ = nullptr;
    Log* log_ = nullptr;
    std::string path_;
    std::string damaged_path_;
    std::string last_failure_;
    StoreLock lock_;
    int pending_version_ = 0;  // the format version the next write sets, after a migration
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* delete_all_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

// SqliteStore::open as a store backend (HostOptions::backend): null and *error when it cannot be used.
std::unique_ptr<StoreBackend> open_sqlite_backend(const std::string& path, Store& into, Log& log, std::string* error);

}  // namespace lt
