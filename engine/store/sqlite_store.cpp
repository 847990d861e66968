// The SQLite file behind the progress store: opening, checking, moving damaged files aside, flushing.
#ifndef __EMSCRIPTEN__  // the web build has no SQLite and keeps its progress elsewhere

#include "engine/store/sqlite_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/store/store_lock.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMemoryPath = ":memory:";
constexpr const char* kCreateTable =
    "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL)";
// Long enough to ride out a tool reading the file at start; flushes never wait (they retry later).
constexpr int kOpenBusyTimeoutMs = 2000;
constexpr const char* kSiblingSuffixes[] = {"-wal", "-shm", "-journal"};

using Rows = std::vector<std::pair<std::string, StoreValue>>;

// A row left out at open: where it is, and what it is in words ("'Money': ...").
struct DroppedRow {
    std::int64_t rowid;
    std::string what;
};

// Closes a connection on every early return of the open sequence.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { reset(); }

    sqlite3** out() { return &db_; }
    sqlite3* get() const { return db_; }
    sqlite3* release() { return std::exchange(db_, nullptr); }
    void reset() {
        if (db_ != nullptr) sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    // Closes without folding the WAL into the file, so a file about to be moved aside keeps its
    // bytes and its -wal as they were found.
    void close_untouched() {
        if (db_ != nullptr) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        reset();
    }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    int prepare_rc() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

enum class Outcome { ok, damaged, failed };

struct Attempt {
    Outcome outcome = Outcome::ok;
    std::string reason;  // why the file is damaged, or why it cannot be used
};

std::string sqlite_reason(sqlite3* db, int rc) {
    std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int os_error = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (os_error != 0) reason += std::string(" (") + std::strerror(os_error) + ")";
    return reason;
}

// An error while reading the file's own structure means the file is not ours; anything else
// (locks, I/O, memory, permissions) says nothing about the file and must not get it moved aside.
Attempt from_error(sqlite3* db, int rc) {
    int primary = rc & 0xff;
    bool damage = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
                  primary == SQLITE_FORMAT;
    return {damage ? Outcome::damaged : Outcome::failed, sqlite_reason(db, rc)};
}

Attempt query_int(sqlite3* db, const char* sql, std::int64_t& out) {
    Statement stmt(db, sql);
    if (stmt.prepare_rc() != SQLITE_OK) return from_error(db, stmt.prepare_rc());
    int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return from_error(db, rc == SQLITE_DONE ? SQLITE_ERROR : rc);
    out = sqlite3_column_int64(stmt.get(), 0);
    return {};
}

Attempt run(sqlite3* db, const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    std::string reason = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return {Outcome::failed, reason};
}

Attempt quick_check(sqlite3* db) {
    Statement stmt(db, "PRAGMA quick_check(1)");
    if (stmt.prepare_rc() != SQLITE_OK) return from_error(db, stmt.prepare_rc());
    int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return from_error(db, rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    if (verdict == nullptr || std::strcmp(verdict, "ok") != 0) {
        return {Outcome::damaged, std::string("quick_check: ") + (verdict != nullptr ? verdict : "?")};
    }
    return {};
}

// The kv table exactly as kCreateTable makes it: a table of someone else's that happens to be
// called kv would otherwise load as nonsense.
Attempt check_table(sqlite3* db) {
    struct Column {
        const char* name;
        const char* type;
        int not_null;
        int primary_key;
    };
    static constexpr Column kColumns[] = {
        {"key", "TEXT", 0, 1}, {"type", "INTEGER", 1, 0}, {"ival", "INTEGER", 0, 0}, {"fval", "REAL", 0, 0}};
    Statement stmt(db, "PRAGMA table_info(kv)");
    if (stmt.prepare_rc() != SQLITE_OK) return from_error(db, stmt.prepare_rc());
    std::size_t count = 0;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        auto text = [&](int col) {
            const unsigned char* s = sqlite3_column_text(stmt.get(), col);
            return std::string(s != nullptr ? reinterpret_cast<const char*>(s) : "");
        };
        bool matches = count < std::size(kColumns) && text(1) == kColumns[count].name &&
                       sqlite3_stricmp(text(2).c_str(), kColumns[count].type) == 0 &&
                       sqlite3_column_int(stmt.get(), 3) == kColumns[count].not_null &&
                       sqlite3_column_int(stmt.get(), 5) == kColumns[count].primary_key;
        if (!matches) return {Outcome::damaged, "the kv table has other columns"};
        ++count;
    }
    if (rc != SQLITE_DONE) return from_error(db, rc);
    if (count == 0) return {Outcome::damaged, "there is no kv table"};
    if (count != std::size(kColumns)) return {Outcome::damaged, "the kv table has other columns"};
    return {};
}

bool fits_int32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

float float_from_bits(std::int32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::int32_t bits_from_float(float f) {
    std::int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// What a column holds, for messages about a row that cannot be read.
std::string describe_column(sqlite3_stmt* s, int col) {
    switch (sqlite3_column_type(s, col)) {
        case SQLITE_NULL: return "no value";
        case SQLITE_INTEGER: return "the integer " + std::to_string(sqlite3_column_int64(s, col));
        case SQLITE_FLOAT: {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", sqlite3_column_double(s, col));
            return std::string("the float ") + text;
        }
        case SQLITE_TEXT: {
            constexpr std::size_t kShown = 40;
            std::string text(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                             static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
            if (text.size() > kShown) text = text.substr(0, kShown) + "...";
            return "the text '" + text + "'";
        }
        default: return "a blob of " + std::to_string(sqlite3_column_bytes(s, col)) + " bytes";
    }
}

// Reads every row before anything goes into the Store. A row that cannot be read is left out and
// listed in `dropped`, so one bad key costs that key and not the rest of the player's progress.
Attempt read_rows(sqlite3* db, Rows& rows, std::vector<DroppedRow>& dropped) {
    Statement stmt(db, "SELECT rowid, key, type, ival, fval FROM kv");
    if (stmt.prepare_rc() != SQLITE_OK) return from_error(db, stmt.prepare_rc());
    sqlite3_stmt* s = stmt.get();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const std::int64_t rowid = sqlite3_column_int64(s, 0);
        if (sqlite3_column_type(s, 1) != SQLITE_TEXT) {
            const std::string where = " (rowid " + std::to_string(rowid) + ")";
            dropped.push_back({rowid, sqlite3_column_type(s, 1) == SQLITE_NULL
                                          ? "a row without a key" + where
                                          : "a row whose key is " + describe_column(s, 1) + where});
            continue;
        }
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
        auto drop = [&](const std::string& why) { dropped.push_back({rowid, "'" + key + "': " + why}); };

        if (sqlite3_column_type(s, 2) != SQLITE_INTEGER) {
            drop("its type is " + describe_column(s, 2));
            continue;
        }
        const std::int64_t type = sqlite3_column_int64(s, 2);
        const int ival_type = sqlite3_column_type(s, 3);
        const std::int64_t ival = sqlite3_column_int64(s, 3);
        if (type == SqliteStore::kRowInteger) {
            if (ival_type != SQLITE_INTEGER) {
                drop("an integer key holding " + describe_column(s, 3));
            } else if (!fits_int32(ival)) {
                drop("the integer " + std::to_string(ival) + " does not fit 32 bits");
            } else {
                rows.emplace_back(std::move(key), StoreValue::of_int(static_cast<std::int32_t>(ival)));
            }
        } else if (type == SqliteStore::kRowReal) {
            if (ival_type == SQLITE_INTEGER) {
                if (!fits_int32(ival)) {
                    drop("the float bits " + std::to_string(ival) + " do not fit 32 bits");
                } else {
                    rows.emplace_back(std::move(key), StoreValue::of_float(float_from_bits(static_cast<std::int32_t>(ival))));
                }
            } else if (ival_type != SQLITE_NULL) {
                drop("float bits that are " + describe_column(s, 3));
            } else {
                const int fval_type = sqlite3_column_type(s, 4);
                const double fval = sqlite3_column_double(s, 4);
                if (fval_type != SQLITE_FLOAT && fval_type != SQLITE_INTEGER) {
                    drop("a float key holding " + describe_column(s, 4));
                } else if (std::isfinite(fval) && std::fabs(fval) > FLT_MAX) {
                    drop(describe_column(s, 4) + " is beyond a 32-bit float");
                } else {
                    rows.emplace_back(std::move(key), StoreValue::of_float(static_cast<float>(fval)));
                }
            }
        } else {
            drop("its type is " + std::to_string(type) + ", neither " + std::to_string(SqliteStore::kRowInteger) +
                 " (integer) nor " + std::to_string(SqliteStore::kRowReal) + " (float)");
        }
    }
    if (rc != SQLITE_DONE) return from_error(db, rc);
    return {};
}

// Looks at the header before SQLite does: given a file that is not SQLite at all, SQLite would
// first treat a -journal next to it as a hot journal and rewrite it, changing what is moved aside.
// An empty file passes (SQLite takes it for an empty database); a header shorter than its
// 100 bytes does not.
Attempt check_header(const std::string& path) {
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its terminating zero
    static constexpr std::size_t kHeaderSize = 100;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};  // missing: SQLite creates it; unreadable: SQLite reports why
    char header[kHeaderSize];
    in.read(header, sizeof header);
    auto got = static_cast<std::size_t>(in.gcount());
    if (got == 0) return {};
    if (got < kHeaderSize) return {Outcome::damaged, "it is too short to be an SQLite file"};
    if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return {Outcome::damaged, "it is not an SQLite file"};
    return {};
}

// One try at opening `path` as a store. On ok, `conn` is ready for writing, `rows` holds its
// readable contents and `dropped` the rows it could not read. Checks run before anything writes to
// the file, so a damaged file is moved aside (or copied, for dropped rows) with the bytes it had.
Attempt try_open(const std::string& path, const StoreFormat& format, Connection& conn, Rows& rows,
                 std::vector<DroppedRow>& dropped, std::int64_t& version) {
    rows.clear();
    dropped.clear();
    if (path != kMemoryPath) {
        if (Attempt a = check_header(path); a.outcome != Outcome::ok) return a;
    }
    int rc = sqlite3_open_v2(path.c_str(), conn.out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3* db = conn.get();
    if (rc != SQLITE_OK) return {Outcome::failed, sqlite_reason(db, rc)};
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
    // SQLite quietly falls back to read-only when it may not write the file.
    if (sqlite3_db_readonly(db, "main") == 1) return {Outcome::failed, "the file is read-only"};

    version = 0;
    if (Attempt a = query_int(db, "PRAGMA user_version", version); a.outcome != Outcome::ok) return a;
    if (version > format.version) {
        return {Outcome::damaged, "format version " + std::to_string(version) + " is newer than this game's " +
                                      std::to_string(format.version)};
    }
    if (version < 0) return {Outcome::damaged, "format version " + std::to_string(version)};
    if (Attempt a = quick_check(db); a.outcome != Outcome::ok) return a;

    std::int64_t objects = 0;
    if (Attempt a = query_int(db, "SELECT count(*) FROM sqlite_schema", objects); a.outcome != Outcome::ok) return a;
    bool fresh = version == 0;
    if (fresh && objects != 0) return {Outcome::damaged, "it holds tables but no store format version"};
    if (!fresh) {
        if (Attempt a = check_table(db); a.outcome != Outcome::ok) return a;
        if (Attempt a = read_rows(db, rows, dropped); a.outcome != Outcome::ok) return a;
    }

    // From here on the file is ours: failures are the disk's, not the file's.
    if (Attempt a = run(db, "PRAGMA journal_mode=WAL"); a.outcome != Outcome::ok) return a;
    if (Attempt a = run(db, "PRAGMA synchronous=NORMAL"); a.outcome != Outcome::ok) return a;
    if (fresh) {
        std::string setup = std::string("BEGIN IMMEDIATE;") + kCreateTable + ";PRAGMA user_version=" +
                            std::to_string(format.version) + ";COMMIT;";
        if (Attempt a = run(db, setup.c_str()); a.outcome != Outcome::ok) {
            run(db, "ROLLBACK");
            return a;
        }
    }
    sqlite3_busy_timeout(db, 0);
    return {};
}

// The parent folder must exist and take new files: SQLite needs to create the -wal and -shm
// files next to the store, and finding out at the first flush would be too late.
bool prepare_folder(const std::string& path, std::string& error) {
    fs::path file(path);
    fs::path folder = file.parent_path();
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = "cannot create the folder '" + folder.string() + "' for the store '" + path + "': " + ec.message();
            return false;
        }
    }
    fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        error = "cannot use the store '" + path + "': it is not a regular file";
        return false;
    }
    std::string probe = path + ".probe";
    errno = 0;
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (f == nullptr) {
        int os_error = errno;
        error = "cannot write in the folder '" + (folder.empty() ? std::string(".") : folder.string()) +
                "' for the store '" + path + "': " + (os_error != 0 ? std::strerror(os_error) : "unknown error");
        return false;
    }
    std::fclose(f);
    std::remove(probe.c_str());
    return true;
}

std::string local_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool name_taken(const std::string& name) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(name, ec))) return true;
    for (const char* suffix : kSiblingSuffixes) {
        if (fs::exists(fs::symlink_status(name + suffix, ec))) return true;
    }
    return false;
}

// A name for a copy set aside that no file (nor any of its journal siblings) has yet.
std::string free_aside_name(const std::string& path) {
    const std::string base = path + ".damaged-" + local_stamp();
    std::string aside = base;
    for (int n = 2; name_taken(aside); ++n) aside = base + "-" + std::to_string(n);
    return aside;
}

// Moves the file and its journal siblings under one new name. A sibling left behind would be
// replayed into the fresh store, so failing to move one fails the whole open.
bool move_aside(const std::string& path, std::string& aside, std::string& error) {
    aside = free_aside_name(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        error = "cannot move the damaged store '" + path + "' to '" + aside + "': " + ec.message();
        return false;
    }
    for (const char* suffix : kSiblingSuffixes) {
        std::string from = path + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, aside + suffix, ec);
        if (ec) {
            error = "cannot move '" + from + "' to '" + aside + suffix + "': " + ec.message();
            return false;
        }
    }
    return true;
}

// Copies the file as found, with the -wal holding its latest commits, under a new name; the -shm
// is only an index SQLite rebuilds. A half-made copy is removed again.
bool copy_aside(const std::string& path, std::string& aside, std::string& error) {
    aside = free_aside_name(path);
    std::error_code ec;
    for (const char* suffix : {"", "-wal"}) {
        const std::string from = path + suffix;
        if (*suffix != '\0' && !fs::exists(fs::symlink_status(from, ec))) continue;
        fs::copy_file(from, aside + suffix, ec);
        if (ec) {
            error = "cannot copy '" + from + "' to '" + aside + suffix + "': " + ec.message();
            fs::remove(aside, ec);
            fs::remove(aside + "-wal", ec);
            return false;
        }
    }
    return true;
}

// Keeps only the newest copy set aside: each damaged start would otherwise leave one more file
// beside the store for good. Only names this store gives its copies are touched.
void remove_older_copies(const std::string& path, const std::string& newest, Log& log) {
    const fs::path file(path);
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string prefix = file.filename().string() + ".damaged-";
    const std::string keep = fs::path(newest).filename().string();
    std::error_code ec;
    std::vector<fs::path> old;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string base = name;
        for (const char* suffix : kSiblingSuffixes) {
            const std::size_t n = std::strlen(suffix);
            if (base.size() > n && base.compare(base.size() - n, n, suffix) == 0) base.resize(base.size() - n);
        }
        if (base != keep) old.push_back(it->path());
    }
    for (const fs::path& p : old) {
        fs::remove(p, ec);
        if (ec) log.warn("cannot remove the older copy '" + p.string() + "' of the store '" + path + "': " + ec.message());
    }
}

// Removes the rows that could not be read, in one transaction: they are in the copy set aside.
Attempt delete_rows(sqlite3* db, const std::vector<DroppedRow>& dropped) {
    if (Attempt a = run(db, "BEGIN IMMEDIATE"); a.outcome != Outcome::ok) return a;
    Statement stmt(db, "DELETE FROM kv WHERE rowid = ?1");
    if (stmt.prepare_rc() != SQLITE_OK) {
        run(db, "ROLLBACK");
        return {Outcome::failed, sqlite_reason(db, stmt.prepare_rc())};
    }
    for (const DroppedRow& row : dropped) {
        sqlite3_bind_int64(stmt.get(), 1, row.rowid);
        const int rc = sqlite3_step(stmt.get());
        sqlite3_reset(stmt.get());
        if (rc != SQLITE_DONE) {
            run(db, "ROLLBACK");
            return {Outcome::failed, sqlite_reason(db, rc)};
        }
    }
    if (Attempt a = run(db, "COMMIT"); a.outcome != Outcome::ok) {
        run(db, "ROLLBACK");
        return a;
    }
    return {};
}

// Sets a copy of a file with unreadable rows aside, then drops those rows from the file, and says
// which keys went and why. Without a copy the rows stay in the file (they are tried again at the
// next start) and only this run goes without them.
void recover_rows(const std::string& path, sqlite3* db, const std::vector<DroppedRow>& dropped, Log& log,
                  std::string& aside) {
    std::string why;
    if (!copy_aside(path, aside, why)) {
        aside.clear();
        log.warn("the store '" + path + "' has keys it cannot read, and no copy could be set aside (" + why +
                 "): they stay in the file, and this run goes on without them");
    } else if (Attempt a = delete_rows(db, dropped); a.outcome != Outcome::ok) {
        log.warn("the store '" + path + "' has keys it cannot read; a copy of the file as it was is at '" + aside +
                 "'; removing them from the file failed (" + a.reason + "), so this run goes on without them");
    } else {
        log.warn("the store '" + path + "' has keys it cannot read: dropped them, kept every other key, and put a copy "
                 "of the file as it was at '" + aside + "'");
    }
    for (const DroppedRow& row : dropped) log.warn("the store '" + path + "': dropped " + row.what);
    if (!aside.empty()) remove_older_copies(path, aside, log);
}

}  // namespace

std::optional<SqliteStore> SqliteStore::open(const std::string& path, Store& into, Log& log, std::string* error,
                                             const StoreFormat& format) {
    auto fail = [&](std::string message) -> std::optional<SqliteStore> {
        if (error != nullptr) *error = std::move(message);
        return std::nullopt;
    };
    if (path.empty()) return fail("the store path is empty");
    bool memory = path == kMemoryPath;
    std::string message;
    if (!memory && !prepare_folder(path, message)) return fail(message);

    // Before the file is read: a second copy must neither load what the first is about to
    // overwrite nor move a file aside under the first's feet.
    StoreLock lock;
    if (!memory) {
        switch (StoreLock::take(path, lock, &message)) {
            case StoreLock::Outcome::held: break;
            case StoreLock::Outcome::unsupported:
                log.warn(message + "; two copies of the game on this store could mix their saves");
                break;
            case StoreLock::Outcome::in_use:
            case StoreLock::Outcome::failed: return fail(message);
        }
    }

    Connection conn;
    Rows rows;
    std::vector<DroppedRow> dropped;
    std::int64_t version = 0;
    Attempt attempt = try_open(path, format, conn, rows, dropped, version);
    std::string damaged_path;
    if (attempt.outcome == Outcome::damaged && !memory) {
        conn.close_untouched();
        if (!move_aside(path, damaged_path, message)) return fail(message);
        log.warn("the store '" + path + "' is damaged (" + attempt.reason + "); moved it to '" + damaged_path +
                 "' and started an empty store");
        remove_older_copies(path, damaged_path, log);
        attempt = try_open(path, format, conn, rows, dropped, version);
    }
    if (attempt.outcome != Outcome::ok) return fail("cannot open the store '" + path + "': " + attempt.reason);
    if (!dropped.empty()) recover_rows(path, conn.get(), dropped, log, damaged_path);

    SqliteStore store(conn.release(), path, log);
    store.damaged_path_ = std::move(damaged_path);
    store.lock_ = std::move(lock);
    if (!store.prepare_statements(&message)) return fail("cannot open the store '" + path + "': " + message);
    // A store written by an older game is brought forward as it loads; the first flush writes it
    // whole at this game's version, so until then the file stays as the older game left it.
    const bool older = version != 0 && version < format.version;
    if (older) {
        const StoreMigrated migrated = migrate_store_rows(static_cast<int>(version), rows, format);
        if (!migrated.ok) return fail("cannot open the store '" + path + "': " + migrated.error);
        for (const std::string& step : migrated.applied) log.info("the store '" + path + "': brought to " + step);
        store.pending_version_ = format.version;
    }
    for (auto& row : rows) into.load(row.first, row.second);
    if (older) into.restore_changes(StoreChanges{true, std::move(rows)});
    return store;
}

SqliteStore::SqliteStore(sqlite3* db, std::string path, Log& log) : db_(db), log_(&log), path_(std::move(path)) {}

SqliteStore::SqliteStore(SqliteStore&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      log_(other.log_),
      path_(std::move(other.path_)),
      damaged_path_(std::move(other.damaged_path_)),
      last_failure_(std::move(other.last_failure_)),
      lock_(std::move(other.lock_)),
      pending_version_(other.pending_version_),
      begin_(std::exchange(other.begin_, nullptr)),
      commit_(std::exchange(other.commit_, nullptr)),
      rollback_(std::exchange(other.rollback_, nullptr)),
      delete_all_(std::exchange(other.delete_all_, nullptr)),
      upsert_(std::exchange(other.upsert_, nullptr)) {}

SqliteStore& SqliteStore::operator=(SqliteStore&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        log_ = other.log_;
        path_ = std::move(other.path_);
        damaged_path_ = std::move(other.damaged_path_);
        last_failure_ = std::move(other.last_failure_);
        lock_ = std::move(other.lock_);
        pending_version_ = other.pending_version_;
        begin_ = std::exchange(other.begin_, nullptr);
        commit_ = std::exchange(other.commit_, nullptr);
        rollback_ = std::exchange(other.rollback_, nullptr);
        delete_all_ = std::exchange(other.delete_all_, nullptr);
        upsert_ = std::exchange(other.upsert_, nullptr);
    }
    return *this;
}

SqliteStore::~SqliteStore() { close(); }

void SqliteStore::close() noexcept {
    for (sqlite3_stmt** stmt : {&begin_, &commit_, &rollback_, &delete_all_, &upsert_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
    lock_.release();  // last: the file is closed before another copy may open it
}

bool SqliteStore::prepare_statements(std::string* error) {
    struct Entry {
        sqlite3_stmt** stmt;
        const char* sql;
    };
    const Entry entries[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&delete_all_, "DELETE FROM kv"},
        {&upsert_, "INSERT OR REPLACE INTO kv(key, type, ival, fval) VALUES(?1, ?2, ?3, ?4)"},
    };
    for (const Entry& e : entries) {
        int rc = sqlite3_prepare_v3(db_, e.sql, -1, SQLITE_PREPARE_PERSISTENT, e.stmt, nullptr);
        if (rc != SQLITE_OK) {
            if (error != nullptr) *error = sqlite_reason(db_, rc);
            return false;
        }
    }
    return true;
}

bool SqliteStore::flush(Store& store) {
    if (!store.has_changes()) return true;
    StoreChanges changes = store.take_changes();
    if (write(changes)) {
        last_failure_.clear();
        return true;
    }
    store.restore_changes(std::move(changes));
    return false;
}

bool SqliteStore::write(const StoreChanges& changes) {
    auto step = [&](sqlite3_stmt* stmt, const char* what) {
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) report_failure(rc, what);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE;
    };
    auto abandon = [&] {
        if (sqlite3_get_autocommit(db_) == 0) {
            sqlite3_step(rollback_);
            sqlite3_reset(rollback_);
        }
        return false;
    };

    if (!step(begin_, "begin")) return abandon();
    if (changes.cleared && !step(delete_all_, "delete all")) return abandon();
    for (const auto& [key, value] : changes.written) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value.type == StoreType::integer) {
            sqlite3_bind_int(upsert_, 2, kRowInteger);
            sqlite3_bind_int(upsert_, 3, value.i);
            sqlite3_bind_null(upsert_, 4);
        } else {
            sqlite3_bind_int(upsert_, 2, kRowReal);
            sqlite3_bind_int(upsert_, 3, bits_from_float(value.f));
            sqlite3_bind_double(upsert_, 4, static_cast<double>(value.f));  // NaN goes in as NULL
        }
        bool ok = step(upsert_, "write");
        // The key's text is borrowed (SQLITE_STATIC): it must not outlive this iteration.
        sqlite3_clear_bindings(upsert_);
        if (!ok) return abandon();
    }
    if (pending_version_ != 0) {
        // Inside the transaction: the rows and the version that says how to read them go together.
        const std::string sql = "PRAGMA user_version=" + std::to_string(pending_version_);
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            report_failure(sqlite3_extended_errcode(db_), "version");
            return abandon();
        }
    }
    if (!step(commit_, "commit")) return abandon();
    pending_version_ = 0;
    return true;
}

void SqliteStore::report_failure(int code, const char* step) {
    int primary = code & 0xff;
    last_failure_ = std::string(step) + ": " + sqlite_reason(db_, code);
    log_->warn_once("store.flush." + path_ + "." + std::to_string(primary),
                    "cannot save the store '" + path_ + "' (" + step + "): " + sqlite_reason(db_, code) +
                        "; the changes are kept and saving is retried");
}

std::unique_ptr<StoreBackend> open_sqlite_backend(const std::string& path, Store& into, Log& log, std::string* error) {
    auto store = SqliteStore::open(path, into, log, error);
    if (!store) return nullptr;
    return std::make_unique<SqliteStore>(std::move(*store));
}

}  // namespace lt

#endif  // __EMSCRIPTEN__
