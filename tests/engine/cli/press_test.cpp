// "press" in laptown-headless's scripted input, through the real binary: a press is a finger's tap on
// the object's centre, and a target the script names wrongly stops the run.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/tool_run.h"

namespace lt::press_test {
namespace {

using json = nlohmann::json;
using test::ToolRun;

// Canvas/Bar holds Open (calls Canvas/Relay's click), Locked (not interactable) and Under (covered by
// Cover); Canvas/Hidden is inactive; Canvas/Floor is a full-screen button under all of them; there
// are two objects named Twin, and Ground is no UI object.
const std::string kMenu = std::string(LT_SOURCE_DIR) + "/tests/fixtures/ui/menu";

class HeadlessPress : public test::ToolTest {
protected:
    // Runs the menu scene for a second with the script and prints the scene at the end.
    ToolRun run_script(const std::string& script, std::vector<std::string> extra = {}) const {
        std::vector<std::string> args{"--data", kMenu, "--store", ":memory:", "--seconds", "1",
                                      "--input", write_scratch("input.json", script), "--dump-scene"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(std::move(args));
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
};

struct Tapped {
    const char* name;
    std::string script;
    std::vector<std::string> extra;
    std::map<std::string, int> expected;  // the buttons that fired, with their counts; all others 0
    std::string said = "";                // standard error: a line for each press that did nothing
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
         {"--screen", "1080x2400"}, {{"Canvas/Relay", 1}},
         "laptown-headless: --input: \"press\" Under at 0.1 s did nothing: it is covered by Canvas/Bar/Cover\n"},
        {"not interactable", R"([{"at": 0.1, "press": "Locked"}])", {}, {},
         "laptown-headless: --input: \"press\" Locked at 0.1 s did nothing: it is not interactable\n"},
        {"not interactable, its time written as the script has it", R"([{"at": 30, "press": "Locked"}])",
         {"--seconds", "31"}, {},
         "laptown-headless: --input: \"press\" Locked at 30 s did nothing: it is not interactable\n"},
        {"covered", R"([{"at": 0.1, "press": "Under"}])", {}, {},
         "laptown-headless: --input: \"press\" Under at 0.1 s did nothing: it is covered by Canvas/Bar/Cover\n"},
        // The floor beneath it must not take the tap.
        {"hidden, then a press that works", R"([{"at": 0.1, "press": "Canvas/Hidden"}, {"at": 0.5, "press": "Open"}])",
         {}, {{"Canvas/Bar/Open", 1}, {"Canvas/Relay", 1}},
         "laptown-headless: --input: \"press\" Canvas/Hidden at 0.1 s did nothing: it is hidden\n"},
    };
    for (const Tapped& c : cases) {
        const ToolRun r = run_script(c.script, c.extra);
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
        EXPECT_EQ(r.err, c.said) << c.name;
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
        const ToolRun r = run_script(R"([{"at": 0.1, "press": "Open"}, {"at": 0.5, "press": ")" + c.target + R"("}])");
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name << ": no dump of a run that did not follow its script";
        EXPECT_EQ(r.err.rfind("laptown-headless: --input: ", 0), 0u) << r.err;
        for (const auto& part : c.message_parts) EXPECT_NE(r.err.find(part), std::string::npos) << c.name << "\n" << r.err;
    }
}

}  // namespace
}  // namespace lt::press_test
