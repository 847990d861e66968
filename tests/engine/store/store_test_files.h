// Temporary folders and raw file access shared by the store tests.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "engine/store/store_format.h"
#include <vector>

#include "engine/store/store.h"

namespace lt {

// Readable values in failure messages instead of raw bytes.
inline void PrintTo(const StoreValue& v, std::ostream* os) {
    if (v.type == StoreType::integer) {
        *os << "int " << v.i;
    } else {
        *os << "float " << v.f;
    }
}

}  // namespace lt

namespace lt::store_test {

namespace fs = std::filesystem;

// A fresh folder per test, so leftovers of one test (a -wal, an aside file) never meet another.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::path(testing::TempDir()) / "lt_store_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }

    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(path_)) out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path path_;
};

inline std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

enum class WalOnClose { fold_in, keep };

// Runs SQL on the file through a connection of its own, as another tool would. With
// WalOnClose::keep, what it wrote to a WAL-mode file stays in the -wal, as after a crash.
inline void run_sql(const std::string& path, const std::string& sql, WalOnClose wal = WalOnClose::fold_in) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
    if (wal == WalOnClose::keep) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message != nullptr ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Every row of the kv table as SQL literals, one text per row in rowid order, read by a connection
// of its own that leaves a -wal as it found it (as another tool reading the file would).
inline std::vector<std::string> kv_rows(const std::string& path) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path;
        sqlite3_close(db);
        return rows;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT quote(key) || ',' || quote(type) || ',' || quote(ival) || ',' || quote(fval) FROM kv ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    } else {
        ADD_FAILURE() << path << ": " << sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The integer a store file holds for a key, read past the game's lock as another tool would while
// the game runs; nullopt when the file has no such integer row.
inline std::optional<std::int32_t> peek_int(const std::string& path, const std::string& key) {
    std::optional<std::int32_t> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ival FROM kv WHERE key = ?1 AND type = 1", -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW) out = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

// Another connection holding SQLite's write lock makes flushes fail, the way a busy or full disk
// would, until it goes.
class WriteLock {
public:
    explicit WriteLock(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << path;
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock() { sqlite3_close(db_); }  // closing rolls the open transaction back

private:
    sqlite3* db_ = nullptr;
};

// A format of the tests' own, two changes past the first: version 2 renames "coins" to "Money",
// version 3 counts "Level" from 1 instead of 0.
inline void rename_coins(StoreRows& rows) {
    for (auto& row : rows)
        if (row.first == "coins") row.first = "Money";
}
inline void level_from_one(StoreRows& rows) {
    for (auto& row : rows)
        if (row.first == "Level" && row.second.type == StoreType::integer) ++row.second.i;
}
inline constexpr StoreMigration kTestMigrations[] = {{2, "coins are Money", &rename_coins},
                                                     {3, "levels count from 1", &level_from_one}};
inline StoreFormat test_format(int version = 3) {
    return {version, std::span<const StoreMigration>(kTestMigrations, static_cast<std::size_t>(version - 1))};
}

}  // namespace lt::store_test
