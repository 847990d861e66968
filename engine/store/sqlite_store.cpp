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

// Reads every row before anything goes into the Store, so a bad row late in the table leaves the
// Store as it was.
Attempt read_rows(sqlite3* db, Rows& rows) {
    Statement stmt(db, "SELECT key, type, ival, fval FROM kv");
    if (stmt.prepare_rc() != SQLITE_OK) return from_error(db, stmt.prepare_rc());
    sqlite3_stmt* s = stmt.get();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) return {Outcome::damaged, "a row has no text key"};
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        auto bad = [&](const char* what) { return Attempt{Outcome::damaged, "row '" + key + "' " + what}; };

        if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) return bad("has no integer type");
        std::int64_t type = sqlite3_column_int64(s, 1);
        bool has_ival = sqlite3_column_type(s, 2) == SQLITE_INTEGER;
        std::int64_t ival = sqlite3_column_int64(s, 2);
        if (type == SqliteStore::kRowInteger) {
            if (!has_ival || !fits_int32(ival)) return bad("has no 32-bit ival");
            rows.emplace_back(std::move(key), StoreValue::of_int(static_cast<std::int32_t>(ival)));
        } else if (type == SqliteStore::kRowReal) {
            if (has_ival) {
                if (!fits_int32(ival)) return bad("has float bits that are not 32 bits");
                rows.emplace_back(std::move(key), StoreValue::of_float(float_from_bits(static_cast<std::int32_t>(ival))));
            } else {
                int fval_type = sqlite3_column_type(s, 3);
                double fval = sqlite3_column_double(s, 3);
                if (fval_type != SQLITE_FLOAT && fval_type != SQLITE_INTEGER) return bad("has no value");
                if (std::isfinite(fval) && std::fabs(fval) > FLT_MAX) return bad("holds a value beyond a float");
                rows.emplace_back(std::move(key), StoreValue::of_float(static_cast<float>(fval)));
            }
        } else {
            return bad(("has unknown type " + std::to_string(type)).c_str());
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

// One try at opening `path` as a store. On ok, `conn` is ready for writing and `rows` holds its
// contents. Checks run before anything writes to the file, so a damaged file is moved aside with
// the bytes it had.
Attempt try_open(const std::string& path, Connection& conn, Rows& rows) {
    rows.clear();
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

    std::int64_t version = 0;
    if (Attempt a = query_int(db, "PRAGMA user_version", version); a.outcome != Outcome::ok) return a;
    if (version > SqliteStore::kFormatVersion) {
        return {Outcome::damaged, "format version " + std::to_string(version) + " is newer than this game's " +
                                      std::to_string(SqliteStore::kFormatVersion)};
    }
    if (version < 0) return {Outcome::damaged, "format version " + std::to_string(version)};
    if (Attempt a = quick_check(db); a.outcome != Outcome::ok) return a;

    std::int64_t objects = 0;
    if (Attempt a = query_int(db, "SELECT count(*) FROM sqlite_schema", objects); a.outcome != Outcome::ok) return a;
    bool fresh = version == 0;
    if (fresh && objects != 0) return {Outcome::damaged, "it holds tables but no store format version"};
    if (!fresh) {
        if (Attempt a = check_table(db); a.outcome != Outcome::ok) return a;
        if (Attempt a = read_rows(db, rows); a.outcome != Outcome::ok) return a;
    }

    // From here on the file is ours: failures are the disk's, not the file's.
    if (Attempt a = run(db, "PRAGMA journal_mode=WAL"); a.outcome != Outcome::ok) return a;
    if (Attempt a = run(db, "PRAGMA synchronous=NORMAL"); a.outcome != Outcome::ok) return a;
    if (fresh) {
        std::string setup = std::string("BEGIN IMMEDIATE;") + kCreateTable + ";PRAGMA user_version=" +
                            std::to_string(SqliteStore::kFormatVersion) + ";COMMIT;";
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

// Moves the file and its journal siblings under one new name. A sibling left behind would be
// replayed into the fresh store, so failing to move one fails the whole open.
bool move_aside(const std::string& path, std::string& aside, std::string& error) {
    std::string base = path + ".damaged-" + local_stamp();
    aside = base;
    for (int n = 2; name_taken(aside); ++n) aside = base + "-" + std::to_string(n);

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

}  // namespace

std::optional<SqliteStore> SqliteStore::open(const std::string& path, Store& into, Log& log, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<SqliteStore> {
        if (error != nullptr) *error = std::move(message);
        return std::nullopt;
    };
    if (path.empty()) return fail("the store path is empty");
    bool memory = path == kMemoryPath;
    std::string message;
    if (!memory && !prepare_folder(path, message)) return fail(message);

    Connection conn;
    Rows rows;
    Attempt attempt = try_open(path, conn, rows);
    std::string damaged_path;
    if (attempt.outcome == Outcome::damaged && !memory) {
        conn.close_untouched();
        if (!move_aside(path, damaged_path, message)) return fail(message);
        log.warn("the store '" + path + "' is damaged (" + attempt.reason + "); moved it to '" + damaged_path +
                 "' and started an empty store");
        attempt = try_open(path, conn, rows);
    }
    if (attempt.outcome != Outcome::ok) return fail("cannot open the store '" + path + "': " + attempt.reason);

    SqliteStore store(conn.release(), path, log);
    store.damaged_path_ = std::move(damaged_path);
    if (!store.prepare_statements(&message)) return fail("cannot open the store '" + path + "': " + message);
    for (auto& row : rows) into.load(row.first, row.second);
    return store;
}

SqliteStore::SqliteStore(sqlite3* db, std::string path, Log& log) : db_(db), log_(&log), path_(std::move(path)) {}

SqliteStore::SqliteStore(SqliteStore&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      log_(other.log_),
      path_(std::move(other.path_)),
      damaged_path_(std::move(other.damaged_path_)),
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
    if (write(changes)) return true;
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
    if (!step(commit_, "commit")) return abandon();
    return true;
}

void SqliteStore::report_failure(int code, const char* step) {
    int primary = code & 0xff;
    log_->warn_once("store.flush." + path_ + "." + std::to_string(primary),
                    "cannot save the store '" + path_ + "' (" + step + "): " + sqlite_reason(db_, code) +
                        "; the changes are kept and saving is retried");
}

bool StoreFlusher::tick(double now_seconds) {
    if (!store_->has_changes()) return true;
    // A clock that went backwards counts as due rather than postponing the write indefinitely.
    if (last_attempt_ && now_seconds >= *last_attempt_ && now_seconds - *last_attempt_ < interval_) return true;
    last_attempt_ = now_seconds;
    return backend_->flush(*store_);
}

bool StoreFlusher::flush_now() { return backend_->flush(*store_); }

}  // namespace lt

#endif  // __EMSCRIPTEN__
