// laptown-headless --record and --replay as their own processes: the corpus of shipped levels plays
// back to the recorded stores, a changed replay names the first second that parts, and files that
// are no whole replay are refused with the file and the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/tool_run.h"

namespace lt::replay_cli_test {
namespace {

using json = nlohmann::json;
using test::lines_of;
using test::read_file;
using test::ToolRun;

const std::string kReplays = std::string(LT_SOURCE_DIR) + "/tests/replays";

class HeadlessReplay : public test::ToolTest {
protected:
    // A replay of the corpus, changed, written to the scratch folder as `as`.
    std::string changed(const std::string& name, void (*edit)(json&), const std::string& as) const {
        json o = json::parse(read_file(kReplays + "/" + name));
        edit(o);
        return write_scratch(as, o.dump());
    }
};

TEST_F(HeadlessReplay, EveryLevelOfTheCorpusReachesItsRecordedStore) {
    for (const char* name : {"level1.replay", "level2.replay", "level3.replay"}) {
        const ToolRun r = run({"--replay", kReplays + "/" + name});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.err, "") << name;
        EXPECT_EQ(r.out, "") << name;
    }
}

// The ride park with its stick walks: what --record keeps is what the run played, so the playback
// prints the same watch lines and ends on the same store; the scratch store is left as it was.
TEST_F(HeadlessReplay, WhatIsRecordedPlaysBackToTheSameOutput) {
    const std::string replay = scratch("park.replay");
    const std::vector<std::string> shown = {"--watch", "Money,Luna02,currentLunaNum22", "--dump-store"};
    std::vector<std::string> record = {"--scene", "1", "--store", ":memory:", "--screen", "540x960", "--seconds", "20",
                                       "--input", kReplays + "/level1.input.json", "--record", replay};
    record.insert(record.end(), shown.begin(), shown.end());
    const ToolRun recorded = run(record);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_NE(recorded.out.find("Luna02=0"), std::string::npos) << "the walk onto the money point paid for the ride";
    std::vector<std::string> play = {"--replay", replay};
    play.insert(play.end(), shown.begin(), shown.end());
    const ToolRun played = run(play);
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.out, recorded.out);
}

TEST_F(HeadlessReplay, AChangedReplayNamesTheFirstFrameWhoseStoreDiffers) {
    struct Case {
        const char* name;
        void (*edit)(json&);
        std::string line;
    };
    const std::vector<Case> cases = {
        {"a start store with another sum of money", [](json& o) { o["store"]["Money"]["int"] = 2999; },
         "at frame 0 (second 0)"},
        // The first press buys a vehicle: its finger comes down and up before frame 59, the touch
        // ends in frame 61 and the button clicks then, after the hash of second 1 (frame 60), so the
        // hash of second 2 (frame 120) is the first to hold the purchase. Moved to frame 120, the
        // press clicks after that hash.
        {"a press moved past a second",
         [](json& o) {
             std::vector<json> events = o["events"];
             for (auto& e : events)
                 if (e[0] == 59) e[0] = 120;
             std::stable_sort(events.begin(), events.end(), [](const json& a, const json& b) { return a[0] < b[0]; });
             o["events"] = events;
         },
         "at frame 120 (second 2)"},
    };
    for (const auto& c : cases) {
        const std::string path = changed("level2.replay", c.edit, "changed.replay");
        const ToolRun r = run({"--replay", path, "--dump-store"});
        EXPECT_EQ(r.status, 6) << c.name << ": " << r.err;
        const auto lines = lines_of(r.err);
        ASSERT_EQ(lines.size(), 1u) << c.name << ": " << r.err;
        EXPECT_EQ(lines[0], "laptown-headless: --replay: " + path + ": the store differs from the recording " + c.line)
            << c.name;
        EXPECT_EQ(lines_of(r.out).size(), 1u) << "the dump asked for still comes";
    }
}

TEST_F(HeadlessReplay, AFileThatIsNoWholeReplayIsABadArgument) {
    const std::string whole = read_file(kReplays + "/level2.replay");
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::string> message;
    };
    std::filesystem::resize_file(write_scratch("huge.replay", "{"), 65u * 1024u * 1024u);  // sparse: no time to write
    const std::vector<Case> cases = {
        {"cut short", write_scratch("short.replay", whole.substr(0, whole.size() / 2)), {"short.replay: ", "cut short"}},
        {"another format", changed("level2.replay", [](json& o) { o["format"] = "laptown-save"; }, "format.replay"),
         {"format.replay: \"format\": expects \"laptown-replay\""}},
        {"a later version", changed("level2.replay", [](json& o) { o["version"] = 2; }, "version.replay"),
         {"version.replay: \"version\": is 2"}},
        {"more frames than a replay holds", changed("level2.replay", [](json& o) { o["frames"] = 1000000000; }, "frames.replay"),
         {"frames.replay: \"frames\": expects an integer from 0 to 6000000"}},
        {"huge", scratch("huge.replay"), {"huge.replay", "more than the 67108864 bytes"}},
        {"missing", scratch("none.replay"), {"none.replay"}},
    };
    for (const auto& c : cases) {
        const ToolRun r = run({"--replay", c.path});
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        ASSERT_EQ(lines_of(r.err).size(), 1u) << c.name << ": " << r.err;
        EXPECT_EQ(r.err.rfind("laptown-headless: --replay: ", 0), 0u) << c.name << ": " << r.err;
        for (const auto& part : c.message) EXPECT_NE(r.err.find(part), std::string::npos) << c.name << ": " << r.err;
    }
}

TEST_F(HeadlessReplay, FlagsBesideAReplay) {
    const std::string level2 = kReplays + "/level2.replay";
    struct Bad {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Bad> bad = {
        {{"--replay", level2, "--seed", "2"}, "--seed: a --replay plays what it recorded"},
        {{"--replay", level2, "--set", "Money=5"}, "--set: a --replay plays what it recorded"},
        {{"--replay", level2, "--input", level2}, "--input: a --replay plays what it recorded"},
        {{"--replay", level2, "--frames", "1681"}, "--frames: " + level2 + " holds 1680 frames (28.0000 s)"},
        {{"--replay", level2, "--at", "29"}, "--at: " + level2 + " holds 1680 frames"},
        {{"--at", "3"}, "--at: needs a --replay"},
        {{"--replay", level2, "--at", "3", "--frames", "2"}, "--at: give --at or --frames, not both"},
        {{"--replay", level2, "--record", scratch("no/such/folder/x.replay")}, "--record: cannot write"},
    };
    for (const auto& b : bad) {
        const ToolRun r = run(b.args);
        EXPECT_EQ(r.status, 2) << b.message << ": " << r.err;
        EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
    }
    // Any moment: --at stops at the first frame at or after it, --frames after that many; the
    // hashes up to there are still compared.
    struct Moment {
        std::vector<std::string> args;
        double time;
    };
    for (const Moment& m : std::vector<Moment>{{{"--at", "10"}, 10.0}, {{"--frames", "90"}, 1.5}, {{"--at", "0"}, 0.0}}) {
        std::vector<std::string> args = {"--replay", level2, "--dump-scene"};
        args.insert(args.end(), m.args.begin(), m.args.end());
        const ToolRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const json scene = json::parse(r.out);
        EXPECT_NEAR(scene["time"].get<double>(), m.time, 1e-4) << m.args[0] << " " << m.args[1];
    }
}

}  // namespace
}  // namespace lt::replay_cli_test
