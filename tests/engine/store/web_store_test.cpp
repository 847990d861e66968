// The browser's store on a stand-in for localStorage: the text form, values it cannot read (each
// costs only its key), texts that are no store at all, the newest set-aside copy alone, writes that
// fail and are retried, and a tab that another tab took the storage from.
#include "engine/platform/web/web_store.h"
#include "engine/store/persistence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "tests/engine/store/store_test_files.h"

namespace lt {
namespace {

using Rows = std::vector<std::pair<std::string, StoreValue>>;

// localStorage as a map; writes can be made to fail (a full quota) or to be refused as another
// tab's (the page no longer plays).
class FakeStorage final : public TextStorage {
public:
    // A refusal is checked before the lookup, so it hides keys that exist. The caller's text is
    // assigned only when the key is found.
    Read get(const std::string& key, std::string& text) override {
        if (refused) return Read::refused;
        auto it = items.find(key);
        if (it == items.end()) return Read::missing;
        text = it->second;
        return Read::found;
    }
    Write set(const std::string& key, const std::string& text) override {
        // Attempts are counted before any of them can fail, so a test can tell a failed retry from
        // no retry at all. With both flags set, full wins over elsewhere. Neither outcome touches
        // the items.
        ++writes;
        if (full) return Write::failed;
        if (elsewhere) return Write::not_ours;
        items[key] = text;
        return Write::done;
    }
    // Removal ignores the flags and is not counted in writes, so writes measures calls to set
    // alone.
    void remove(const std::string& key) override { items.erase(key); }
    // The keys are copied out, so a caller may remove items while it walks the list.
    std::vector<std::string> keys() override {
        std::vector<std::string> out;
        for (const auto& [key, value] : items) out.push_back(key);
        return out;
    }
    // Every call moves the clock on by one second before returning, so no two calls give the same
    // time and no test depends on the real clock.
    double now_ms() override { return clock_ms += 1000.0; }

    std::map<std::string, std::string> items;
    bool full = false, elsewhere = false, refused = false;
    int writes = 0;
    double clock_ms = 1.7e12;
};

// All parts must be found in one and the same line, in any order. Parts spread over two lines do
// not count, which ties a reason to the key it belongs to.
bool logged(const Log& log, const std::vector<std::string>& parts) {
    for (const std::string& line : log.lines()) {
        bool all = true;
        for (const auto& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) return true;
    }
    return false;
}

// Floats are compared through their bits because == says that NaN differs from itself and that
// 0.0f and -0.0f are the same; either would spoil a bit-exact check. The memcpy reads the bits
// without breaking the aliasing rules.
std::uint32_t bits_of(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(WebStoreText, EveryValueComesBackBitExact) {
    Store store;
    // Values that a text form easily loses: a sign on zero, a fraction with no finite decimal
    // form, the largest and smallest positive floats, and the infinities and NaN, for which JSON
    // has no number at all.
    const std::pair<const char*, float> floats[] = {
        {"zero", 0.0f}, {"negative_zero", -0.0f}, {"third", 1.0f / 3.0f}, {"max", 3.4028235e38f},
        {"denormal", std::numeric_limits<float>::denorm_min()}, {"inf", INFINITY}, {"minus_inf", -INFINITY},
        {"nan", std::nanf("")}};
    for (const auto& [key, value] : floats) store.set_float(key, value);
    for (const auto& [key, value] : {std::pair<const char*, std::int32_t>{"min", INT32_MIN}, {"max_int", INT32_MAX}, {"one", 1}})
        store.set_int(key, value);
    std::string why;
    const auto back = WebStore::decode(WebStore::encode(store), &why);
    ASSERT_TRUE(back) << why;
    EXPECT_TRUE(back->dropped.empty());
    ASSERT_EQ(back->rows.size(), store.size());
    // Each row is looked up by its key, so the order in which decode returns the rows does not
    // matter.
    for (const auto& [key, value] : back->rows) {
        const auto want = store.find(key);
        ASSERT_TRUE(want) << key;
        EXPECT_EQ(value.type, want->type) << key;
        // Only the member that the type names is compared; the other one says nothing about the
        // value.
        if (value.type == StoreType::integer) EXPECT_EQ(value.i, want->i) << key;
        else EXPECT_EQ(bits_of(value.f), bits_of(want->f)) << key;
    }
}

// One value that cannot be read costs that key, never the others.
struct BadValueCase {
    // The name ends up in the test's own name, so it must be unique and made of letters and
    // digits. The kept rows have to be listed in key order, because the test sorts what decode
    // returns but not this list.
    const char* name;
    const char* text;
    Rows kept;
    std::vector<std::string> dropped;  // fragments of each dropped key's line, in order
};

// Without this, a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BadValueCase& c, std::ostream* os) { *os << c.name; }

// Apart from Int32Edges, where nothing is wrong, each text has a readable key next to the bad one,
// which shows that the rest survives. The reasons differ by how the number was read: 2147483648 is
// an integer one past the 32-bit range and "does not fit", while 99999999999999999999999 is beyond
// 64 bits, is read as a floating-point number and so "is not an integer".
const BadValueCase kBadValues[] = {
    {"TextInAnInt", R"({"format": 1, "ints": {"Level": 2, "Money": "lots"}})", {{"Level", StoreValue::of_int(2)}},
     {"int \"Money\": \"lots\" is not an integer"}},
    {"NullInAnInt", R"({"format": 1, "ints": {"Money": null, "Level": 2}})", {{"Level", StoreValue::of_int(2)}},
     {"int \"Money\": null is not an integer"}},
    {"FloatInAnInt", R"({"format": 1, "ints": {"Money": 2.5, "Level": 2}})", {{"Level", StoreValue::of_int(2)}},
     {"int \"Money\": 2.5 is not an integer"}},
    {"TrueInAnInt", R"({"format": 1, "ints": {"Money": true, "Level": 2}})", {{"Level", StoreValue::of_int(2)}},
     {"int \"Money\": true is not an integer"}},
    // Parsed as unsigned 64 bits, this once wrapped to -1.
    {"LargestUnsigned64", R"({"format": 1, "ints": {"Money": 18446744073709551615, "Level": 2}})",
     {{"Level", StoreValue::of_int(2)}}, {"int \"Money\": 18446744073709551615 does not fit 32 bits"}},
    {"JustPast32Bits", R"({"format": 1, "ints": {"Money": 2147483648, "Debt": -2147483649, "Level": 2}})",
     {{"Level", StoreValue::of_int(2)}},
     {"int \"Debt\": -2147483649 does not fit 32 bits", "int \"Money\": 2147483648 does not fit 32 bits"}},
    {"PastEvery64BitInteger", R"({"format": 1, "ints": {"Money": 99999999999999999999999, "Level": 2}})",
     {{"Level", StoreValue::of_int(2)}}, {"int \"Money\": 9.999999999999999e+22 is not an integer"}},
    {"Int32Edges", R"({"format": 1, "ints": {"max": 2147483647, "min": -2147483648}})",
     {{"max", StoreValue::of_int(INT32_MAX)}, {"min", StoreValue::of_int(INT32_MIN)}}, {}},
    {"FloatThatIsText", R"({"format": 1, "ints": {"Level": 2}, "floats": {"speed": "fast", "Power": 0.5}})",
     {{"Level", StoreValue::of_int(2)}, {"Power", StoreValue::of_float(0.5f)}},
     {"float \"speed\": \"fast\" is not a 32-bit float"}},
    {"FloatBeyondAFloat", R"({"format": 1, "floats": {"speed": 1e39, "Power": 0.5}})",
     {{"Power", StoreValue::of_float(0.5f)}}, {"float \"speed\": 1e+39 is not a 32-bit float"}},
    {"FloatThatIsNull", R"({"format": 1, "floats": {"speed": null, "Power": 0.5}})",
     {{"Power", StoreValue::of_float(0.5f)}}, {"float \"speed\": null is not a 32-bit float"}},
    {"FloatThatIsAnObject", R"({"format": 1, "floats": {"speed": {"v": 1}, "Power": 0.5}})",
     {{"Power", StoreValue::of_float(0.5f)}}, {"float \"speed\": {\"v\":1} is not a 32-bit float"}},
};

// The fixture is empty; it only ties the tests to their parameter type.
class WebStoreBadValue : public testing::TestWithParam<BadValueCase> {};

TEST_P(WebStoreBadValue, CostsOnlyItsKey) {
    const BadValueCase& c = GetParam();
    std::string why;
    const auto decoded = WebStore::decode(c.text, &why);
    ASSERT_TRUE(decoded) << why;
    Rows rows = decoded->rows;
    // Both results are sorted before comparing, so the cases do not depend on the order in which
    // decode meets the members. In JustPast32Bits "Money" stands first in the text, yet the line
    // for "Debt" is expected first.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(rows, c.kept);
    std::vector<std::string> dropped = decoded->dropped;
    std::sort(dropped.begin(), dropped.end());
    EXPECT_EQ(dropped, c.dropped);
}

// The case name replaces the default index in the test name, so a failure points at a row of the
// table even after rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Kinds, WebStoreBadValue, testing::ValuesIn(kBadValues),
                         [](const testing::TestParamInfo<BadValueCase>& info) { return std::string(info.param.name); });

TEST(WebStoreText, TextsThatAreNoStoreAtAll) {
    // Here decode returns nothing at all, unlike with a single bad value. The first text lacks its
    // last brace. The huge format number would become -1 if it were narrowed to a signed integer,
    // so it must be compared at full width to count as newer. Each reason is only a fragment of
    // the message.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"format\": 1, \"ints\": {\"Money\": 5}", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"format": 1, "ints": {}, "extra": 1})", "unknown member \"extra\""},
        {R"({"ints": {"Money": 5}})", "no format version"},
        {R"({"format": 2, "ints": {}})", "newer than this game's 1"},
        {R"({"format": 18446744073709551615, "ints": {}})", "newer than this game's 1"},
        {R"({"format": 0, "ints": {}})", "format version 0"},
        {R"({"format": 1, "ints": [5]})", "\"ints\" is not an object"},
        {R"({"format": 1, "floats": 0.5})", "\"floats\" is not an object"},
    };
    for (const auto& [text, reason] : cases) {
        std::string why;
        EXPECT_FALSE(WebStore::decode(text, &why)) << text;
        EXPECT_NE(why.find(reason), std::string::npos) << text << ": " << why;
    }
}

// The storage, store and log are members, so they outlive every WebStore and Persistence that a
// test body makes on top of them.
class WebStoreOpen : public testing::Test {
protected:
    FakeStorage storage_;
    Store store_;
    Log log_;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The result is in key order because the map is.
    std::vector<std::string> aside_keys() {
        std::vector<std::string> out;
        for (const auto& [key, value] : storage_.items)
            if (key.rfind(WebStore::kDamagedPrefix, 0) == 0) out.push_back(key);
        return out;
    }
};

// The bad values go, the rest stays, the text as found is set aside and the store is written
// back clean at once; older copies go, and keys of others stay untouched.
TEST_F(WebStoreOpen, BadValuesAreDroppedAndTheTextIsCopiedAside) {
    // Two readable values and two bad ones of different kinds, a text and a number past 32 bits,
    // so both the dropping and the keeping are visible in one text.
    const std::string text = R"({"format": 1, "ints": {"Level": 2, "Money": "lots", "big": 18446744073709551615}, "floats": {"speedC01": 0.5}})";
    // The owner key begins like the damaged copies do, so a cleanup that matched too short a
    // prefix would take it along with them.
    storage_.items = {{WebStore::kStorageKey, text},
                      {"laptown.progress.damaged-1", "an old copy"},
                      {"laptown.progress.damaged-2", "another old copy"},
                      {"laptown.progress.owner", "tab"},
                      {"someone.else", "theirs"}};
    const WebStore s = WebStore::open(storage_, store_, log_);
    EXPECT_TRUE(s.available());
    EXPECT_EQ(store_.sorted(), (Rows{{"Level", StoreValue::of_int(2)}, {"speedC01", StoreValue::of_float(0.5f)}}));
    // Opening has already written the repaired text, so nothing is left for a later flush.
    EXPECT_FALSE(store_.has_changes());

    // This has to hold before the key is used below: indexing the map with a missing key would
    // quietly create an empty item.
    ASSERT_FALSE(s.damaged_key().empty());
    EXPECT_EQ(aside_keys(), std::vector<std::string>{s.damaged_key()}) << "only the newest copy is kept";
    EXPECT_EQ(storage_.items[s.damaged_key()], text) << "the text as it was found";
    EXPECT_EQ(storage_.items["laptown.progress.owner"], "tab");
    EXPECT_EQ(storage_.items["someone.else"], "theirs");

    std::string why;
    // The stored text is decoded again instead of being compared letter by letter, so this test
    // does not depend on how the encoder lays it out.
    const auto now = WebStore::decode(storage_.items[WebStore::kStorageKey], &why);
    ASSERT_TRUE(now) << why;
    EXPECT_TRUE(now->dropped.empty()) << "written back without the bad values";
    EXPECT_EQ(now->rows.size(), 2u);

    EXPECT_TRUE(logged(log_, {"cannot read", s.damaged_key()})) << testing::PrintToString(log_.lines());
    EXPECT_TRUE(logged(log_, {"dropped int \"Money\"", "\"lots\" is not an integer"}));
    EXPECT_TRUE(logged(log_, {"dropped int \"big\"", "18446744073709551615 does not fit 32 bits"}));

    // The next start finds a clean store: nothing more is set aside.
    Store again;
    // A log of its own, since log_ already holds the lines of the first start and could not show
    // that the second one is silent.
    Log quiet;
    const WebStore next = WebStore::open(storage_, again, quiet);
    EXPECT_EQ(again.sorted(), store_.sorted());
    EXPECT_TRUE(next.damaged_key().empty());
    EXPECT_TRUE(quiet.lines().empty()) << testing::PrintToString(quiet.lines());
}

TEST_F(WebStoreOpen, TextThatIsNoStoreIsMovedAsideAndOnlyTheNewestCopyStays) {
    storage_.items = {{WebStore::kStorageKey, "garbage"}, {"laptown.progress.damaged-1", "an old copy"}};
    const WebStore s = WebStore::open(storage_, store_, log_);
    EXPECT_EQ(store_.size(), 0u);
    EXPECT_EQ(aside_keys(), std::vector<std::string>{s.damaged_key()});
    EXPECT_EQ(storage_.items[s.damaged_key()], "garbage");
    // Nothing could be read, so no repaired text takes its place: the key is gone until the next
    // write. It is counted and not indexed, because indexing would create it.
    EXPECT_EQ(storage_.items.count(WebStore::kStorageKey), 0u);
    EXPECT_TRUE(logged(log_, {"not a store of this game", "not JSON", "moved to \"" + s.damaged_key() + "\""}));
}

// A full quota: the write fails, the changes are kept, the page is told (failing) and the write is
// retried every interval, not every frame; once one goes through nothing is missing.
TEST_F(WebStoreOpen, FailedWritesAreRetriedUntilOneGoesThrough) {
    WebStore s = WebStore::open(storage_, store_, log_);
    // Declared after the WebStore it works on, so it is destroyed first.
    Persistence saves(s, store_);
    store_.set_int("Money", 1200);
    storage_.full = true;
    // The times trace one retry cycle. The write at 10.0 fails, 10.5 is too early for another,
    // 11.0 tries again and still fails, and 12.0 succeeds because the quota has been lifted by
    // then.
    EXPECT_EQ(saves.after_frame(10.0, 0), Persistence::Change::failing);
    EXPECT_TRUE(logged(log_, {"progress is not being saved"}));
    // A second change arrives while the first is still unwritten; the write that finally succeeds
    // must carry both.
    store_.set_float("speedC01", 0.5f);
    const int writes = storage_.writes;
    saves.after_frame(10.5, 0);
    EXPECT_EQ(storage_.writes, writes) << "no retry within the interval";
    // The result reports a change of state, not whether a write took place. Saving was failing
    // before and still is, so this gives none although the attempt count goes up.
    EXPECT_EQ(saves.after_frame(11.0, 0), Persistence::Change::none);
    EXPECT_GT(storage_.writes, writes) << "retried";
    EXPECT_TRUE(saves.failing());

    storage_.full = false;
    EXPECT_EQ(saves.after_frame(12.0, 0), Persistence::Change::recovered);
    EXPECT_FALSE(saves.failing());
    EXPECT_FALSE(store_.has_changes());
    // Reading the storage into an empty store shows what was really written, both the Money from
    // before the failure and the speedC01 set during it.
    Store back;
    WebStore::open(storage_, back, log_);
    EXPECT_EQ(back.sorted(), store_.sorted()) << "nothing is lost";
}

// Private modes and blocked sites refuse storage outright: play goes on from memory, and the
// player is told that nothing is saved for as long as it does.
TEST_F(WebStoreOpen, StorageTheBrowserRefusesIsShownAsNotSaving) {
    // Set before opening, because the refusal is met when the text is first read.
    storage_.refused = true;
    WebStore s = WebStore::open(storage_, store_, log_);
    Persistence saves(s, store_);
    EXPECT_FALSE(s.available());
    // The warning is up before the first change, without waiting for a write to fail.
    EXPECT_TRUE(saves.failing());
    store_.set_int("Money", 5);
    saves.after_frame(1.0, 0);
    EXPECT_TRUE(saves.failing());
    // failing() and saved() are both true here, so neither can be taken as the opposite of the
    // other.
    EXPECT_TRUE(saves.saved()) << "nothing failed: there is nowhere to write";
    EXPECT_EQ(store_.get_int("Money"), 5);
    EXPECT_TRUE(logged(log_, {"refuses localStorage"}));
}

// Text an older game wrote loads brought forward, and the next write puts it back whole at the new
// format.
TEST_F(WebStoreOpen, AnOlderTextLoadsBroughtForwardAndIsWrittenBackAtTheNewFormat) {
    storage_.items[WebStore::kStorageKey] = R"({"format": 1, "ints": {"coins": 40, "Level": 0}})";
    // The test format is at version 3, so a version 1 text goes through both steps in order:
    // "coins" 40 becomes "Money" 40, then "Level" 0 becomes 1.
    WebStore s = WebStore::open(storage_, store_, log_, store_test::test_format());
    EXPECT_EQ(store_.sorted(), (Rows{{"Level", StoreValue::of_int(1)}, {"Money", StoreValue::of_int(40)}}));
    EXPECT_TRUE(logged(log_, {"brought to version 3: levels count from 1"})) << testing::PrintToString(log_.lines());
    // No game operation comes before this flush, so bringing the values forward must be reason
    // enough to write.
    EXPECT_TRUE(s.flush(store_));
    // The whole text is compared, so this also fixes the layout: no spaces, members in
    // alphabetical order, and an empty "floats" object written out.
    EXPECT_EQ(storage_.items[WebStore::kStorageKey], R"({"floats":{},"format":3,"ints":{"Level":1,"Money":40}})");
}

// Another tab plays now: this one stops writing for good, and does not call that a failure.
TEST_F(WebStoreOpen, TabThatWasTakenOverWritesNothingMore) {
    storage_.items[WebStore::kStorageKey] = R"({"format": 1, "ints": {"Money": 700}})";
    WebStore s = WebStore::open(storage_, store_, log_);
    Persistence saves(s, store_);
    store_.set_int("Money", 10);
    // Switched on only after opening, so the takeover happens in the middle of play and is noticed
    // at the next write.
    storage_.elsewhere = true;
    // The write is turned down as another tab's, not as failed. So no failure is reported, and
    // saved() below is true although the 10 never reaches storage.
    EXPECT_EQ(saves.flush_now(), Persistence::Change::none);
    EXPECT_TRUE(s.handed_over());
    EXPECT_FALSE(saves.failing());
    EXPECT_TRUE(saves.saved());
    // The storage would accept writes again from here on. If nothing is written now, it is because
    // the store has stopped by itself and not because it is still turned down.
    storage_.elsewhere = false;
    const int writes = storage_.writes;
    store_.set_int("Money", 20);
    saves.flush_now();
    // At 100.0 any retry interval seen in these tests is long past, so waiting for a retry cannot
    // be what keeps this from writing.
    saves.after_frame(100.0, 1);
    // The attempts are counted, not just the results: the store must not even try.
    EXPECT_EQ(storage_.writes, writes);
    // Still the text from the start, spaces included, so it was not rewritten even with the same
    // values.
    EXPECT_EQ(storage_.items[WebStore::kStorageKey], R"({"format": 1, "ints": {"Money": 700}})");
}

}  // namespace
}  // namespace lt
