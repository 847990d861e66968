// The store's format: a store written at an older version is brought forward by each change after
// it, in order; a newer one, a version below 1 and a list that does not follow its numbering are
// refused with the rows untouched.
#include "engine/store/store_format.h"

#include <gtest/gtest.h>

#include "tests/engine/store/store_test_files.h"

namespace lt {
namespace {

using store_test::test_format;

// Each key is touched by a different step: version 2 renames coins and version 3 raises Level. A
// skipped step therefore shows in the rows.
StoreRows written_at_version_1() { return {{"coins", StoreValue::of_int(40)}, {"Level", StoreValue::of_int(0)}}; }

TEST(StoreFormat, OlderRowsAreBroughtForwardByEachLaterChangeInOrder) {
    struct Case {
        const char* name;
        int from;
        StoreRows rows;
        StoreRows expected;
        std::vector<std::string> applied;
    };
    // The starting version decides which steps run, not what the rows look like: at version 3 a
    // key called coins stays as it is, and so does Level 0.
    const Case cases[] = {
        {"from the first version", 1, written_at_version_1(),
         {{"Money", StoreValue::of_int(40)}, {"Level", StoreValue::of_int(1)}},
         {"version 2: coins are Money", "version 3: levels count from 1"}},
        {"from the middle", 2, {{"Money", StoreValue::of_int(40)}, {"Level", StoreValue::of_int(0)}},
         {{"Money", StoreValue::of_int(40)}, {"Level", StoreValue::of_int(1)}},
         {"version 3: levels count from 1"}},
        {"already current", 3, {{"coins", StoreValue::of_int(40)}, {"Level", StoreValue::of_int(0)}},
         {{"coins", StoreValue::of_int(40)}, {"Level", StoreValue::of_int(0)}},
         {}},
    };
    for (const Case& c : cases) {
        // A copy, because the rows are brought forward in place and the case is const.
        StoreRows rows = c.rows;
        const StoreMigrated m = migrate_store_rows(c.from, rows, test_format());
        EXPECT_TRUE(m.ok) << c.name << ": " << m.error;
        EXPECT_EQ(rows, c.expected) << c.name;
        EXPECT_EQ(m.applied, c.applied) << c.name;
    }
}

TEST(StoreFormat, NewerOrNonsenseVersionsAndMisnumberedListsAreRefusedLeavingTheRows) {
    // Static, so that the array outlives the formats built on it. It jumps from 2 to 4, leaving
    // version 3 without a change.
    static constexpr StoreMigration kSkipsAVersion[] = {{2, "a", &store_test::rename_coins},
                                                        {4, "b", &store_test::level_from_one}};
    struct Case {
        const char* name;
        int from;
        StoreFormat format;
        std::string error;
    };
    // Version 1 has no change behind it, so a list for version 3 needs two, and the change at
    // index i makes version i + 2. One change for version 3 is too few, and the change at index 1
    // must make 3, not 4.
    const Case cases[] = {
        {"newer than the game", 4, test_format(), "format version 4 is newer than this game's 3"},
        {"version 0", 0, test_format(), "format version 0"},
        {"a negative version", -2, test_format(), "format version -2"},
        {"a change missing for the version", 1, StoreFormat{3, std::span(store_test::kTestMigrations, 1)},
         "the format list has 1 changes for version 3"},
        {"a change numbered out of turn", 1, StoreFormat{3, kSkipsAVersion},
         "the format change at 1 makes version 4, not 3"},
    };
    for (const Case& c : cases) {
        StoreRows rows = written_at_version_1();
        const StoreMigrated m = migrate_store_rows(c.from, rows, c.format);
        EXPECT_FALSE(m.ok) << c.name;
        EXPECT_EQ(m.error, c.error) << c.name;
        // Together with the rows below, this shows that the whole list is checked before a step
        // runs: with the misnumbered list, the good first change would otherwise have renamed
        // coins already.
        EXPECT_TRUE(m.applied.empty()) << c.name;
        EXPECT_EQ(rows, written_at_version_1()) << c.name;
    }
}

// The game's own list: its version is one past its changes, numbered in turn.
TEST(StoreFormat, TheGamesListFollowsItsNumbering) {
    // With no changes the version is 1, and each change adds one.
    EXPECT_EQ(kStoreFormatVersion, 1 + static_cast<int>(kStoreMigrations.size()));
    StoreRows rows = written_at_version_1();
    // No format is passed, so the default one is used. Success is all that is checked, which holds
    // as the list grows.
    EXPECT_TRUE(migrate_store_rows(1, rows).ok);
}

}  // namespace
}  // namespace lt
