// --export-save and --import-save of laptown-headless and the desktop game, run as their own
// processes: a game carried from one store to another, files that are refused whole, and the lock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/engine/store/store_test_files.h"
#include "tests/support/tool_run.h"

namespace lt::cli_test {
namespace {

using json = nlohmann::json;
using test::eventually;
using test::ToolRun;

const std::string kTown = std::string(LT_SOURCE_DIR) + "/tests/fixtures/cli/town";

// Gives the tests two helpers that work on a store only through the program: one writes keys into
// it, the other reads it back as JSON. Both run zero frames, so no play comes between the keys and
// what a test compares.
class SaveTransfer : public test::ToolTest {
protected:
    // Puts keys into a store file, as a game that was played would have them.
    void seed(const std::string& file, const std::vector<std::string>& sets) const {
        std::vector<std::string> args{"--data", kTown, "--scene", "1", "--store", file, "--frames", "0"};
        // Every entry becomes its own pair of arguments, so Level=3 is passed as --set Level=3.
        for (const std::string& s : sets) args.insert(args.end(), {"--set", s});
        const ToolRun r = run(args);
        // A fatal assertion in a helper returns from the helper alone; the calling test is marked
        // failed but goes on.
        ASSERT_EQ(r.status, 0) << r.err;
    }
    json dump(const std::string& file) const {
        const ToolRun r = run({"--data", kTown, "--scene", "1", "--store", file, "--frames", "0", "--dump-store"});
        EXPECT_EQ(r.status, 0) << r.err;
        // Empty output becomes a null JSON value, so a failed run shows as a failed comparison and
        // not as a parse exception.
        return r.out.empty() ? json() : json::parse(r.out);
    }
};

TEST_F(SaveTransfer, AGameCarriedToAnotherStoreArrivesWholeAndTheSettingsStayWhereTheyAre) {
    const std::string from = scratch("phone.sqlite");
    // Five keys, of which SettingSound is the one that must stay behind. Money is the largest
    // 32-bit signed integer, so any narrowing or rounding on the way would show.
    seed(from, {"Level=3", "Money=2147483647", "speedC01=0.6", "Checkout01=-0.0", "SettingSound=0"});
    // Each program writes and reads the same file; the desktop game needs no window for it.
    int copies = 0;
    for (const char* program : {LT_HEADLESS_BIN, LT_DESKTOP_BIN}) {
        SCOPED_TRACE(program);
        // Both programs export to the same path, so the second run writes over the first one's
        // file. The target is new each time, desk1.sqlite and then desk2.sqlite, so the second
        // import cannot pass on what the first left.
        const std::string save = scratch("progress.json"), to = scratch("desk" + std::to_string(++copies) + ".sqlite");
        const ToolRun out = run(program, {"--store", from, "--export-save", save});
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(out.out, "") << "stdout stays for what was asked to be printed";
        // Five seeded keys less SettingSound make four.
        EXPECT_NE(out.err.find("exported 4 keys of " + from + " to " + save), std::string::npos) << out.err;
        const json text = json::parse(test::read_file(save));
        EXPECT_EQ(text["format"], "laptown-save");
        EXPECT_EQ(text["version"], 1);
        EXPECT_FALSE(text["keys"].contains("SettingSound")) << "a setting of this device, not progress";

        // One key the save also has, one it lacks and one setting: Level must be overwritten,
        // Car05 must go and SettingMusic must survive.
        seed(to, {"Level=1", "Car05=7", "SettingMusic=0"});
        const ToolRun in = run(program, {"--store", to, "--import-save", save});
        ASSERT_EQ(in.status, 0) << in.err;
        EXPECT_NE(in.err.find("imported 4 keys from " + save + " into " + to), std::string::npos) << in.err;
        // The expected store is built from the source's dump: drop its setting, add the target's
        // own. Car05 is not in it, so an import that merged instead of replacing would fail the
        // comparison.
        json want = dump(from);
        want.erase("SettingSound");
        want["SettingMusic"] = {{"int", 0}};
        EXPECT_EQ(dump(to), want) << "the progress replaced, -0 kept; the settings of the store it went to kept";
    }
}

struct BadFile {
    const char* name;
    std::string text;  // the file's content; empty: no file at all
    const char* says;
};

TEST_F(SaveTransfer, AFileThatIsNotAWholeSaveIsRefusedAndChangesNothing) {
    const std::string store = scratch("progress.sqlite");
    seed(store, {"Level=2", "Money=500"});
    const json before = dump(store);
    // In the case with one bad key, Level is valid and Money, at 1e10, does not fit a 32-bit
    // integer; Level must still read 2 afterwards, which rules out a partial import. The oversized
    // text is 3 x 1048576 = 3145728 spaces, three times the limit.
    const BadFile cases[] = {
        {"missing", "", "cannot open"},
        {"not JSON", "Level=3\n", "malformed JSON"},
        {"the page's own store text", R"({"format": 1, "ints": {"Level": 3}})", "not a laptown save"},
        {"one bad key", R"({"format": "laptown-save", "version": 1, "keys": {"Level": {"int": 3}, "Money": {"int": 1e10}}})",
         "key \"Money\""},
        {"from a newer game", R"({"format": "laptown-save", "version": 9, "keys": {}})", "newer laptown"},
        {"too big", std::string(3u << 20, ' '), "more than the 1 MiB"},
    };
    for (const BadFile& c : cases) {
        for (const char* program : {LT_HEADLESS_BIN, LT_DESKTOP_BIN}) {
            // none.json is never written, so the path points at nothing.
            const std::string file = c.text.empty() ? scratch("none.json") : write_scratch("bad.json", c.text);
            const ToolRun r = run(program, {"--store", store, "--import-save", file});
            EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
            const auto lines = test::lines_of(r.err);
            ASSERT_EQ(lines.size(), 1u) << c.name << ": " << r.err;
            // The single line has to name the file, give the reason and tell the player that the
            // store is untouched.
            for (const std::string& part : {file, std::string(c.says), std::string("nothing was changed")})
                EXPECT_NE(lines[0].find(part), std::string::npos) << c.name << ": " << part << " in: " << lines[0];
        }
        // Compared once both programs have tried the file, so a change by either one is caught.
        EXPECT_EQ(dump(store), before) << c.name;
    }
    struct Misuse {
        std::vector<std::string> args;
        const char* says;
    };
    // Mistakes in the flags themselves, where no save file is read successfully. They share status
    // 2 with the bad files above.
    const Misuse misuses[] = {
        {{"--store", ":memory:", "--export-save", scratch("x.json")}, "needs a store file"},
        {{"--store", store, "--export-save", scratch("x.json"), "--import-save", scratch("x.json")}, "give one of them"},
        {{"--store", store, "--export-save", scratch("no/such/folder/x.json")}, "cannot write"},
        {{"--store", store, "--import-save", ""}, "expects the path of a save file"},
    };
    for (const Misuse& m : misuses) {
        const ToolRun r = run(m.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(m.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(dump(store), before);
}

// The game in play would save over an import, and an export would miss what it has not saved yet.
TEST_F(SaveTransfer, WhileACopyOfTheGamePlaysOnTheStoreBothAreRefused) {
    // The save holds Money 1 and the running game sets 100, so the final value tells whether the
    // import got through.
    const std::string store = scratch("progress.sqlite"), save = write_scratch("save.json",
        R"({"format": "laptown-save", "version": 1, "keys": {"Money": {"int": 1}}})");
    // A million seconds keeps the game running for as long as the checks below need it.
    auto playing = start(LT_FIXTURE_HEADLESS_BIN, {"--data", kTown, "--store", store, "--set", "Money=100", "--seconds", "1000000"});
    // Starting a process does not mean it has opened the store yet. Seeing 100 in the file proves
    // that it has, so the runs below meet a store in use.
    ASSERT_TRUE(eventually([&] { return store_test::peek_int(store, "Money") == 100; })) << "the game never saved";
    for (const char* flag : {"--import-save", "--export-save"}) {
        // The std::string makes this a comparison of text; two char pointers would be compared by
        // address.
        const ToolRun r = run({"--store", store, flag, flag == std::string("--export-save") ? scratch("out.json") : save});
        // Status 4 sets a busy store apart from the status 2 of bad arguments and bad files.
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_NE(r.err.find("in use by another copy of laptown"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch("out.json")));
    EXPECT_TRUE(playing->kill_now());
    EXPECT_EQ(store_test::peek_int(store, "Money"), 100) << "the import wrote nothing";
}

}  // namespace
}  // namespace lt::cli_test
