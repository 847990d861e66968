// The SQLite store file: round trips, damaged files, folders it cannot use, failed writes.
#include "engine/store/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "tests/engine/store/store_test_files.h"

namespace lt {
namespace {

using store_test::read_bytes;
using store_test::run_sql;
using store_test::TempFolder;
using store_test::write_bytes;
namespace fs = std::filesystem;
using Written = std::vector<std::pair<std::string, StoreValue>>;

// Comparing bit patterns tells -0.0f from 0.0f, which == calls equal, and lets a NaN match itself,
// which == never does. memcpy reads the bytes without breaking the aliasing rules a pointer cast
// would.
std::uint32_t bits_of(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The way back from bits_of, for values that have no literal: 0x007fffff is the largest denormal
// and 0x7fc01234 a NaN with chosen payload bits.
float float_of(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// YYYYMMDD-HHMMSS
bool is_stamp(const std::string& s) {
    // Eight digits, a dash and six digits make 15. The size is tested first, so s[8] exists when
    // it is read.
    if (s.size() != 15 || s[8] != '-') return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The shape is checked, not the calendar: 99999999-999999 would pass.
        if (i != 8 && (s[i] < '0' || s[i] > '9')) return false;
    }
    return true;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
std::size_t count_warnings_naming(const Log& log, const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : log.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// Each test gets a fixture of its own, and so its own folder, store path and log. The tests work
// by opening the same path_ again and again: one backend has to be closed before the next open,
// because the file takes a single holder at a time.
class SqliteStoreTest : public testing::Test {
protected:
    // Opens the store file into `store`, failing the test when it cannot be opened.
    std::optional<SqliteStore> open(Store& store) {
        std::string error;
        auto backend = SqliteStore::open(path_, store, log_, &error);
        EXPECT_TRUE(backend.has_value()) << error;
        return backend;
    }

    // A store saved and closed, to reopen or to damage.
    void save(const std::function<void(Store&)>& fill) {
        // The store is loaded from whatever the file already holds, so a second save() edits the
        // first one's result. The backend is declared after the store and therefore goes first on
        // return, which closes the file. The ASSERTs leave this helper but not the test that
        // called it.
        Store store;
        auto backend = open(store);
        ASSERT_TRUE(backend);
        fill(store);
        ASSERT_TRUE(backend->flush(store));
    }

    // The backend that open() returns is a temporary, gone at the end of its statement, so the
    // file is free again while the loaded values live on in the returned store. If the open fails,
    // the test is marked failed and the store comes back empty.
    Store reopened() {
        Store store;
        open(store);
        return store;
    }

    // Must stay above path_, whose initializer calls it: members are built in the order they are
    // declared.
    TempFolder folder_;
    std::string path_ = folder_.file("progress.db");
    Log log_;
};

TEST_F(SqliteStoreTest, IntsAndFloatsComeBackBitExact) {
    const std::pair<const char*, std::int32_t> ints[] = {
        {"i.zero", 0}, {"i.one", 1}, {"i.minus", -1}, {"i.min", INT32_MIN}, {"i.max", INT32_MAX}};
    // Values that a detour through decimal text or a real column could bend. 2.0000002f is the
    // very next float after 2, and SQLite stores a NaN bound as a real as NULL, so its payload
    // survives only if the bits are kept as well.
    const std::pair<const char*, float> floats[] = {
        {"f.zero", 0.0f},
        {"f.negative_zero", -0.0f},
        {"f.next_after_two", 2.0000002f},
        {"f.smallest_denormal", std::numeric_limits<float>::denorm_min()},
        {"f.largest_denormal", float_of(0x007fffffu)},
        {"f.negative_denormal", -std::numeric_limits<float>::denorm_min()},
        {"f.max", FLT_MAX},
        {"f.lowest", -FLT_MAX},
        {"f.infinity", std::numeric_limits<float>::infinity()},
        {"f.nan_with_payload", float_of(0x7fc01234u)},
        {"f.third", 1.0f / 3.0f},
    };
    save([&](Store& store) {
        for (const auto& [key, value] : ints) store.set_int(key, value);
        for (const auto& [key, value] : floats) store.set_float(key, value);
        store.set_int("", 42);  // the empty key is a key like any other
    });

    Store store = reopened();
    EXPECT_FALSE(store.has_changes()) << "loading must not count as changes";
    // 5 ints, 11 floats and the empty key make 17; a key lost or stored twice under another name
    // would show here.
    EXPECT_EQ(store.size(), std::size(ints) + std::size(floats) + 1);
    // The fallback 7 is none of the saved values, so a missing key cannot pass for a stored one.
    for (const auto& [key, value] : ints) EXPECT_EQ(store.get_int(key, 7), value) << key;
    for (const auto& [key, value] : floats) {
        // find() rather than get_float(), so that the stored type is checked too and a missing key
        // is told apart from a fallback value.
        auto found = store.find(key);
        ASSERT_TRUE(found && found->type == StoreType::real) << key;
        EXPECT_EQ(bits_of(found->f), bits_of(value)) << key;
    }
    EXPECT_EQ(store.get_int(""), 42);
}

TEST_F(SqliteStoreTest, LaterFlushesReplaceOnlyWhatChanged) {
    save([](Store& store) {
        store.set_int("coins", 10);
        store.set_float("speed", 1.5f);
    });
    {
        Store store;
        auto backend = open(store);
        ASSERT_TRUE(backend);
        store.set_int("coins", 11);
        // The float row has to be replaced: had the old one stayed beside it, or its type
        // survived, the key would not come back as the integer 3.
        store.set_int("speed", 3);  // the key changes type
        store.set_int("level", 2);
        ASSERT_TRUE(backend->flush(store));
        // A second flush through the same backend, after the first has settled its changes: 12 has
        // to reach the file over the 11 written a moment ago.
        store.set_int("coins", 12);
        ASSERT_TRUE(backend->flush(store));
    }
    Store store = reopened();
    Written expected{{"coins", StoreValue::of_int(12)}, {"level", StoreValue::of_int(2)}, {"speed", StoreValue::of_int(3)}};
    EXPECT_EQ(store.sorted(), expected);
}

TEST_F(SqliteStoreTest, DeleteAllIsPersisted) {
    save([](Store& store) {
        store.set_int("a", 1);
        store.set_int("b", 2);
    });
    // The clearing and the new key go out in one flush, so the order counts: were the rows deleted
    // after "c" was written, "c" would be lost, and were they not deleted at all, "a" and "b"
    // would return.
    save([](Store& store) {
        ASSERT_EQ(store.size(), 2u);
        store.delete_all();
        store.set_int("c", 3);
    });
    EXPECT_EQ(reopened().sorted(), (Written{{"c", StoreValue::of_int(3)}}));

    // Nothing is set after the clearing, so the flush has no row to write and must still empty the
    // table.
    save([](Store& store) { store.delete_all(); });
    EXPECT_EQ(reopened().size(), 0u);
}

// Keys a newer or older build wrote are carried along, not dropped.
TEST_F(SqliteStoreTest, RowsOfUnknownKeysAreKept) {
    save([](Store& store) { store.set_int("known", 1); });
    // The columns are key, type, integer value and float value, and type 1 marks an integer. The
    // row goes in behind the store's back, between two opens.
    run_sql(path_, "INSERT INTO kv VALUES('from.elsewhere', 1, 77, NULL)");
    // Another key is changed and flushed, so the foreign row has to survive a real write and not
    // just a load.
    save([](Store& store) {
        EXPECT_EQ(store.get_int("from.elsewhere"), 77);
        store.set_int("known", 2);
    });
    Store store = reopened();
    EXPECT_EQ(store.get_int("from.elsewhere"), 77);
    EXPECT_EQ(store.get_int("known"), 2);
}

// Rows put in by hand with only fval (as sqlite3 users would) still read.
TEST_F(SqliteStoreTest, RealRowWithoutBitsReadsItsFval) {
    // Saving an empty store still creates the kv table, which the INSERTs below need.
    save([](Store&) {});
    // Type 2 is a float, whose bits normally sit in ival; with that NULL the value must come from
    // fval. The 3 is written without a decimal point and still has to read as 3.0.
    run_sql(path_, "INSERT INTO kv VALUES('speed', 2, NULL, 2.5); INSERT INTO kv VALUES('whole', 2, NULL, 3)");
    Store store = reopened();
    EXPECT_EQ(store.get_float("speed"), 2.5f);
    EXPECT_EQ(store.get_float("whole"), 3.0f);
}

TEST_F(SqliteStoreTest, CreatesMissingParentFolders) {
    // Changed before the first open, so none of a, b and c exists when the store is asked to live
    // there.
    path_ = folder_.file("a/b/c/progress.db");
    save([](Store& store) { store.set_int("x", 1); });
    EXPECT_EQ(reopened().get_int("x"), 1);
}

TEST_F(SqliteStoreTest, EmptyFileIsAFreshStore) {
    // To SQLite a file of zero bytes is a valid, empty database, so it must be neither warned
    // about nor set aside as damaged.
    write_bytes(path_, "");
    save([](Store& store) {
        EXPECT_EQ(store.size(), 0u);
        store.set_int("x", 5);
    });
    EXPECT_EQ(reopened().get_int("x"), 5);
    EXPECT_TRUE(log_.lines().empty());
    // The lock file stays behind after closing, while no set-aside copy and no -wal or -shm may be
    // left.
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"progress.db", "progress.db.lock"}));
}

TEST_F(SqliteStoreTest, MemoryPathMakesNoFile) {
    // A file of that name already in the working directory would make the last check fail for the
    // wrong reason.
    ASSERT_FALSE(fs::exists(":memory:"));
    Store store;
    std::string error;
    auto backend = SqliteStore::open(":memory:", store, log_, &error);
    ASSERT_TRUE(backend) << error;
    store.set_int("x", 1);
    EXPECT_TRUE(backend->flush(store));
    EXPECT_FALSE(fs::exists(":memory:"));
}

using store_test::WriteLock;

// Covers a flush that fails twice with changes made in between. The pending deletion of "old" is
// the part most easily lost: it leaves no value in the store to write again, so it has to be
// remembered until a flush succeeds.
TEST_F(SqliteStoreTest, FailedFlushKeepsTheChangesForTheNextOne) {
    save([](Store& store) {
        store.set_int("old", 1);
        store.set_int("coins", 1);
    });
    Store store;
    auto backend = open(store);
    ASSERT_TRUE(backend);
    {
        // Holds the file against writers until the end of this block, so both flushes inside it
        // fail and the one after it can succeed.
        WriteLock lock(path_);
        store.delete_all();
        store.set_int("coins", 2);
        EXPECT_FALSE(backend->flush(store));
        EXPECT_TRUE(store.has_changes());
        // Overwrites a value whose write has just failed: the next good flush must write 3, not
        // the 2 it tried before.
        store.set_int("coins", 3);
        store.set_float("speed", 0.5f);
        EXPECT_FALSE(backend->flush(store));
        EXPECT_EQ(count_warnings_naming(log_, path_), 1u) << "one line per kind of failure, not per retry";
    }
    EXPECT_TRUE(backend->flush(store));
    EXPECT_FALSE(store.has_changes());
    // Closes the file, since reopened() would be refused while this backend holds it.
    backend.reset();

    // "old" is absent, so the delete_all() from before the two failures did reach the file.
    Written expected{{"coins", StoreValue::of_int(3)}, {"speed", StoreValue::of_float(0.5f)}};
    EXPECT_EQ(reopened().sorted(), expected);
}

TEST_F(SqliteStoreTest, PersistenceWritesAtMostOncePerIntervalAndAtOnceOnASceneChange) {
    Store store;
    auto backend = open(store);
    ASSERT_TRUE(backend);
    Persistence saves(*backend, store, 1.0);
    // Makes scene 1 the one already being watched, so the first after_frame(…, 1) does not count
    // as a scene change.
    saves.watch_scenes(1);

    store.set_int("x", 1);
    saves.after_frame(100.0, 1);
    EXPECT_FALSE(store.has_changes()) << "the first change is written at once";

    // The last write was at 100.0. At 100.4 and 100.9 less than the interval of 1.0 has passed and
    // the change waits; at 101.0 exactly 1.0 has passed, which is enough.
    store.set_int("x", 2);
    saves.after_frame(100.4, 1);
    saves.after_frame(100.9, 1);
    EXPECT_TRUE(store.has_changes()) << "written again within the interval";
    saves.after_frame(101.0, 1);
    EXPECT_FALSE(store.has_changes());

    store.set_int("x", 3);
    // Just 0.2 after the write at 101.0, so the interval alone would hold this back; the step from
    // scene 1 to 2 is what lets it through.
    saves.after_frame(101.2, 2);
    EXPECT_FALSE(store.has_changes()) << "a scene change writes at once";

    store.set_int("x", 4);
    // The last write was at 101.2, so the time passed comes out as -51.2. Compared plainly with
    // the interval, that would hold saves back until the clock read 102.2 again.
    saves.after_frame(50.0, 2);  // the clock went back: write rather than wait for it to catch up
    EXPECT_FALSE(store.has_changes());

    store.set_int("x", 5);
    // Takes no time and does not wait for the interval. The result tells of a switch between
    // working and failing, not of whether something was written, so a good write after good writes
    // gives none.
    EXPECT_EQ(saves.flush_now(), Persistence::Change::none);
    EXPECT_FALSE(store.has_changes());
    EXPECT_TRUE(saves.saved());
    backend.reset();
    EXPECT_EQ(reopened().get_int("x"), 5);
}

// Persistence reports a failure once, when it begins, and a recovery once, when it ends; failing()
// holds the state in between. The calls below walk through that whole cycle with an interval of
// 1.0.
TEST_F(SqliteStoreTest, PersistenceRetriesAFailedWriteAnIntervalLaterAndSaysWhenItWorksAgain) {
    Store store;
    auto backend = open(store);
    ASSERT_TRUE(backend);
    Persistence saves(*backend, store, 1.0);
    store.set_int("x", 1);
    EXPECT_FALSE(saves.failing());
    {
        WriteLock lock(path_);
        // The first change is tried at once and meets the lock, which turns the state from working
        // to failing.
        EXPECT_EQ(saves.after_frame(10.0, 0), Persistence::Change::failing);
        EXPECT_TRUE(saves.failing());
        EXPECT_FALSE(saves.saved());
        EXPECT_NE(backend->last_failure().find("locked"), std::string::npos) << backend->last_failure();
        store.set_int("y", 2);  // play goes on while saving fails
        // Half an interval after the failed try. The unchanged state gives none, which is why
        // failing() is asked separately on the next line.
        EXPECT_EQ(saves.after_frame(10.5, 0), Persistence::Change::none) << "no retry on the next frames";
        EXPECT_TRUE(saves.failing()) << "still failing until a write goes through";
        // Still locked, so nothing can be written, but failing after failing is no change to
        // report.
        EXPECT_EQ(saves.flush_now(), Persistence::Change::none);
        EXPECT_TRUE(saves.failing());
    }
    EXPECT_TRUE(store.has_changes());
    // The lock is gone, and 11.5 is a full interval past the last frame at 10.5, so the retry is
    // due. It carries both x, which failed, and y, which was set meanwhile.
    EXPECT_EQ(saves.after_frame(11.5, 0), Persistence::Change::recovered);
    EXPECT_FALSE(store.has_changes());
    EXPECT_FALSE(saves.failing());
    EXPECT_TRUE(saves.saved());
    // A good write clears the reason, so an old message cannot be taken for a present failure.
    EXPECT_EQ(backend->last_failure(), "");
    backend.reset();
    const Store back = reopened();
    EXPECT_EQ(back.sorted(), (Written{{"x", StoreValue::of_int(1)}, {"y", StoreValue::of_int(2)}})) << "nothing lost";
}

// Opens a connection of its own, read-only, so that looking neither creates nor changes the file.
// Every failure on the way gives -1, which differs from the 0 SQLite reports for a file whose
// version was never set.
std::int64_t user_version(const std::string& path) {
    sqlite3* db = nullptr;
    std::int64_t version = -1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt, 0);
    // Finalized before the close, because sqlite3_close refuses a connection with statements still
    // open. Both calls accept null, so the early failures need no path of their own.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return version;
}

// A file an older game wrote loads brought forward and stays as it was until the first flush, which
// writes the new rows and the new version in one go; opened again, there is nothing to bring forward.
TEST_F(SqliteStoreTest, AnOlderFileLoadsBroughtForwardAndIsWrittenWholeAtTheNewVersion) {
    // No format is passed here, so the file is written at the default one, which the next
    // assertion pins to version 1.
    save([](Store& s) {
        s.set_int("coins", 40);
        s.set_int("Level", 0);
    });
    ASSERT_EQ(user_version(path_), 1);
    // Two steps apply: version 2 turns coins 40 into Money 40, and version 3 counts levels from 1,
    // so Level 0 becomes 1.
    const Written expected{{"Level", StoreValue::of_int(1)}, {"Money", StoreValue::of_int(40)}};
    {
        Store store;
        std::string error;
        auto backend = SqliteStore::open(path_, store, log_, &error, store_test::test_format());
        ASSERT_TRUE(backend) << error;
        EXPECT_EQ(store.sorted(), expected);
        EXPECT_TRUE(store.has_changes()) << "what was brought forward is still to be written";
        EXPECT_EQ(count_warnings_naming(log_, "brought to version 2: coins are Money"), 1u);
        EXPECT_EQ(count_warnings_naming(log_, "brought to version 3: levels count from 1"), 1u);
        // Read through a separate connection while the store is open, so this sees what is in the
        // file and not what the backend has in mind.
        EXPECT_EQ(user_version(path_), 1) << "untouched until the first flush";
        ASSERT_TRUE(backend->flush(store));
        EXPECT_EQ(user_version(path_), 3);
        // Each row reads key, type, ival, fval. That coins is not among them shows the rename
        // removed the old row as well as adding the new one.
        EXPECT_EQ(store_test::kv_rows(path_), (std::vector<std::string>{"'Level',1,1,NULL", "'Money',1,40,NULL"}));
    }
    Store again;
    std::string error;
    auto backend = SqliteStore::open(path_, again, log_, &error, store_test::test_format());
    ASSERT_TRUE(backend) << error;
    EXPECT_EQ(again.sorted(), expected);
    // Had the flush written the rows without the version, the steps would run again here and raise
    // Level to 2.
    EXPECT_FALSE(again.has_changes());
}

// Files that are not a store of ours. Each is made at the store's path before the open.
struct DamageCase {
    // Becomes the last part of the test's name, where GoogleTest takes letters, digits and
    // underscores.
    const char* name;
    std::function<void(const std::string& path)> make;
};

// Keeps a log of its own, so that building the file adds nothing to the fixture's log, whose lines
// are counted later. The file is closed on return, ready to be cut or overwritten.
void make_store_with_rows(const std::string& path, int rows) {
    Log log;
    Store store;
    auto backend = SqliteStore::open(path, store, log, nullptr);
    ASSERT_TRUE(backend);
    // The long keys make 400 rows spread over several pages, which the truncating and overwriting
    // cases rely on.
    for (int i = 0; i < rows; ++i) store.set_int("some.rather.long.key.number." + std::to_string(i), i);
    ASSERT_TRUE(backend->flush(store));
}

// Noise that is the same on every run: the seed is fixed and the unsigned arithmetic wraps at 32
// bits. Each byte is the top one of x, since the low bits of such a generator repeat quickly. The
// first byte comes out as 5, so the noise does not begin with the "S" of SQLite's own header.
std::string garbage(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// The cases go from files SQLite cannot read to healthy databases that are not this store: another
// program's tables, a kv table with other columns, a version with no table, and a version too new.
// All must end the same way, moved aside whole with a fresh store in their place.
const DamageCase kDamageCases[] = {
    {"Garbage", [](const std::string& path) { write_bytes(path, garbage(10000)); }},
    {"ShortGarbage", [](const std::string& path) { write_bytes(path, "not a store\n"); }},
    {"GarbageWithJournalFiles",
     [](const std::string& path) {
         write_bytes(path, garbage(8192));
         // Side files left beside the damaged one have to move with it: if they stayed, they would
         // sit next to the fresh store under the names SQLite looks for.
         write_bytes(path + "-wal", "stale wal");
         write_bytes(path + "-journal", "stale journal");
     }},
    {"TruncatedStore",
     [](const std::string& path) {
         make_store_with_rows(path, 400);
         // The header stays intact and still describes the full file, so the damage lies in the
         // pages that are gone.
         fs::resize_file(path, fs::file_size(path) / 2);
     }},
    {"TruncatedHeader",
     [](const std::string& path) {
         make_store_with_rows(path, 10);
         // SQLite's header is 100 bytes long, so this cuts through the header itself.
         fs::resize_file(path, 60);
     }},
    {"OverwrittenPage",
     [](const std::string& path) {
         make_store_with_rows(path, 400);
         std::string bytes = read_bytes(path);
         // Makes sure that the third page, bytes 8192 to 12287, lies inside the file; otherwise
         // the replace below would lengthen the file or throw instead of damaging it.
         ASSERT_GT(bytes.size(), 3u * 4096u);
         bytes.replace(2 * 4096, 4096, garbage(4096));
         write_bytes(path, bytes);
     }},
    {"OtherProgramsDatabase",
     [](const std::string& path) { run_sql(path, "CREATE TABLE scores(name TEXT, points INTEGER)"); }},
    {"KvTableWithOtherColumns",
     [](const std::string& path) { run_sql(path, "CREATE TABLE kv(key TEXT, value BLOB); PRAGMA user_version=1"); }},
    {"VersionWithoutTable", [](const std::string& path) { run_sql(path, "PRAGMA user_version=1"); }},
    {"NewerVersion",
     [](const std::string& path) {
         make_store_with_rows(path, 3);
         // One above the version 1 that the default format writes.
         run_sql(path, "PRAGMA user_version=2");
     }},
};

// GoogleTest finds this by argument type and prints the case's name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStoreFile : public SqliteStoreTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreFile, IsMovedAsideAndAFreshStoreStarts) {
    GetParam().make(path_);
    // An ASSERT that fails inside make() returns from make() alone, so the test has to stop itself
    // here.
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const std::string original = read_bytes(path_);
    std::vector<std::pair<std::string, std::string>> siblings;
    // Read before the open, which moves these files. Just the ones the case left behind are
    // checked.
    for (std::string suffix : {"-wal", "-shm", "-journal"}) {
        if (fs::exists(path_ + suffix)) siblings.emplace_back(suffix, read_bytes(path_ + suffix));
    }

    {
        Store store;
        auto backend = open(store);
        ASSERT_TRUE(backend);
        EXPECT_EQ(store.size(), 0u) << "nothing is loaded from a damaged file";

        const std::string aside = backend->damaged_path();
        ASSERT_FALSE(aside.empty());
        const std::string prefix = path_ + ".damaged-";
        ASSERT_EQ(aside.compare(0, prefix.size(), prefix), 0) << aside;
        EXPECT_TRUE(is_stamp(aside.substr(prefix.size()))) << aside;
        // A plain == inside EXPECT_TRUE, because EXPECT_EQ would print both binary files when they
        // differ.
        EXPECT_TRUE(read_bytes(aside) == original) << "the damaged file is kept as it was";
        for (const auto& [suffix, bytes] : siblings) {
            // The -shm only indexes the -wal and every reader rewrites it: only its place matters.
            if (suffix == "-shm") {
                EXPECT_TRUE(fs::exists(aside + suffix));
            } else {
                EXPECT_TRUE(read_bytes(aside + suffix) == bytes) << suffix << " is kept as it was";
            }
        }

        ASSERT_EQ(log_.lines().size(), 1u);
        const std::string& line = log_.lines().front();
        // The closing quote makes this match the store's own path: the copy's path begins with the
        // same text but goes on with ".damaged-".
        EXPECT_NE(line.find(path_ + "'"), std::string::npos) << line;
        EXPECT_NE(line.find(aside), std::string::npos) << line;

        store.set_int("after", 1);
        EXPECT_TRUE(backend->flush(store));
    }
    log_.clear();
    EXPECT_EQ(reopened().sorted(), (Written{{"after", StoreValue::of_int(1)}}));
    EXPECT_TRUE(log_.lines().empty()) << "the fresh store is not damaged";
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStoreFile, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Each damaged start sets a copy aside; only the newest stays, so they never pile up beside the store.
TEST_F(SqliteStoreTest, OnlyTheNewestCopySetAsideIsKept) {
    // Files of the player's, and another store's copy, that only look alike.
    write_bytes(folder_.file("progress.db.notes"), "mine");
    write_bytes(folder_.file("other.db.damaged-20200101-000000"), "another store's");
    // Damages the file, opens it once and gives the path of the copy that open made. The backend
    // closes on return, so the next round can open the file again. A failed open gives an empty
    // string, which the ASSERTs below catch.
    auto set_aside = [&](const std::function<void()>& damage) {
        damage();
        Store store;
        auto backend = open(store);
        return backend ? backend->damaged_path() : std::string();
    };

    const std::string first = set_aside([&] {
        write_bytes(path_, "first damaged file");
        write_bytes(path_ + "-journal", "its journal");
    });
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(fs::exists(first + "-journal"));

    // Within the same second too: the second copy gets a name of its own rather than the first's.
    const std::string second = set_aside([&] { write_bytes(path_, "second damaged file"); });
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_EQ(read_bytes(second), "second damaged file");
    EXPECT_FALSE(fs::exists(first)) << "the older copy goes";
    EXPECT_FALSE(fs::exists(first + "-journal")) << "with its journal";

    // A copy made for unreadable keys counts the same.
    const std::string third = set_aside([&] {
        // The file at path_ is by now the fresh store from the round before, so this is a sound
        // database with one bad row rather than an unreadable file.
        save([](Store& store) { store.set_int("Money", 5); });
        run_sql(path_, "UPDATE kv SET ival = 'lots' WHERE key = 'Money'");
    });
    ASSERT_FALSE(third.empty());
    EXPECT_FALSE(fs::exists(second));

    const std::string name = fs::path(third).filename().string();
    std::vector<std::string> expected{"other.db.damaged-20200101-000000", "progress.db", "progress.db.lock",
                                      "progress.db.notes", name};
    // Whether -shm and -wal remain depends on how SQLite closed the files, so they are accepted
    // where they exist, beside the store and beside the copy.
    for (const char* suffix : {"-shm", "-wal"}) {
        if (fs::exists(path_ + suffix)) expected.push_back(std::string("progress.db") + suffix);
        if (fs::exists(third + suffix)) expected.push_back(name + suffix);
    }
    // Names were appended out of order, and the comparison below goes position by position.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_.names(), expected);
}

// Rows that cannot be read cost those keys only: the others load, a copy of the file as found is
// set aside, the bad rows leave the file, and the log says which keys went and what they held.
struct BadRowCase {
    const char* name;
    const char* sql;  // run on a store holding Money 1200, Level 2 and speedC01 0.5
    // Both texts of a pair must stand on the same log line.
    std::vector<std::pair<std::string, std::string>> dropped;  // what the log names, and its reason
    // Stays empty, or leaves a key out, when the bad row was inserted by the case and is not one
    // of the three.
    std::vector<std::string> lost;  // keys of the saved three that do not come back
    store_test::WalOnClose wal = store_test::WalOnClose::fold_in;
};

void PrintTo(const BadRowCase& c, std::ostream* os) { *os << c.name; }

// The numbers sit just past or far past a limit: -2147483649 is one below INT32_MIN, 1099511627776
// is 2 to the 40th, and 1e300 is a good double but far above the largest float, about 3.4e38. Rows
// without a text key cannot be named by it, so the log has to give their rowid.
const BadRowCase kBadRowCases[] = {
    {"TextInAnIntegerKey", "UPDATE kv SET ival = 'lots' WHERE key = 'Money'",
     {{"'Money'", "integer key holding the text 'lots'"}}, {"Money"}},
    {"NullInAnIntegerKey", "UPDATE kv SET ival = NULL WHERE key = 'Money'",
     {{"'Money'", "integer key holding no value"}}, {"Money"}},
    {"FloatInAnIntegerKey", "UPDATE kv SET ival = 2.5 WHERE key = 'Money'",
     {{"'Money'", "integer key holding the float 2.5"}}, {"Money"}},
    {"IntegerBeyond32Bits", "UPDATE kv SET ival = 1099511627776 WHERE key = 'Money'",
     {{"'Money'", "1099511627776 does not fit 32 bits"}}, {"Money"}},
    {"IntegerJustBeyond32Bits", "UPDATE kv SET ival = -2147483649 WHERE key = 'Money'",
     {{"'Money'", "-2147483649 does not fit 32 bits"}}, {"Money"}},
    {"UnknownType", "UPDATE kv SET type = 9 WHERE key = 'Level'", {{"'Level'", "its type is 9"}}, {"Level"}},
    {"TypeThatIsText", "UPDATE kv SET type = 'int' WHERE key = 'Level'",
     {{"'Level'", "its type is the text 'int'"}}, {"Level"}},
    {"TypeThatIsAFloat", "UPDATE kv SET type = 1.5 WHERE key = 'Level'", {{"'Level'", "its type is the float 1.5"}}, {"Level"}},
    {"FloatBitsBeyond32Bits", "UPDATE kv SET ival = 1099511627776 WHERE key = 'speedC01'",
     {{"'speedC01'", "float bits 1099511627776 do not fit 32 bits"}}, {"speedC01"}},
    {"FloatWithoutValue", "UPDATE kv SET ival = NULL, fval = NULL WHERE key = 'speedC01'",
     {{"'speedC01'", "float key holding no value"}}, {"speedC01"}},
    {"FloatBeyondAFloat", "UPDATE kv SET ival = NULL, fval = 1e300 WHERE key = 'speedC01'",
     {{"'speedC01'", "beyond a 32-bit float"}}, {"speedC01"}},
    {"RowWithoutAKey", "INSERT INTO kv VALUES(NULL, 1, 5, NULL)", {{"a row without a key", "rowid"}}, {}},
    {"RowWithABlobKey", "INSERT INTO kv VALUES(x'00ff', 1, 5, NULL)", {{"key is a blob of 2 bytes", "rowid"}}, {}},
    {"SeveralBadRows",
     "UPDATE kv SET ival = 'lots' WHERE key = 'Money'; INSERT INTO kv VALUES('odd', 7, 1, NULL);"
     "INSERT INTO kv VALUES('zz.last', 1, 'x', NULL)",
     {{"'Money'", "the text 'lots'"}, {"'odd'", "its type is 7"}, {"'zz.last'", "the text 'x'"}},
     {"Money"}},
    // Committed but not yet folded into the file: the copy must carry the -wal to hold it.
    {"BadRowOnlyInTheWal", "UPDATE kv SET ival = 'lots' WHERE key = 'Money'",
     {{"'Money'", "the text 'lots'"}}, {"Money"}, store_test::WalOnClose::keep},
};

class BadStoreRows : public SqliteStoreTest, public testing::WithParamInterface<BadRowCase> {};

TEST_P(BadStoreRows, CostOnlyTheirKeys) {
    const BadRowCase& c = GetParam();
    // In key order, with capitals before small letters, since it is compared with sorted().
    const Written saved{{"Level", StoreValue::of_int(2)}, {"Money", StoreValue::of_int(1200)},
                        {"speedC01", StoreValue::of_float(0.5f)}};
    save([&](Store& store) {
        store.set_int("Level", 2);
        store.set_int("Money", 1200);
        store.set_float("speedC01", 0.5f);
    });
    run_sql(path_, c.sql, c.wal);
    if (c.wal == store_test::WalOnClose::keep) {
        // Without a -wal the case would pass while testing nothing of its own, as the bad row
        // would already be in the main file.
        ASSERT_TRUE(fs::exists(path_ + "-wal"));
    }
    // Taken before the open, which removes the bad rows from the file.
    const std::vector<std::string> as_found = store_test::kv_rows(path_);

    Written kept;
    for (const auto& entry : saved)
        if (std::find(c.lost.begin(), c.lost.end(), entry.first) == c.lost.end()) kept.push_back(entry);
    {
        Store store;
        auto backend = open(store);
        ASSERT_TRUE(backend);
        EXPECT_EQ(store.sorted(), kept) << "every readable key is kept";
        // The bad rows are dropped by the open itself and are not left as work for a flush. No
        // flush follows, and the second open below still finds them gone.
        EXPECT_FALSE(store.has_changes());

        const std::string aside = backend->damaged_path();
        ASSERT_FALSE(aside.empty()) << "a copy is set aside";
        EXPECT_EQ(aside.rfind(path_ + ".damaged-", 0), 0u) << aside;
        // Rows are compared, not bytes, so it counts when part of them is held in the copy's -wal.
        EXPECT_EQ(store_test::kv_rows(aside), as_found) << "the copy holds the file as it was found";

        // True when a single line holds all the parts; parts scattered over several lines do not
        // count.
        auto logged = [&](const std::vector<std::string>& parts) {
            for (const std::string& line : log_.lines()) {
                bool all = true;
                for (const auto& part : parts) all = all && line.find(part) != std::string::npos;
                if (all) return true;
            }
            return false;
        };
        EXPECT_TRUE(logged({path_ + "'", "cannot read", aside})) << testing::PrintToString(log_.lines());
        for (const auto& [what, why] : c.dropped)
            EXPECT_TRUE(logged({path_ + "'", "dropped", what, why})) << what << " " << why << ": "
                                                                     << testing::PrintToString(log_.lines());
        for (const std::string& key : c.lost)
            EXPECT_TRUE(logged({"dropped '" + key + "'"})) << key << ": " << testing::PrintToString(log_.lines());
    }
    // The bad rows left the file: the next start reads it clean and sets nothing aside.
    log_.clear();
    Store store;
    auto backend = open(store);
    ASSERT_TRUE(backend);
    EXPECT_EQ(store.sorted(), kept);
    EXPECT_EQ(backend->damaged_path(), "");
    EXPECT_TRUE(log_.lines().empty()) << testing::PrintToString(log_.lines());
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadStoreRows, testing::ValuesIn(kBadRowCases),
                         [](const testing::TestParamInfo<BadRowCase>& info) { return std::string(info.param.name); });

// One writer per store: a second open of a file in use is refused, whoever holds it, and reads
// nothing; the first goes on saving; once it closes the file is free again.
TEST_F(SqliteStoreTest, SecondOpenOfAStoreInUseIsRefused) {
    save([](Store& store) { store.set_int("Money", 100); });
    Store first_store;
    auto first = open(first_store);
    ASSERT_TRUE(first);

    Store second_store;
    std::string error;
    EXPECT_FALSE(SqliteStore::open(path_, second_store, log_, &error).has_value());
    EXPECT_EQ(second_store.size(), 0u) << "nothing is loaded";
    EXPECT_NE(error.find("'" + path_ + "'"), std::string::npos) << error;
    EXPECT_NE(error.find("in use by another copy"), std::string::npos) << error;
    // The holder here is this very process, so the refusal has to work between two opens in one
    // process and not just between two programs.
    EXPECT_NE(error.find("process " + std::to_string(getpid())), std::string::npos) << error;
    EXPECT_NE(error.find("--store"), std::string::npos) << "says the way out: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";

    first_store.set_int("Money", 150);
    EXPECT_TRUE(first->flush(first_store));
    // Closing is what frees the file; until then reopened() would be refused like the second open.
    first.reset();
    EXPECT_EQ(reopened().get_int("Money"), 150);

    // Memory stores share nothing, so they need no lock.
    Store a, b;
    EXPECT_TRUE(SqliteStore::open(":memory:", a, log_, nullptr).has_value());
    // Kept open while the next one opens, so two memory stores exist at the same moment; the one
    // on the line above was gone as soon as it was checked.
    auto held = SqliteStore::open(":memory:", a, log_, nullptr);
    EXPECT_TRUE(held && SqliteStore::open(":memory:", b, log_, nullptr).has_value());
}

// Places the store cannot live: open fails, says where and why, and leaves nothing behind.
struct UnusablePath {
    const char* name;
    const char* relative;  // under the test folder, which holds a regular file "file" and a folder "dir"
};

// Does not use the SqliteStoreTest fixture, since the path comes from the parameter and the folder
// has to hold exactly "file" and "dir".
class UnusableStorePath : public testing::TestWithParam<UnusablePath> {};

TEST_P(UnusableStorePath, FailsNamingThePath) {
    TempFolder folder;
    write_bytes(folder.file("file"), "a regular file");
    fs::create_directory(folder.file("dir"));
    const std::string path = folder.file(GetParam().relative);

    Log log;
    Store store;
    std::string error;
    auto backend = SqliteStore::open(path, store, log, &error);
    EXPECT_FALSE(backend.has_value());
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("': "), std::string::npos) << "the reason follows the path: " << error;
    // The same two names as before the open: no lock file, no half-made parent folder and no copy
    // set aside.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"dir", "file"}));
    EXPECT_EQ(read_bytes(folder.file("file")), "a regular file");
    EXPECT_TRUE(fs::is_directory(folder.file("dir")));
    EXPECT_TRUE(fs::is_empty(folder.file("dir")));
}

INSTANTIATE_TEST_SUITE_P(Places, UnusableStorePath,
                         testing::Values(UnusablePath{"ParentIsAFile", "file/progress.db"},
                                         UnusablePath{"AncestorIsAFile", "file/a/b/progress.db"},
                                         UnusablePath{"PathIsAFolder", "dir"}),
                         [](const testing::TestParamInfo<UnusablePath>& info) { return std::string(info.param.name); });

TEST(UnusableStoreFolder, ReadOnlyFolderFails) {
    // Permission bits do not stop root, so the open would succeed there.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempFolder folder;
    const std::string locked = folder.file("locked");
    fs::create_directory(locked);
    // The folder can be listed and entered, but no file can be created in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    Log log;
    Store store;
    std::string error;
    EXPECT_FALSE(SqliteStore::open(locked + "/progress.db", store, log, &error).has_value());
    EXPECT_NE(error.find(locked), std::string::npos) << error;
    // Gives the write permission back so that the folder's contents can be deleted. The checks
    // above are EXPECTs, which go on after a failure, so this line is still reached.
    fs::permissions(locked, fs::perms::owner_all);
}

}  // namespace
}  // namespace lt
