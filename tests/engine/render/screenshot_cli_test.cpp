// laptown-headless --screenshot and the desktop binary run as their own processes: the picture of
// the last frame at the --screen size, its failures, that runs without a picture never load GL,
// and the desktop app's flags and its refusal to run unseen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/picture.h"
#include "tests/engine/render/offscreen_fixture.h"

extern char** environ;

namespace lt::test {
namespace {

namespace fs = std::filesystem;

const std::string kPanel = std::string(LT_SOURCE_DIR) + "/tests/engine/render/fixtures/panel";

struct ChildRun {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProcessTest : public testing::Test {
protected:
    ProcessTest() {
        use_software_gl();  // the children inherit it
        std::string pattern = (fs::path(testing::TempDir()) / "lt_shot_XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp " << pattern;
        dir_ = pattern;
    }
    ~ProcessTest() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs a program with the environment of this process, changed by `set` ("NAME=value", or
    // "NAME" to remove it).
    ChildRun run(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& set = {}) const {
        args.insert(args.begin(), program);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            bool replaced = false;
            for (const std::string& s : set) {
                const std::string name = s.substr(0, s.find('='));
                if (entry.rfind(name + "=", 0) == 0) replaced = true;
            }
            if (!replaced) env.push_back(entry);
        }
        for (const std::string& s : set)
            if (s.find('=') != std::string::npos) env.push_back(s);
        env.push_back("XDG_DATA_HOME=" + path("xdg"));
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const std::string out = path(".out"), err = path(".err");
        ChildRun r;
        const pid_t pid = fork();
        if (pid == 0) {
            const int i = open("/dev/null", O_RDONLY);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (i < 0 || o < 0 || e < 0) _exit(126);
            dup2(i, 0);
            dup2(o, 1);
            dup2(e, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    std::string dir_;
};

TEST_F(ProcessTest, ScreenshotIsTheLastFrameAtTheScreenSize) {
    for (const char* frames : {"3", "0"}) {
        const std::string shot = path(std::string("shot") + frames + ".png");
        const ChildRun r = run(LT_HEADLESS_BIN, {"--data", kPanel, "--store", ":memory:", "--screen", "90x160", "--frames",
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
    std::ofstream(path("plain")) << "a file, not a folder";
    const ChildRun r = run(LT_HEADLESS_BIN, {"--data", kPanel, "--store", ":memory:", "--frames", "1", "--screenshot",
                                        path("plain/shot.png")});
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("--screenshot: cannot write"), std::string::npos) << r.err;
}

TEST_F(ProcessTest, OnlyAScreenshotLoadsGl) {
    // The dynamic loader names every library it opens; libEGL comes only with a picture.
    const std::vector<std::string> debug{"LD_DEBUG=files"};
    const ChildRun plain = run(LT_HEADLESS_BIN, {"--data", kPanel, "--store", ":memory:", "--frames", "2"}, debug);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err.find("libEGL"), std::string::npos);
    EXPECT_EQ(plain.err.find("libGL"), std::string::npos);
    const ChildRun shot = run(LT_HEADLESS_BIN, {"--data", kPanel, "--store", ":memory:", "--frames", "2", "--screenshot",
                                           path("s.png")}, debug);
    ASSERT_EQ(shot.status, 0) << shot.err;
    EXPECT_NE(shot.err.find("libEGL"), std::string::npos);
}

TEST_F(ProcessTest, DesktopAppAnswersHelpVersionAndBadFlags) {
    const ChildRun help = run(LT_DESKTOP_BIN, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* flag : {"--scene", "--store", "--fresh", "--window", "--fullscreen", "F11", "F12"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    const ChildRun version = run(LT_DESKTOP_BIN, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("laptown ", 0), 0u) << version.out;
    const ChildRun bad = run(LT_DESKTOP_BIN, {"--window", "tall"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--window: expects WIDTHxHEIGHT"), std::string::npos) << bad.err;
    EXPECT_EQ(run(LT_DESKTOP_BIN, {"--bogus"}).status, 2);
}

TEST_F(ProcessTest, DesktopAppSaysSoWhenThereIsNoDisplay) {
    // SDL would quietly fall back to drawing offscreen; the game must not run unseen.
    const ChildRun r = run(LT_DESKTOP_BIN, {"--data", kPanel, "--store", ":memory:", "--frames", "5"},
                      {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find("display"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace lt::test
