// The in-memory store: the six game operations and the change tracking a backend relies on.
#include "engine/store/store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/engine/store/store_test_files.h"

namespace lt {
namespace {

using Written = std::vector<std::pair<std::string, StoreValue>>;

// Without a second argument get_int falls back to 0, so a missing key and a stored 0 look alike;
// an explicit fallback such as -7, or find(), tells them apart.
TEST(StoreRead, AbsentKeysReadAsTheDefault) {
    Store store;
    EXPECT_EQ(store.get_int("missing"), 0);
    EXPECT_EQ(store.get_int("missing", -7), -7);
    EXPECT_EQ(store.get_float("missing"), 0.0f);
    EXPECT_FALSE(store.find("missing").has_value());
}

TEST(StoreRead, KeyReadWithTheOtherTypeReadsAsAbsent) {
    Store store;
    store.set_int("count", 5);
    store.set_float("speed", 1.5f);

    // The stored type decides, and nothing is converted. "count" holds the int 5, so get_float
    // gives 0.0f and not 5.0f; "speed" holds 1.5f, so get_int gives the caller's -3 and not 1.
    EXPECT_EQ(store.get_int("count", 9), 5);
    EXPECT_EQ(store.get_float("count"), 0.0f);
    EXPECT_EQ(store.get_int("speed"), 0);
    EXPECT_EQ(store.get_int("speed", -3), -3);
    EXPECT_EQ(store.get_float("speed"), 1.5f);
}

TEST(StoreRead, WritingTheOtherTypeReplacesTheKey) {
    Store store;
    store.set_int("x", 4);
    store.set_float("x", 0.25f);
    // Ints and floats share one set of keys. The float takes the place of the int 4, so the size
    // stays 1 and the change list has a single entry for "x", with the float.
    EXPECT_EQ(store.get_int("x", -1), -1);
    EXPECT_EQ(store.get_float("x"), 0.25f);
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(store.take_changes().written, (Written{{"x", StoreValue::of_float(0.25f)}}));
}

TEST(StoreRead, DeleteAllEmptiesTheStore) {
    Store store;
    // One key comes in through load and one through a set, so the deletion is checked on both a
    // stored value and one still waiting to be written.
    store.load("old", StoreValue::of_int(3));
    store.set_float("new", 2.0f);
    store.delete_all();
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(store.get_int("old", 11), 11);
    EXPECT_EQ(store.get_float("new"), 0.0f);
    // A deleted key must take a new value as usual; the deletion may not hide later writes.
    store.set_int("old", 1);
    EXPECT_EQ(store.get_int("old"), 1);
}

TEST(StoreRead, SortedListsEveryKeyInOrder) {
    Store store;
    store.set_int("b", 2);
    store.load("c", StoreValue::of_float(3.0f));
    store.set_int("a", 1);
    // The keys went in as b, c, a, partly by load and partly by set, so neither insertion order
    // nor origin can produce this list.
    Written expected{{"a", StoreValue::of_int(1)}, {"b", StoreValue::of_int(2)}, {"c", StoreValue::of_float(3.0f)}};
    EXPECT_EQ(store.sorted(), expected);
}

TEST(StoreValueEquality, ComparesTheBitsOfTheStoredType) {
    // Comparing with the float == would turn the first two results around: NaN never equals
    // itself, while 0.0f equals -0.0f.
    float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(StoreValue::of_float(nan), StoreValue::of_float(nan));
    EXPECT_FALSE(StoreValue::of_float(0.0f) == StoreValue::of_float(-0.0f));
    // Both hold all-zero bits, so only the type keeps them apart.
    EXPECT_FALSE(StoreValue::of_int(0) == StoreValue::of_float(0.0f));
    EXPECT_EQ(StoreValue::of_int(7), StoreValue::of_int(7));
}

// What a backend gets from take_changes, after a sequence of game operations.
TEST(StoreChangesTracking, TakeGivesTheFinalValueOfEachChangedKeyOnce) {
    Store store;
    store.set_int("b", 1);
    store.set_int("a", 1);
    store.set_int("b", 2);
    store.set_float("c", 0.5f);
    ASSERT_TRUE(store.has_changes());

    // "b" was set to 1 and then to 2, and before "a". The result lists it once, with 2, and in key
    // order.
    StoreChanges changes = store.take_changes();
    EXPECT_FALSE(changes.cleared);
    Written expected{{"a", StoreValue::of_int(1)}, {"b", StoreValue::of_int(2)}, {"c", StoreValue::of_float(0.5f)}};
    EXPECT_EQ(changes.written, expected);

    EXPECT_FALSE(store.has_changes());
    EXPECT_TRUE(store.take_changes().empty());
    EXPECT_EQ(store.get_int("b"), 2);  // taking changes leaves the values alone
}

TEST(StoreChangesTracking, LoadedValuesAreNotChanges) {
    Store store;
    store.load("gold", StoreValue::of_int(100));
    store.load("gold", StoreValue::of_int(120));
    EXPECT_FALSE(store.has_changes());
    EXPECT_EQ(store.get_int("gold"), 120);

    store.set_int("gold", 120);  // same as storage already holds
    EXPECT_FALSE(store.has_changes());
    // Only a value that differs from the loaded one makes an entry, so the list holds 121 and no
    // trace of the equal write before it.
    store.set_int("gold", 121);
    EXPECT_EQ(store.take_changes().written, (Written{{"gold", StoreValue::of_int(121)}}));
}

TEST(StoreChangesTracking, NegativeZeroOverZeroIsAChange) {
    Store store;
    store.load("t", StoreValue::of_float(0.0f));
    store.set_float("t", -0.0f);
    StoreChanges changes = store.take_changes();
    ASSERT_EQ(changes.written.size(), 1u);
    // The sign bit is tested because -0.0f == 0.0f is true, so a plain comparison would also pass
    // for the old value.
    EXPECT_TRUE(std::signbit(changes.written[0].second.f));
}

TEST(StoreChangesTracking, DeleteAllDropsEarlierChangesAndKeepsLaterOnes) {
    Store store;
    store.load("kept.before", StoreValue::of_int(1));
    store.set_int("pending", 5);
    store.delete_all();
    store.set_int("after", 6);

    StoreChanges changes = store.take_changes();
    // The cleared flag stands for the deletion of everything before it, so "pending" needs no
    // entry. A backend has to empty its storage first and then write the list, or "after" would be
    // lost.
    EXPECT_TRUE(changes.cleared);
    EXPECT_EQ(changes.written, (Written{{"after", StoreValue::of_int(6)}}));
    EXPECT_FALSE(store.take_changes().cleared);
}

TEST(StoreChangesTracking, DeleteAllAloneIsAChange) {
    Store store;
    store.delete_all();
    EXPECT_TRUE(store.has_changes());
    StoreChanges changes = store.take_changes();
    // A backend that looked only at the written list would miss this deletion; empty() takes the
    // flag into account too.
    EXPECT_TRUE(changes.cleared);
    EXPECT_TRUE(changes.written.empty());
    EXPECT_FALSE(changes.empty());
}

// A backend that failed to write gives the changes back while the game went on writing.
TEST(StoreChangesTracking, RestoredChangesKeepNewerValues) {
    Store store;
    store.set_int("a", 1);
    store.set_int("b", 1);
    StoreChanges failed = store.take_changes();
    store.set_int("a", 2);  // written again before the retry
    store.restore_changes(std::move(failed));

    // For "a" the newer 2 wins over the returned 1. Nothing newer exists for "b", so its returned
    // value is the one to retry.
    Written expected{{"a", StoreValue::of_int(2)}, {"b", StoreValue::of_int(1)}};
    EXPECT_EQ(store.take_changes().written, expected);
}

TEST(StoreChangesTracking, RestoredChangesDoNotBringBackDeletedKeys) {
    Store store;
    store.set_int("a", 1);
    StoreChanges failed = store.take_changes();
    // The deletion comes after the failed batch was taken, so the batch's "a" is older than it and
    // must stay gone when the batch is given back.
    store.delete_all();
    store.set_int("b", 2);
    store.restore_changes(std::move(failed));

    StoreChanges retry = store.take_changes();
    EXPECT_TRUE(retry.cleared);
    EXPECT_EQ(retry.written, (Written{{"b", StoreValue::of_int(2)}}));
    EXPECT_EQ(store.get_int("a", -1), -1);
}

TEST(StoreChangesTracking, RestoredDeleteAllIsRepeatedWithEverythingAfterIt) {
    Store store;
    store.load("old", StoreValue::of_int(1));
    store.delete_all();
    store.set_int("a", 1);
    StoreChanges failed = store.take_changes();
    store.set_int("b", 2);
    store.restore_changes(std::move(failed));

    // Here the deletion is older than both writes, so both survive it. The flag must come back
    // with the batch: "old" is in storage and no entry in the list would remove it.
    StoreChanges retry = store.take_changes();
    EXPECT_TRUE(retry.cleared);
    Written expected{{"a", StoreValue::of_int(1)}, {"b", StoreValue::of_int(2)}};
    EXPECT_EQ(retry.written, expected);
}

}  // namespace
}  // namespace lt
