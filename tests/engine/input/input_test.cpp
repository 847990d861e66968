// Touches as the frames see them: what the platform reports between two frames becomes one phase
// per finger per frame, and no touch is lost however fast it comes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace lt {
namespace {

// "id:phase" for every touch of the frame, in list order.
std::string frame_of(Input& input) {
    input.begin_frame();
    std::string out;
    for (const Touch& t : input.touches()) {
        static const char* kPhase[] = {"began", "moved", "stationary", "ended", "cancelled"};
        if (!out.empty()) out += " ";
        out += std::to_string(t.finger) + ":" + kPhase[static_cast<int>(t.phase)];
    }
    return out;
}

struct Sequence {
    const char* name;
    // Platform events before each frame; the frames' touches expected.
    std::vector<std::function<void(Input&)>> before;
    std::vector<std::string> frames;
};

class Touches : public testing::TestWithParam<Sequence> {};

TEST_P(Touches, EveryTouchBeginsAndEndsInAFrameOfItsOwn) {
    Input input;
    const Sequence& s = GetParam();
    for (std::size_t f = 0; f < s.frames.size(); ++f) {
        if (f < s.before.size() && s.before[f]) s.before[f](input);
        EXPECT_EQ(frame_of(input), s.frames[f]) << s.name << ", frame " << f + 1;
    }
}

const auto down = [](int id) { return [id](Input& i) { i.finger_down(id, {10.0f, 10.0f}); }; };
const auto up = [](int id) { return [id](Input& i) { i.finger_up(id, {10.0f, 10.0f}); }; };

INSTANTIATE_TEST_SUITE_P(
    Input, Touches,
    testing::Values(
        Sequence{"a tap held over a frame", {down(0), {}, up(0)}, {"0:began", "0:stationary", "0:ended", ""}},
        Sequence{"down and up between two frames", {[](Input& i) { i.finger_down(0, {1, 1}); i.finger_up(0, {1, 1}); }},
                 {"0:began", "0:ended", ""}},
        Sequence{"a repeated down is the same touch", {[](Input& i) { i.finger_down(0, {1, 1}); i.finger_down(0, {2, 2}); }},
                 {"0:began", "0:stationary"}},
        // The mouse is always finger 0: a second click before the frame saw the first one end.
        Sequence{"lifted and down again before the frame saw the end", {down(0), [](Input& i) {
                     i.finger_up(0, {1, 1});
                     i.finger_down(0, {5, 5});
                 }},
                 {"0:began", "0:ended", "0:began", "0:stationary"}},
        Sequence{"two quick taps between two frames",
                 {[](Input& i) {
                     i.finger_down(0, {1, 1});
                     i.finger_up(0, {1, 1});
                     i.finger_down(0, {5, 5});
                     i.finger_up(0, {5, 5});
                 }},
                 {"0:began", "0:ended", "0:began", "0:ended", ""}},
        Sequence{"another finger is not held back", {[](Input& i) {
                     i.finger_down(0, {1, 1});
                     i.finger_up(0, {1, 1});
                     i.finger_down(0, {5, 5});
                     i.finger_down(1, {7, 7});
                 }},
                 {"0:began 1:began", "0:ended 1:stationary", "1:stationary 0:began"}}),
    [](const testing::TestParamInfo<Sequence>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
}  // namespace lt
