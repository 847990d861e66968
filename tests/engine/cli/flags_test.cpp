// The command line laptown and laptown-headless share: the same mistake gets the same message and
// the same status from both, before any store file or window is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/flags.h"
#include "app/laptown-headless/cli.h"
#include "app/laptown/desktop.h"
#include "tests/engine/store/store_test_files.h"

namespace lt::test {
namespace {

// The build index messages quote this folder's scene count, so a scene added to the fixture
// changes the expected text of those cases.
const std::string kTown = std::string(LT_SOURCE_DIR) + "/tests/fixtures/cli/town";  // two scenes

struct Program {
    const char* name;
    int (*run)(int, char**, std::ostream&, std::ostream&);
};

int headless(int argc, char** argv, std::ostream& out, std::ostream& err) { return run_headless(argc, argv, out, err); }

// The second test picks programs by position, 0 for headless and 1 for desktop, so this order
// matters there.
const Program kPrograms[] = {{"laptown-headless", &headless}, {"laptown", &run_desktop}};

struct Result {
    int status;
    std::string out, err;
};

// Runs a program inside the test process. The arguments are taken by value because argv needs
// writable char pointers. The program name goes in before any pointer is taken, since an insert
// afterwards could move the strings and leave argv dangling.
Result run(const Program& program, std::vector<std::string> args) {
    args.insert(args.begin(), program.name);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    const int status = program.run(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

TEST(SharedFlags, BothProgramsRefuseTheSameMistakeAlikeAndOpenNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after --store <scratch file> --data <town>
        int status;
        // Left empty when the exact text is not compared; the loop then only looks for
        // scenes/build.json in stderr.
        std::string message;  // the whole of stderr after "<program>: "
    };
    // With two scenes the valid indices are 0 and 1, so 2 is the first one refused and 99 is far
    // outside. The last case passes a second --data after the good one and expects the error to
    // concern that later folder, which has no build list of its own.
    const Case cases[] = {
        {"a build index the build does not have", {"--scene", "99"}, kStatusBadArguments,
         "--scene: no scene at build index 99: the build has 2 scenes (0 to 1)"},
        {"the last build index plus one, inline", {"--scene=2"}, kStatusBadArguments,
         "--scene: no scene at build index 2: the build has 2 scenes (0 to 1)"},
        {"a negative build index", {"--scene", "-1"}, kStatusBadArguments,
         "--scene: expects a build index (0 or more), got '-1'"},
        {"a flag without its value", {"--frames"}, kStatusBadArguments, "--frames: expects a number of frames"},
        {"a frame count that is not a number", {"--frames=ten"}, kStatusBadArguments,
         "--frames: expects a number of frames (0 or more), got 'ten'"},
        {"a value on a flag that takes none", {"--fresh=yes"}, kStatusBadArguments, "--fresh: takes no value"},
        {"an empty store path", {"--store="}, kStatusBadArguments, "--store: expects a file path or :memory:, got ''"},
        {"an unknown flag", {"--bogus"}, kStatusBadArguments, "unknown argument '--bogus' (see --help)"},
        {"both save file flags", {"--export-save", "a.json", "--import-save", "b.json"}, kStatusBadArguments,
         second_transfer_flag_error()},
        {"a data folder without a build list", {"--data", std::string(LT_SOURCE_DIR) + "/tests/fixtures/cli"},
         kStatusSceneData, ""},
    };
    for (const Program& program : kPrograms) {
        for (const Case& c : cases) {
            // A new folder for each case, so a store file left by one case cannot make the
            // existence check of another fail.
            store_test::TempFolder folder;
            const std::string store = folder.file("progress.sqlite");
            std::vector<std::string> args = {"--store", store, "--data", kTown};
            // The case's arguments follow a valid --store and --data, so the mistake under test is
            // the only one on the command line.
            args.insert(args.end(), c.args.begin(), c.args.end());
            const Result r = run(program, args);
            const std::string where = std::string(program.name) + ", " + c.name;
            EXPECT_EQ(r.status, c.status) << where << ": " << r.err;
            EXPECT_EQ(r.out, "") << where;
            if (!c.message.empty())
                EXPECT_EQ(r.err, std::string(program.name) + ": " + c.message + "\n") << where;
            else
                EXPECT_NE(r.err.find("scenes/build.json"), std::string::npos) << where << ": " << r.err;
            // The status and message alone would not show that the refusal came early; a store
            // opened first would have left its file here.
            EXPECT_FALSE(std::filesystem::exists(store)) << where << ": the store was opened";
        }
    }
}

// Flags of one program are not the other's: each says so in the same words.
TEST(SharedFlags, AProgramsOwnFlagsAreUnknownToTheOther) {
    struct Case {
        // A reference into kPrograms, which outlives the test, so the name and the entry point
        // stay together.
        const Program& program;
        const char* flag;
    };
    const Case cases[] = {{kPrograms[0], "--fullscreen"}, {kPrograms[0], "--window=90x160"},
                          {kPrograms[1], "--dump-store"}, {kPrograms[1], "--seed=3"}};
    for (const Case& c : cases) {
        // No --data is given, and the exact message below shows that the unknown flag is what gets
        // reported.
        const Result r = run(c.program, {"--store", ":memory:", c.flag});
        EXPECT_EQ(r.status, kStatusBadArguments) << c.program.name << " " << c.flag;
        EXPECT_EQ(r.err, std::string(c.program.name) + ": unknown argument '" + c.flag + "' (see --help)\n");
    }
}

}  // namespace
}  // namespace lt::test
