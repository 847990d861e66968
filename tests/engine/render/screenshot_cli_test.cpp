// laptown-headless --screenshot and the desktop binary run as their own processes: the picture of
// the last frame at the --screen size, its failures, that runs without a picture never load GL,
// and the desktop app's flags and its refusal to run unseen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/picture.h"
#include "tests/engine/render/offscreen_fixture.h"
#include "tests/engine/store/store_test_files.h"
#include "tests/support/tool_run.h"

namespace lt::test {
namespace {

const std::string kPanel = std::string(LT_SOURCE_DIR) + "/tests/engine/render/fixtures/panel";

class ProcessTest : public ToolTest {
protected:
    ProcessTest() { use_software_gl(); }  // the children inherit it
};

TEST_F(ProcessTest, ScreenshotIsTheLastFrameAtTheScreenSize) {
    for (const char* frames : {"3", "0"}) {
        const std::string shot = scratch(std::string("shot") + frames + ".png");
        const ToolRun r = run(LT_HEADLESS_BIN, {"--data", kPanel, "--store", ":memory:", "--screen", "90x160", "--frames",
                              frames, "--screenshot", shot});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "") << "a picture prints nothing";
        std::string why;
        auto p = read_png(shot, &why);
        ASSERT_TRUE(p) << why;
        EXPECT_EQ(p->width, 90);
        EXPECT_EQ(p->height, 160);
        // The camera's blue behind a red panel half the screen wide, in its middle.
        const std::uint8_t* corner = p->pixel(2, 2);
        const std::uint8_t* middle = p->pixel(45, 80);
        EXPECT_TRUE(corner[0] < 5 && corner[2] > 250) << int(corner[0]) << " " << int(corner[2]);
        EXPECT_TRUE(middle[0] > 250 && middle[2] < 5) << int(middle[0]) << " " << int(middle[2]);
        EXPECT_TRUE(p->pixel(20, 80)[2] > 250) << "the panel is 45 pixels wide";
    }
}

TEST_F(ProcessTest, ScreenshotThatCannotBeWrittenExitsWithFive) {
    std::ofstream(scratch("plain")) << "a file, not a folder";
    const ToolRun r = run(LT_HEADLESS_BIN, {"--data", kPanel, "--store", ":memory:", "--frames", "1", "--screenshot",
                          scratch("plain/shot.png")});
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("--screenshot: cannot write"), std::string::npos) << r.err;
}

// A store that cannot be written for the whole run: the picture carries the notice over the top of
// the game, stderr says so, the dump still comes, and the status is the store's.
TEST_F(ProcessTest, StoreThatCannotBeWrittenShowsTheNoticeInThePicture) {
    const std::string store = scratch("progress.sqlite");
    ASSERT_EQ(run(LT_HEADLESS_BIN, {"--data", kPanel, "--store", store, "--frames", "1", "--set", "Money=5"}).status, 0);
    auto shoot = [&](const std::string& name, const std::string& money) {
        return run(LT_HEADLESS_BIN, {"--data", kPanel, "--store", store, "--screen", "360x640", "--frames", "5",
                                     "--set", "Money=" + money, "--dump-store", "--screenshot", scratch(name)});
    };
    const ToolRun saved = shoot("saved.png", "6");
    ASSERT_EQ(saved.status, 0) << saved.err;
    ToolRun failing;
    {
        store_test::WriteLock lock(store);
        failing = shoot("failing.png", "7");
    }
    EXPECT_EQ(failing.status, 4) << failing.err;
    EXPECT_NE(failing.err.find("progress is not being saved to " + store), std::string::npos) << failing.err;
    EXPECT_NE(failing.err.find("the last changes could not be written to " + store), std::string::npos) << failing.err;
    EXPECT_EQ(nlohmann::json::parse(failing.out)["Money"]["int"], 7) << failing.out;
    EXPECT_EQ(store_test::peek_int(store, "Money"), 6) << "the file keeps what the last run saved";

    auto a = read_png(scratch("saved.png")), b = read_png(scratch("failing.png"));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width, b->width);
    int left = a->width, right = -1, top = a->height, bottom = -1;
    for (int y = 0; y < a->height; ++y)
        for (int x = 0; x < a->width; ++x)
            if (std::memcmp(a->pixel(x, y), b->pixel(x, y), 3) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "the notice is in the picture";
    EXPECT_LT(bottom, a->height / 4) << "at the top of the screen";
    EXPECT_LE(std::abs(left + right - (a->width - 1)), 2) << "across its middle: " << left << ".." << right;
    EXPECT_GT(left, 0);
    const std::uint8_t* pill = b->pixel(left + 2, (top + bottom) / 2);
    EXPECT_LT(pill[0] + pill[1] + pill[2], 3 * 90) << "a dark pill under the line";
}

TEST_F(ProcessTest, OnlyAScreenshotLoadsGl) {
    // The dynamic loader names every library it opens; libEGL comes only with a picture.
    const std::vector<std::string> debug{"LD_DEBUG=files"};
    const ToolRun plain = run(LT_HEADLESS_BIN, {"--data", kPanel, "--store", ":memory:", "--frames", "2"}, debug);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err.find("libEGL"), std::string::npos);
    EXPECT_EQ(plain.err.find("libGL"), std::string::npos);
    const ToolRun shot = run(LT_HEADLESS_BIN, {"--data", kPanel, "--store", ":memory:", "--frames", "2", "--screenshot",
                             scratch("s.png")}, debug);
    ASSERT_EQ(shot.status, 0) << shot.err;
    EXPECT_NE(shot.err.find("libEGL"), std::string::npos);
}

TEST_F(ProcessTest, DesktopAppAnswersHelpVersionAndBadFlags) {
    const ToolRun help = run(LT_DESKTOP_BIN, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* flag : {"--scene", "--store", "--fresh", "--window", "--fullscreen", "F11", "F12"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    const ToolRun version = run(LT_DESKTOP_BIN, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("laptown ", 0), 0u) << version.out;
    const ToolRun bad = run(LT_DESKTOP_BIN, {"--window", "tall"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--window: expects WIDTHxHEIGHT"), std::string::npos) << bad.err;
    EXPECT_EQ(run(LT_DESKTOP_BIN, {"--bogus"}).status, 2);
}

TEST_F(ProcessTest, DesktopAppSaysSoWhenThereIsNoDisplay) {
    // SDL would quietly fall back to drawing offscreen; the game must not run unseen.
    const ToolRun r = run(LT_DESKTOP_BIN, {"--data", kPanel, "--store", ":memory:", "--frames", "5"},
                          {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("display"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace lt::test
