// laptown-headless run as its own process: exit statuses and messages for bad input, and the output formats scripts parse.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/engine/store/store_test_files.h"
#include "tests/support/tool_run.h"

namespace lt::cli_test {
namespace {

using json = nlohmann::json;
using test::lines_of;
using test::eventually;
using test::ToolRun;

// Runs the headless tool as a child process and judges it by its exit status, stdout and stderr
// alone. A table of bad inputs expects status 2 for arguments and input scripts, 3 for scene data
// and 4 for the store, each with a message on stderr and nothing on stdout. The other tests mostly
// ask for a dump, parse its JSON line and compare it with what the fixture scenes should produce.
// Tests of saved progress pass one scratch file from run to run, so what one process saved is what
// the next one reads.
const std::string kFixtures = std::string(LT_SOURCE_DIR) + "/tests/fixtures/cli";
const std::string kTown = kFixtures + "/town";  // 0: traffic (a spawner of vans), 1: still (objects only)

// Runs of the tool in a scratch folder per test (see ToolTest), and the one-line dumps they print.
// The fixture scenes are made of the tests' sample components, so the tool runs here in the build
// that registers them beside the game's; its flags, statuses and output are the tool's own.
class CliTest : public test::ToolTest {
protected:
    using ToolTest::run;
    // Fills in the fixture build. The using line above keeps the base overload that takes a
    // program visible; declaring run here would otherwise hide it.
    test::ToolRun run(std::vector<std::string> args) const { return run(LT_FIXTURE_HEADLESS_BIN, std::move(args)); }

    // The one JSON line a dump run prints (and nothing else).
    json single_json_line(const ToolRun& r) const {
        // GoogleTest's ASSERT macros need a void function, so problems are recorded as failures
        // here, and output that is not one line of JSON comes back as a null value.
        EXPECT_EQ(r.status, 0) << r.err;
        const auto lines = lines_of(r.out);
        EXPECT_EQ(lines.size(), 1u) << r.out;
        if (lines.size() != 1) return json();
        EXPECT_EQ(r.out.back(), '\n');
        try {
            return json::parse(lines[0]);
        } catch (const json::exception& e) {
            // Turned into a failure that shows the line, since an escaping exception would end the
            // test without saying what was printed.
            ADD_FAILURE() << e.what() << "\n" << lines[0];
            return json();
        }
    }
};

// --- Bad input ----------------------------------------------------------------------------------

struct BadCase {
    const char* name;
    std::vector<std::string> args;  // "$F" starts a fixture path, "$T" a path in the scratch folder
    int status;
    std::vector<std::string> message;  // all of these on one line of stderr
    // The empty default lets cases that need no files of their own leave this out.
    std::vector<std::pair<std::string, std::string>> files = {};  // written in the scratch folder first
};

// GoogleTest uses this to print the parameter; without it a failure would show the case as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const BadCase& c) { return os << c.name; }

// Adds the parameter through WithParamInterface, because CliTest is also the fixture of tests that
// take none.
class CliRejects : public CliTest, public testing::WithParamInterface<BadCase> {};

TEST_P(CliRejects, WithItsExitStatusAndAMessageNamingTheFault) {
    const BadCase& c = GetParam();
    // A path under a regular file can never become a folder, even for root.
    std::ofstream(scratch("plain")) << "not a folder";
    for (const auto& [name, text] : c.files) {
        // Names such as "data/scenes/a.json" lie in folders that do not exist yet, and opening a
        // file for writing does not create them.
        std::filesystem::create_directories(std::filesystem::path(scratch(name)).parent_path());
        write_scratch(name, text);
    }
    std::vector<std::string> args;
    for (std::string a : c.args) {
        // Keeps the slash after the mark: "$F/town" becomes the fixture folder followed by
        // "/town".
        if (a.rfind("$F", 0) == 0) a = kFixtures + a.substr(2);
        // Drops the mark and its slash, so "$T/data" becomes scratch("") followed by "data". This
        // relies on scratch("") ending in a separator.
        if (a.rfind("$T", 0) == 0) a = scratch("") + a.substr(3);
        args.push_back(a);
    }
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, "") << "stdout carries only what was asked for";
    bool found = false;
    for (const auto& line : lines_of(r.err)) {
        // All parts must be on the same line, in any order. Parts scattered over several lines do
        // not count, as a reader would not see them as one message.
        bool all = true;
        for (const auto& part : c.message) all = all && line.find(part) != std::string::npos;
        found = found || all;
    }
    EXPECT_TRUE(found) << "no stderr line holds all of the expected parts; stderr:\n" << r.err;
}

// Keeps the store in memory, so a case about something else neither needs nor leaves a store file.
const std::vector<std::string> kMem{"--store", ":memory:"};

// Takes head by value, so shared lists such as kMem stay as they are. The tail's flags come after
// the head's.
std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// A data folder "data" in the scratch folder whose one scene is this text.
std::vector<std::pair<std::string, std::string>> one_scene(const std::string& scene) {
    // The build list and the scene share a folder, and the list names the scene by file name
    // alone.
    return {{"data/scenes/build.json", R"({"scenes": ["a.json"]})"}, {"data/scenes/a.json", scene}};
}
// "$T/data" is where the "data/" files of one_scene land. With no --scene flag, the first scene of
// the list is loaded.
const std::vector<std::string> kOneScene{"--store", ":memory:", "--data", "$T/data"};

// Repeats one component type, so the limit it runs into is on the number of components and not on
// distinct types. The separator is left out before the first: two give one comma.
std::string many_components(int n) {
    std::string list;
    for (int i = 0; i < n; ++i) list += std::string(i ? ", " : "") + R"({"type": "PathCreator"})";
    return R"({"objects": [{"name": "Crowded", "components": [)" + list + "]}]}";
}

// Opens and closes the same number of brackets, so depth 3 gives "[[[]]]". The text is valid JSON,
// and its depth is the only thing wrong with it.
std::string nested_field(int depth) {
    return R"({"objects": [{"name": "Deep", "components": [{"type": "PathCreator", "anchors": )" +
           std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']') + "}]}]}";
}

// Positions in the messages are line and column counted from 1: in [{"at": 1e999 the number begins
// at column 9. Moving text ahead of such a number changes the expected message. The road cases
// come to ten vertices per unit of length, so an anchor at 2147483648 gives 2.15e+10 and one at
// 1e9 gives 1e+10. The input limit of 8388608 bytes is 8 * 1024 * 1024; /dev/zero has no end, so
// the tool must stop reading by count. A press on a missing object is status 2, although it takes
// the scene to find out.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliRejects,
    testing::Values(
        // Arguments: 2, before anything is read or opened.
        BadCase{"UnknownFlag", with(kMem, {"--bogus"}), 2, {"'--bogus'"}},
        BadCase{"FlagWithoutItsValue", with(kMem, {"--seed"}), 2, {"--seed", "expects"}},
        BadCase{"SetWithoutEquals", with(kMem, {"--set", "Money"}), 2, {"--set", "KEY=VALUE", "'Money'"}},
        BadCase{"SetNotANumber", with(kMem, {"--set", "Money=abc"}), 2, {"--set Money", "'abc'"}},
        BadCase{"SetBeyond32Bits", with(kMem, {"--set", "Money=3000000000"}), 2, {"--set Money", "32-bit"}},
        BadCase{"ZeroFrameTime", with(kMem, {"--dt", "0"}), 2, {"--dt", "'0'"}},
        BadCase{"ScreenWithoutHeight", with(kMem, {"--screen", "10"}), 2, {"--screen", "'10'"}},
        BadCase{"ScreenshotWithoutPath", with(kMem, {"--screenshot"}), 2, {"--screenshot", "expects a PNG path"}},
        BadCase{"MalformedInput", with(kMem, {"--data", "$F/town", "--input", "$F/input/malformed.json"}), 2,
                {"malformed.json:4:1: malformed JSON"}},
        BadCase{"BuildIndexWithoutScene", with(kMem, {"--data", "$F/town", "--scene", "7"}), 2,
                {"--scene", "build index 7", "the build has 2 scenes"}},
        BadCase{"InputNumberOutOfRange", with(kOneScene, {"--input", "$T/input.json"}), 2,
                {"--input", "input.json:1:9:", "1e999", "out of range"},
                {{"input.json", R"([{"at": 1e999, "tap": [1, 1]}])"}}},
        BadCase{"InputThatNeverEnds", with(kMem, {"--data", "$F/town", "--input", "/dev/zero"}), 2,
                {"--input", "/dev/zero", "more than the 8388608 bytes"}},
        BadCase{"PressOnNoObject", with(kMem, {"--data", "$F/town", "--input", "$F/input/press.json"}), 2,
                {"\"press\"", "no object at path \"Canvas/BottomBar/addCar\"", "traffic"}},
        // Scene data: 3.
        BadCase{"SceneFileMissing", with(kMem, {"--data", "$F/bad_data", "--scene", "2"}), 3, {"scenes/nowhere.json"}},
        BadCase{"SceneFailsValidation", with(kMem, {"--data", "$F/bad_data", "--scene", "0"}), 3,
                {"scenes/broken.json", "Town/Factory", "SampleSpawner", "interval", "\"fast\""}},
        BadCase{"SceneMalformed", with(kMem, {"--data", "$F/bad_data", "--scene", "1"}), 3,
                {"scenes/garbled.json:4:", "malformed JSON"}},
        BadCase{"DataFolderWithoutBuildList", with(kMem, {"--data", "$T/nothing"}), 3, {"scenes/build.json"}},
        BadCase{"BuildListNumberOutOfRange", kOneScene, 3, {"scenes/build.json:1:33:", "1e999", "out of range"},
                {{"data/scenes/build.json", R"({"scenes": ["a.json"], "count": 1e999})"}}},
        BadCase{"BuildListLeavingTheScenesFolder", kOneScene, 3,
                {"scenes/build.json", "element 0", "\"../../etc/passwd\"", "not a file name below scenes/"},
                {{"data/scenes/build.json", R"({"scenes": ["../../etc/passwd"]})"}}},
        BadCase{"EmptyBuildList", kOneScene, 3, {"scenes/build.json", "the list is empty"},
                {{"data/scenes/build.json", R"({"scenes": []})"}}},
        BadCase{"SceneNumberOutOfRange", kOneScene, 3, {"scenes/a.json:1:41:", "1e999", "out of range"},
                one_scene(R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})")},
        BadCase{"FieldNestedTwentyThousandDeep", kOneScene, 3, {"scenes/a.json:1:", "nested deeper than 64 levels"},
                one_scene(nested_field(20000))},
        BadCase{"PathAnchorAtTwoToThe31", kOneScene, 3,
                {"scenes/a.json: Road: PathCreator:", "2.15e+10 vertices", "more than 1000000"},
                one_scene(R"({"objects": [{"name": "Road", "components": [
                  {"type": "PathCreator", "anchors": [[0, 0, 0], [2147483648, 0, 0]]}]}]})")},
        BadCase{"PathAnchorAtABillion", kOneScene, 3, {"scenes/a.json: Road: PathCreator:", "1e+10 vertices"},
                one_scene(R"({"objects": [{"name": "Road", "components": [
                  {"type": "PathCreator", "anchors": [[0, 0, 0], [0, 0, 1e9]]}]}]})")},
        BadCase{"TenThousandComponentsOnOneObject", kOneScene, 3,
                {"scenes/a.json: Crowded: components: 10000 components", "more than the 64"},
                one_scene(many_components(10000))},
        // Store: 4.
        BadCase{"StoreUnderADevice", {"--data", "$F/town", "--store", "/dev/null/x/progress.sqlite"}, 4,
                {"/dev/null/x/progress.sqlite"}},
        BadCase{"StoreUnderARegularFile", {"--data", "$F/town", "--store", "$T/plain/progress.sqlite"}, 4,
                {"plain/progress.sqlite"}}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// --- Help ---------------------------------------------------------------------------------------

TEST_F(CliTest, HelpListsEveryFlagOfTheContract) {
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The search adds a space after each flag, so "--screen" is not taken as listed merely because
    // "--screenshot" is.
    for (const char* flag : {"--scene", "--store", "--fresh", "--set", "--dt", "--seconds", "--frames", "--screen",
                             "--seed", "--input", "--dump-store", "--dump-scene", "--watch", "--screenshot", "--log"})
        EXPECT_NE(r.out.find(std::string(flag) + " "), std::string::npos) << flag << " is missing from --help";
}

// --- Store dump and the store file --------------------------------------------------------------

TEST_F(CliTest, DumpStorePrintsSetValuesTypedSortedAndShortest) {
    // Money is given twice and the later value wins. A number without a decimal point is stored as
    // an int, one with a point as a float.
    const ToolRun r = run({"--data", kTown, "--scene", "1", "--store", ":memory:", "--frames", "1", "--dump-store", "--set",
                       "speed=0.1", "--set", "Money=500", "--set", "debt=-3", "--set", "ratio=2.5", "--set",
                       "Money=650"});
    const json dump = single_json_line(r);
    // Compares values and types only: parsed objects sort their own keys, so the printed order has
    // to be checked on the raw text below.
    EXPECT_EQ(dump, json::parse(R"({"Money": {"int": 650}, "debt": {"int": -3},
                                    "ratio": {"float": 2.5}, "speed": {"float": 0.1}})"));
    // 0.1f read back as a double would print 0.10000000149011612; the shortest text that gives the
    // same 32-bit value is 0.1.
    EXPECT_NE(r.out.find("0.1}"), std::string::npos) << r.out;
    EXPECT_LT(r.out.find("\"Money\""), r.out.find("\"debt\"")) << "keys sorted (upper case first)";
    EXPECT_LT(r.out.find("\"ratio\""), r.out.find("\"speed\""));
}

TEST_F(CliTest, StoreFileKeepsValuesBetweenRunsAndFreshEmptiesIt) {
    const std::string file = scratch("progress.sqlite");
    // Scene 1 has objects only and no spawner, so the frame that runs adds nothing and the store
    // holds just the --set values.
    const std::vector<std::string> base{"--data", kTown, "--scene", "1", "--frames", "1", "--store", file};

    ToolRun r = run(with(base, {"--set", "A=5", "--set", "speed=0.1"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // A new process without --set, so these values can only have come from the file.
    EXPECT_EQ(single_json_line(run(with(base, {"--dump-store"}))),
              json::parse(R"({"A": {"int": 5}, "speed": {"float": 0.1}})"));

    // --fresh empties before the --set values are written, and the emptied store is what is saved.
    EXPECT_EQ(single_json_line(run(with(base, {"--fresh", "--set", "B=2", "--dump-store"}))),
              json::parse(R"({"B": {"int": 2}})"));
    // A and speed are still gone in a later run: --fresh emptied the file itself and not just that
    // run's copy.
    EXPECT_EQ(single_json_line(run(with(base, {"--dump-store"}))), json::parse(R"({"B": {"int": 2}})"));
    EXPECT_EQ(single_json_line(run(with(base, {"--fresh", "--dump-store"}))), json::object());
    // An empty store has to be saved as well. If saving were skipped when there was nothing to
    // write, B would return here.
    EXPECT_EQ(single_json_line(run(with(base, {"--dump-store"}))), json::object());
}

TEST_F(CliTest, GameWritesReachTheStoreFile) {
    const std::string file = scratch("progress.sqlite");
    // Vans come at 0.5, 1, 1.5 and 2 s. Stopping at 2.25 s stays a quarter of a second clear of
    // the next one, so rounding of the frame time cannot change the count.
    ASSERT_EQ(run({"--data", kTown, "--store", file, "--seconds", "2.25"}).status, 0);
    // Scene 1 for no frames reads the file without playing anything that could add to it.
    const json dump = single_json_line(run({"--data", kTown, "--scene", "1", "--store", file, "--frames", "0", "--dump-store"}));
    EXPECT_EQ(dump, json::parse(R"({"Vans": {"int": 4}})")) << "a van every 0.5 s";
}

// --- One copy per store ------------------------------------------------------------------------

// Two copies on one file would each save over the other's progress. While one plays, a second
// copy (headless or the desktop game) refuses that file in one line, changes nothing in it and
// exits with the store status; given another file it plays. A copy that dies frees the file.
TEST_F(CliTest, SecondCopyOnAStoreInPlaySaysSoAndLeavesItAlone) {
    const std::string file = scratch("progress.sqlite");
    // So long a run that this copy is still playing, and holding the file, until the test ends it.
    auto first = start(LT_FIXTURE_HEADLESS_BIN, {"--data", kTown, "--store", file, "--set", "Money=100", "--seconds", "1000000"});
    // Waits until the first copy's value is in the file. Started any sooner, a second copy might
    // open the file first and be the one that plays.
    ASSERT_TRUE(eventually([&] { return store_test::peek_int(file, "Money") == 100; })) << "the first copy never saved";

    struct Second {
        const char* program;
        std::vector<std::string> args;
    };
    // Both would do visible damage if they were let in: --fresh would empty the store, and the
    // headless one would also set Money to 999.
    const Second seconds[] = {
        {LT_HEADLESS_BIN, {"--fresh", "--set", "Money=999", "--frames", "5", "--dump-store"}},
        {LT_DESKTOP_BIN, {"--fresh", "--frames", "5"}},
    };
    for (const Second& second : seconds) {
        // Names the program in each failure, since both go through the same checks.
        SCOPED_TRACE(second.program);
        const ToolRun r = run(second.program, with({"--data", kTown, "--store", file}, second.args));
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_EQ(r.out, "");
        const auto lines = lines_of(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        // The literals are wrapped in std::string because a braced list in a for loop needs one
        // common type. The process number lets the player find the copy that holds the file.
        for (const std::string& part : {"'" + file + "'", std::string("in use by another copy of laptown"),
                                        "(process " + std::to_string(first->pid()) + ")", std::string("--store")})
            EXPECT_NE(lines[0].find(part), std::string::npos) << part << " in: " << lines[0];
    }
    // Runs while the first copy is still playing, which shows that the refusal is tied to the file
    // and not to the program.
    const ToolRun elsewhere = run({"--data", kTown, "--store", scratch("other.sqlite"), "--frames", "5"});
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.err;

    EXPECT_TRUE(first->kill_now()) << "the first copy played all along";
    // This run opens the same file and must exit with 0, so it also shows that the ended copy no
    // longer holds it.
    const json after = single_json_line(run({"--data", kTown, "--scene", "1", "--store", file, "--frames", "0", "--dump-store"}));
    EXPECT_EQ(after["Money"], json::parse(R"({"int": 100})")) << "the refused copies wrote nothing: " << after;
    // How far the first copy got depends on the machine's speed, so there is no exact count to
    // expect.
    EXPECT_GT(after["Vans"]["int"].get<int>(), 0) << "what the first copy played is there: " << after;
}

// --- Watch --------------------------------------------------------------------------------------

TEST_F(CliTest, WatchPrintsOneLinePerChangeWithSimulatedTime) {
    // Vans starts at 100 (from --set), so the first change is to 101; speed never changes.
    const ToolRun r = run({"--data", kTown, "--store", ":memory:", "--seconds", "10", "--set", "Vans=100", "--set",
                       "speed=0.5", "--watch", "Vans,speed", "--dump-store"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = lines_of(r.out);
    ASSERT_FALSE(lines.empty());
    // The store dump follows the watch output, so it is the last line and is taken off before the
    // rest are matched.
    const json store = json::parse(lines.back());
    lines.pop_back();

    // The whole line must match and only Vans is allowed, so a line printed for the unchanging
    // speed would fail here.
    const std::regex format(R"(t=(\d+\.\d{4}) Vans=(\d+))");
    double last_t = 0.0;
    int expect = 101;
    for (const auto& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, format)) << "'" << line << "'";
        const double t = std::stod(m[1]);
        EXPECT_GT(t, last_t);
        // Counting up by one from 101 means no change is skipped and none is printed twice.
        EXPECT_EQ(std::stoi(m[2]), expect) << line;
        last_t = t;
        ++expect;
    }
    // A van every 0.5 s of simulated time: 20 in 10 s, the first at about 0.5 s.
    EXPECT_EQ(lines.size(), 20u) << r.out;
    // Checked again because the dump line was removed since the first check, and front() needs a
    // line to be left.
    ASSERT_FALSE(lines.empty());
    // substr(2) cuts off "t=", and stod stops at the space before "Vans". The tolerance is a
    // little over one frame of 1/60 s.
    EXPECT_NEAR(std::stod(lines.front().substr(2)), 0.5, 0.02);
    // expect has moved one past the last line: after 101 to 120 it stands at 121.
    EXPECT_EQ(store["Vans"]["int"], expect - 1) << "the last watch line is the final value";
}

// --- Scene dump ---------------------------------------------------------------------------------

void expect_vec(const json& v, float x, float y, float z, const std::string& what) {
    // On a failure this returns from the helper only, which is enough to keep the lines below from
    // indexing a value that is not a triple.
    ASSERT_TRUE(v.is_array() && v.size() == 3) << what << ": " << v;
    EXPECT_NEAR(v[0].get<double>(), x, 1e-4) << what << ": " << v;
    EXPECT_NEAR(v[1].get<double>(), y, 1e-4) << what << ": " << v;
    EXPECT_NEAR(v[2].get<double>(), z, 1e-4) << what << ": " << v;
}

TEST_F(CliTest, DumpSceneListsEveryObjectWithWorldPlacementAndActiveInHierarchy) {
    const json dump = single_json_line(run({"--data", kTown, "--scene", "1", "--store", ":memory:", "--dump-scene"}));
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["scene"], "still");
    EXPECT_EQ(dump["buildIndex"], 1);
    // No run length is given, so this is also the default of 10 s.
    EXPECT_NEAR(dump["time"].get<double>(), 10.0, 1e-4);

    const json& objects = dump["objects"];
    std::vector<std::string> paths;
    for (const auto& o : objects) {
        for (const char* key : {"path", "name", "tag", "layer", "active", "position", "rotation", "scale", "components"})
            EXPECT_TRUE(o.contains(key)) << key << " missing in " << o;
        paths.push_back(o["path"]);
    }
    // Stops the test on a mismatch, because the checks below pick objects by their place in this
    // list.
    ASSERT_EQ(paths, (std::vector<std::string>{"Hall", "Hall/Clock", "Hall/Cellar", "Hall/Cellar/Barrel", "Park"}))
        << "creation order";

    const json& hall = objects[0];
    EXPECT_EQ(hall["name"], "Hall");
    EXPECT_EQ(hall["tag"], "Landmark");
    EXPECT_EQ(hall["layer"], "Buildings");
    EXPECT_EQ(hall["components"], json::array());
    expect_vec(hall["rotation"], 0, 90, 0, "Hall rotation");

    // Under Hall (at x 10, turned 90 degrees about up, scale 2): local (0, 3, 1) lands at (12, 6, 0),
    // its own 45 degrees add to the parent's, and the scale shown is its own.
    const json& clock = objects[1];
    EXPECT_EQ(clock["name"], "Clock");
    EXPECT_EQ(clock["tag"], "Untagged");
    EXPECT_EQ(clock["layer"], "Default");
    EXPECT_EQ(clock["active"], true);
    // Scaling by 2 makes the local (0, 3, 1) into (0, 6, 2), the turn carries the 2 from z to x,
    // and Hall's x of 10 makes it 12.
    expect_vec(clock["position"], 12, 6, 0, "Clock position");
    expect_vec(clock["rotation"], 0, 135, 0, "Clock rotation");
    expect_vec(clock["scale"], 0.5f, 0.5f, 0.5f, "Clock scale");

    // Inactive objects are listed too, and "active" reports the effective state, with the parents
    // taken into account.
    EXPECT_EQ(objects[2]["active"], false) << "Cellar is inactive itself";
    EXPECT_EQ(objects[3]["active"], false) << "Barrel is active itself but under an inactive parent";
    expect_vec(objects[3]["position"], 10, -4, -2, "Barrel position");
    EXPECT_EQ(objects[4]["active"], true);
}

TEST_F(CliTest, DumpSceneShowsComponentFieldsAndSpawnedCopiesButNoTemplates) {
    // Zero frames dumps the scene as loaded, before the spawner has had any time to act.
    const json start = single_json_line(run({"--data", kTown, "--store", ":memory:", "--frames", "0", "--dump-scene"}));
    ASSERT_TRUE(start.is_object());
    EXPECT_EQ(start["scene"], "traffic");
    EXPECT_EQ(start["time"], 0.0);
    ASSERT_EQ(start["objects"].size(), 2u) << "the Van template is not in play: " << start["objects"];
    EXPECT_EQ(start["objects"][0]["components"], json::parse(R"([{"type": "SampleSpawner", "enabled": true,
        "Prefab": "Van", "interval": 0.5, "maxAlive": 4, "countKey": "Vans"}])"));

    // Vans live 1.5 s and come every 0.5 s: at 10.25 s the ones of 9, 9.5 and 10 s are out, each with its cab.
    const json later = single_json_line(run({"--data", kTown, "--store", ":memory:", "--seconds", "10.25", "--dump-scene"}));
    ASSERT_TRUE(later.is_object());
    int vans = 0, cabs = 0;
    for (const auto& o : later["objects"]) {
        // Copies share one path, so they are counted by it and cannot be told apart by name.
        if (o["path"] == "Van") {
            ++vans;
            EXPECT_EQ(o["tag"], "Van");
            EXPECT_EQ(o["components"], json::parse(R"([{"type": "SampleMover", "enabled": true,
                                                        "speed": 3.0, "lifetime": 1.5}])"));
            // Their ages are about 1.25, 0.75 and 0.25 s, so at speed 3 from z 5 they stand near
            // 8.75, 7.25 and 5.75. The upper bound is 9.5.
            const double z = o["position"][2].get<double>();
            EXPECT_GE(z, 5.0) << "starts at the depot and drives forward";
            EXPECT_LE(z, 5.0 + 3.0 * 1.5) << "for at most its lifetime";
        }
        if (o["path"] == "Van/Cab") ++cabs;
    }
    EXPECT_EQ(vans, 3) << later["objects"];
    // A cab belongs to its van: it is copied with it and goes with it, so none is left from the
    // vans whose time is up.
    EXPECT_EQ(cabs, vans);
}

TEST_F(CliTest, StoreDumpComesBeforeSceneDumpAndNothingElse) {
    // The flags are given in the opposite order to show that the output order is fixed, and --log
    // is there to show that it adds nothing to stdout.
    const ToolRun r = run({"--data", kTown, "--store", ":memory:", "--seconds", "1.25", "--dump-scene", "--dump-store", "--log"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    // In 1.25 s vans come at 0.5 and 1 s, which makes two.
    EXPECT_EQ(json::parse(lines[0]), json::parse(R"({"Vans": {"int": 2}})"));
    EXPECT_EQ(json::parse(lines[1])["scene"], "traffic");
}

// --- Run length and determinism -----------------------------------------------------------------

TEST_F(CliTest, RunLengthFollowsSecondsOrFramesAtTheFrameTime) {
    struct Case {
        std::vector<std::string> args;
        double time;
    };
    // The frame count times the frame time gives the end: 7 * 0.25 is 1.75 s. Thirty frames making
    // 0.5 s fixes the default frame at 1/60 s, and the empty case checks the default length.
    for (const Case& c : {Case{{"--seconds", "2", "--dt", "0.05"}, 2.0}, Case{{"--frames", "30"}, 0.5},
                          Case{{"--frames", "7", "--dt", "0.25"}, 1.75}, Case{{}, 10.0}}) {
        const json dump = single_json_line(run(with({"--data", kTown, "--scene", "1", "--store", ":memory:", "--dump-scene"}, c.args)));
        ASSERT_TRUE(dump.is_object());
        EXPECT_NEAR(dump["time"].get<double>(), c.time, 1e-4) << testing::PrintToString(c.args);
    }
}

TEST_F(CliTest, SameSeedGivesTheSameRunAndAnotherSeedAnother) {
    // The scene dump is included because the random offsets show in the vans' positions.
    const std::vector<std::string> args{"--data", kTown, "--store", ":memory:", "--seconds", "10", "--dump-store",
                                        "--dump-scene"};
    const ToolRun first = run(with(args, {"--seed", "7"}));
    const ToolRun second = run(with(args, {"--seed", "7"}));
    const ToolRun other = run(with(args, {"--seed", "8"}));
    ASSERT_EQ(first.status, 0) << first.err;
    // Makes sure there is output to compare, as two empty texts would be equal as well.
    EXPECT_EQ(lines_of(first.out).size(), 2u);
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out, other.out) << "the vans' random offsets should follow the seed";
}

// --- Scripted input -----------------------------------------------------------------------------

// No shipped component reacts to touches yet: a script of taps and a drag runs through.
TEST_F(CliTest, TapAndDragScriptIsAccepted) {
    const ToolRun r = run({"--data", kTown, "--store", ":memory:", "--seconds", "2", "--input", kFixtures + "/input/taps.json"});
    EXPECT_EQ(r.status, 0) << r.err;
    // No dump or watch was asked for, so the script must not cause any output of its own.
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace lt::cli_test
