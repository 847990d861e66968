// The boot flow and the level frame, played through the real binary with scripted taps.
#include "tests/support/tool_run.h"

namespace lt::test {
namespace {

// The flow fixture is small: build index 0 is the scene a run starts in and index 1 is its one
// level. The tests below tell the two apart by the dumped "buildIndex".
const std::string kFlow = std::string(LT_SOURCE_DIR) + "/tests/fixtures/flow";

class BootFlow : public ToolTest {};

TEST_F(BootFlow, FreshStoreTapAfterTheSplashOpensTheStoredLevel) {
    // The tap comes at 6 s, once the splash lets taps through, and the run goes on to 7 s so that
    // the level is loaded before the dumps are taken.
    const std::string input = write_scratch("tap.json", R"([{"at": 6, "tap": [540, 960]}])");
    const ToolRun r = run({"--data", kFlow, "--store", scratch("p.sqlite"), "--seconds", "7", "--input", input,
                           "--log", "--dump-store", "--dump-scene"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Review launched 1 times"), std::string::npos) << r.err;
    const auto lines = lines_of(r.out);
    // Each dump flag prints one line of JSON, the store first and the scene second. The count must
    // hold before lines[0] and lines[1] are read.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    const auto store = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(store["TimesLaunched"]["int"], 1);
    EXPECT_EQ(store["Money"]["int"], 1200);
    EXPECT_EQ(store["Level"]["int"], 1);
    for (const char* key : {"NewTruck01", "NewTruck02", "NewTruck03"}) EXPECT_EQ(store[key]["int"], 1000) << key;
    const auto scene = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(scene["buildIndex"], 1);
    // The label is read from the level scene, so it shows that the stored 1200 reached the top bar
    // and not just the store.
    const auto* label = dumped_component(scene, "LevelFrame/FrameCanvas/TopBar/ScoreText", "Text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["text"], "$1200");
}

TEST_F(BootFlow, ATapDuringTheSplashDoesNothing) {
    const std::string input = write_scratch("tap.json", R"([{"at": 2, "tap": [540, 960]}])");
    // The run lasts 2 s past the tap, so a scene change caused by it would show as build index 1
    // in the dump.
    const auto scene = last_json_line(run({"--data", kFlow, "--store", ":memory:", "--seconds", "4", "--input",
                                           input, "--dump-scene"}));
    EXPECT_EQ(scene["buildIndex"], 0);
}

TEST_F(BootFlow, AFirstTapOnAButtonDoesNotStartPlayButOneOnTheMarkedBackgroundDoes) {
    // Level 1 straight away; the fixture's bottom bar has a settings button at (540, 1790).
    const std::string on_button = write_scratch("button.json", R"([{"at": 0.5, "tap": [540, 1790]}])");
    auto scene = last_json_line(run({"--data", kFlow, "--store", ":memory:", "--scene", "1", "--seconds", "1",
                                     "--input", on_button, "--dump-scene"}));
    EXPECT_EQ((*dumped_component(scene, "LevelFrame/Player", "PlayerController"))["playerstate"], "Prepare");
    // This guards the check on "Prepare" above it: a tap that missed the button would also leave
    // the player waiting, but would not open the settings.
    EXPECT_TRUE((*dumped_object(scene, "LevelFrame/FrameCanvas/allBTN"))["active"]) << "the button did act";
    EXPECT_TRUE((*dumped_object(scene, "LevelFrame/FrameCanvas/HomeUI"))["active"]);

    const std::string on_background = write_scratch("bg.json", R"([{"at": 0.5, "tap": [540, 800]}])");
    scene = last_json_line(run({"--data", kFlow, "--store", ":memory:", "--scene", "1", "--seconds", "1",
                                "--input", on_background, "--dump-scene"}));
    EXPECT_EQ((*dumped_component(scene, "LevelFrame/Player", "PlayerController"))["playerstate"], "Playing");
    EXPECT_FALSE((*dumped_object(scene, "LevelFrame/FrameCanvas/HomeUI"))["active"]);
}

TEST_F(BootFlow, ALevelNumberPastTheLastSceneOpensTheLastLevel) {
    const std::string input = write_scratch("tap.json", R"([{"at": 6, "tap": [540, 960]}])");
    // "--set" puts Level=7 in the store before play, while the fixture's last scene is index 1.
    const ToolRun r = run({"--data", kFlow, "--store", ":memory:", "--set", "Level=7", "--seconds", "7",
                           "--input", input, "--dump-store", "--dump-scene"});
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    // The limit applies to the scene that is opened, not to the record: the stored level stays 7
    // though scene 1 is loaded.
    EXPECT_EQ(nlohmann::json::parse(lines[0])["Level"]["int"], 7);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["buildIndex"], 1);
}

}  // namespace
}  // namespace lt::test
