// Reading input scripts: what a script may hold, and one message naming the file, event and key for
// anything else, with no exception and no unbounded work.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/scripted_input.h"

namespace lt {
namespace {

// One script that parse must turn down. The text is the whole file content, and message needs to
// be only a piece of the reported fault.
struct RefusedCase {
    const char* what;
    std::string text;
    std::string message;  // a part of the message
};

// GoogleTest prints a parameter through this operator; without it a failed case would show the
// bytes of the struct instead of its name.
std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.what; }

class ScriptedInputRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(ScriptedInputRefuses, WithOneMessageNamingTheFault) {
    const RefusedCase& c = GetParam();
    std::string why;
    EXPECT_FALSE(ScriptedInput::parse("input.json", c.text, &why));
    // The cut to 500 characters keeps a failure readable even if the message were to echo one of
    // the huge inputs.
    EXPECT_NE(why.find(c.message), std::string::npos) << "got: " << why.substr(0, 500);
}

// Several inputs sit just past a limit. The 65th bracket is the first beyond 64 levels, hence
// column 65. 4294967296 is 2^32, which cut to 32 bits would be 0, a valid finger. 1e39 fits a
// double but not a float. 9u << 20 is 9437184 spaces, and the two brackets make 9437186 bytes. The
// unknown key is quoted as 37 characters and three dots.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptedInputRefuses,
    testing::Values(
        RefusedCase{"a time beyond a double", R"([{"at": 1e999, "tap": [1, 1]}])",
                    "input.json:1:9: malformed JSON: the number 1e999 is out of range"},
        RefusedCase{"arrays nested too deep", std::string(100, '[') + std::string(100, ']'),
                    "input.json:1:65: arrays and objects nested deeper than 64 levels"},
        RefusedCase{"a position beyond a float", R"([{"at": 0, "tap": [1e39, 1]}])",
                    "input.json: event 0: tap: expected a screen position [x, y] in pixels, each within a million"},
        RefusedCase{"a position far off any screen", R"([{"at": 0, "down": [5, -2000000], "finger": 1}])",
                    "event 0: down: expected a screen position"},
        RefusedCase{"a finger that would wrap to finger 0", R"([{"at": 0, "tap": [1, 1], "finger": 4294967296}])",
                    "event 0: finger: expected an integer 0..9"},
        RefusedCase{"a negative finger", R"([{"at": 0, "up": [1, 1], "finger": -1}])", "event 0: finger: expected an integer 0..9"},
        RefusedCase{"a press target too long", R"([{"at": 0, "press": ")" + std::string(20000, 'x') + R"("}])",
                    "event 0: press: expected the path or name of a UI object (at most 10000 bytes)"},
        RefusedCase{"a long unknown key cut short", R"([{"at": 0, ")" + std::string(5000, 'k') + R"(": 1}])",
                    "event 0: unknown key \"" + std::string(37, 'k') + "...\""},
        RefusedCase{"a file too large", "[" + std::string(9u << 20, ' ') + "]",
                    "input.json: 9437186 bytes, more than the 8 MiB a file may hold"}));

// The accepted side of the same limits: both ends of the position range and the highest finger.
TEST(ScriptedInput, PositionsUpToAMillionAndFingersUpToNineAreTaken) {
    std::string why;
    const auto script = ScriptedInput::parse(
        "input.json", R"([{"at": 2, "down": [-1000000, 1000000], "finger": 9}, {"at": 0.5, "tap": [0.5, 1919.5]}])", &why);
    ASSERT_TRUE(script) << why;
    ASSERT_EQ(script->events().size(), 2u);
    // The script lists the event at 2 s first, so finding the tap of 0.5 s at index 0 shows that
    // parse orders events by time.
    EXPECT_EQ(script->events()[0].kind, ScriptedEvent::Kind::tap) << "sorted by time";
    EXPECT_EQ(script->events()[1].finger, 9);
    EXPECT_EQ(script->events()[1].position, vec2(-1e6f, 1e6f));
}

}  // namespace
}  // namespace lt
