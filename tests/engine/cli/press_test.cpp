// "press" in laptown-headless's scripted input, through the real binary: a press is a finger's tap on
// the object's centre, and a target the script names wrongly stops the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lt::press_test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Canvas/Bar holds Open (calls Canvas/Relay's click), Locked (not interactable) and Under (covered by
// Cover); Canvas/Hidden is inactive; Canvas/Floor is a full-screen button under all of them; there
// are two objects named Twin, and Ground is no UI object.
const std::string kMenu = std::string(LT_SOURCE_DIR) + "/tests/fixtures/ui/menu";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class HeadlessPress : public testing::Test {
protected:
    HeadlessPress() {
        std::string pattern = (fs::path(testing::TempDir()) / "lt_press_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
        scratch_ = pattern;
    }
    ~HeadlessPress() override {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }

    // Runs the menu scene for a second with the script and prints the scene at the end.
    ToolRun run(const std::string& script, std::vector<std::string> extra = {}) const {
        const std::string input = scratch_ + "/input.json";
        std::ofstream(input) << script;
        std::vector<std::string> args{LT_HEADLESS_BIN, "--data", kMenu, "--store", ":memory:", "--seconds", "1",
                                      "--input", input, "--dump-scene"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string out_path = scratch_ + "/stdout", err_path = scratch_ + "/stderr";
        ToolRun r;
        const pid_t pid = fork();
        if (pid < 0) {
            ADD_FAILURE() << "fork failed";
            return r;
        }
        if (pid == 0) {
            const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0) _exit(126);
            dup2(out, 1);
            dup2(err, 2);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_file(out_path);
        r.err = read_file(err_path);
        return r;
    }

    // Each button's click count from the scene dump, by path.
    static std::map<std::string, int> clicks(const ToolRun& r) {
        std::map<std::string, int> out;
        json dump;
        try {
            dump = json::parse(r.out);
        } catch (const json::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << r.out << r.err;
            return out;
        }
        for (const json& o : dump["objects"])
            for (const json& c : o["components"])
                if (c["type"] == "Button") out[o["path"].get<std::string>()] = c["clicks"].get<int>();
        return out;
    }

private:
    std::string scratch_;
};

struct Tapped {
    const char* name;
    std::string script;
    std::vector<std::string> extra;
    std::map<std::string, int> expected;  // the buttons that fired, with their counts; all others 0
};

TEST_F(HeadlessPress, TapsAsAFingerWould) {
    const Tapped cases[] = {
        {"interactable, by path", R"([{"at": 0.1, "press": "Canvas/Bar/Open"}])", {},
         {{"Canvas/Bar/Open", 1}, {"Canvas/Relay", 1}}},
        {"by its unique name, twice", R"([{"at": 0.1, "press": "Open"}, {"at": 0.5, "press": "Open"}])", {},
         {{"Canvas/Bar/Open", 2}, {"Canvas/Relay", 2}}},
        {"its label", R"([{"at": 0.1, "press": "Canvas/Bar/Open/Label"}])", {},
         {{"Canvas/Bar/Open", 1}, {"Canvas/Relay", 1}}},
        {"on a smaller screen", R"([{"at": 0.1, "press": "Open"}])", {"--screen", "540x960"},
         {{"Canvas/Bar/Open", 1}, {"Canvas/Relay", 1}}},
        {"on a taller screen", R"([{"at": 0.1, "press": "Under"}, {"at": 0.2, "press": "Relay"}])",
         {"--screen", "1080x2400"}, {{"Canvas/Relay", 1}}},
        {"not interactable: swallowed", R"([{"at": 0.1, "press": "Locked"}])", {}, {}},
        {"covered: the cover takes it", R"([{"at": 0.1, "press": "Under"}])", {}, {}},
        {"hidden: the tap lands on what is there", R"([{"at": 0.1, "press": "Hidden"}])", {}, {{"Canvas/Floor", 1}}},
    };
    for (const Tapped& c : cases) {
        const ToolRun r = run(c.script, c.extra);
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        auto got = clicks(r);
        for (const char* path : {"Canvas/Floor", "Canvas/Bar/Open", "Canvas/Bar/Locked", "Canvas/Bar/Under",
                                 "Canvas/Hidden", "Canvas/Relay"}) {
            const auto want = c.expected.count(path) ? c.expected.at(path) : 0;
            EXPECT_EQ(got[path], want) << c.name << ": " << path;
        }
    }
}

struct Refused {
    const char* name;
    std::string target;
    std::vector<std::string> message_parts;
};

TEST_F(HeadlessPress, AWronglyNamedTargetStopsTheRunWithStatus2) {
    const Refused cases[] = {
        {"unknown path", "Canvas/Bar/Nope", {"\"press\" at 0.5 s", "no object at path \"Canvas/Bar/Nope\"", "menu"}},
        {"unknown name", "addCar", {"no object named \"addCar\""}},
        {"ambiguous name", "Twin", {"\"Twin\" names 2 objects", "Canvas/Twin", "Canvas/Twins/Twin"}},
        {"not UI", "Ground", {"\"Ground\"", "not a UI object"}},
    };
    for (const Refused& c : cases) {
        const ToolRun r = run(R"([{"at": 0.1, "press": "Open"}, {"at": 0.5, "press": ")" + c.target + R"("}])");
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name << ": no dump of a run that did not follow its script";
        EXPECT_EQ(r.err.rfind("laptown-headless: --input: ", 0), 0u) << r.err;
        for (const auto& part : c.message_parts) EXPECT_NE(r.err.find(part), std::string::npos) << c.name << "\n" << r.err;
    }
}

}  // namespace
}  // namespace lt::press_test
