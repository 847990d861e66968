// Easing curves at a few times, against the standard formulas worked out by hand.
#include <gtest/gtest.h>

#include "engine/tween/ease.h"

namespace lt {
namespace {

// Runs each easing curve in the table through one parameterised test. A row names a curve and
// gives its expected values a quarter, half and three quarters of the way through, and the test
// evaluates the curve there to within 1e-5. It then checks both ends for exact values, and times
// beyond them for the same end values.
struct EaseCase {
    Ease ease;
    float at_quarter, at_half, at_three_quarters;
};

class Eases : public testing::TestWithParam<EaseCase> {};

TEST_P(Eases, HitTheFormulaAndPinTheEnds) {
    const EaseCase c = GetParam();
    EXPECT_NEAR(ease(c.ease, 0.25f), c.at_quarter, 1e-5f);
    EXPECT_NEAR(ease(c.ease, 0.5f), c.at_half, 1e-5f);
    EXPECT_NEAR(ease(c.ease, 0.75f), c.at_three_quarters, 1e-5f);
    // Exact, not near: the bare 1 - 2^(-10 t) reaches only about 0.99902 at t = 1, so a curve like
    // that has to pin its end.
    EXPECT_EQ(ease(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(ease(c.ease, 1.0f), 1.0f);
    EXPECT_EQ(ease(c.ease, -0.5f), 0.0f) << "times outside [0, 1] clamp";
    EXPECT_EQ(ease(c.ease, 1.5f), 1.0f);
}

// Paired in and out rows mirror each other, in(t) = 1 - out(1 - t): in_bounce at 0.25 is 1 -
// 0.97265625 = 0.02734375.
INSTANTIATE_TEST_SUITE_P(
    Table, Eases,
    testing::Values(EaseCase{Ease::linear, 0.25f, 0.5f, 0.75f},
                    EaseCase{Ease::in_quad, 0.0625f, 0.25f, 0.5625f},
                    EaseCase{Ease::out_quad, 0.4375f, 0.75f, 0.9375f},
                    EaseCase{Ease::in_out_quad, 0.125f, 0.5f, 0.875f},
                    EaseCase{Ease::in_cubic, 0.015625f, 0.125f, 0.421875f},
                    EaseCase{Ease::out_cubic, 0.578125f, 0.875f, 0.984375f},
                    EaseCase{Ease::in_out_sine, 0.1464466f, 0.5f, 0.8535534f},
                    EaseCase{Ease::out_sine, 0.3826834f, 0.7071068f, 0.9238795f},
                    // 1 - 2^(-10 t)
                    EaseCase{Ease::out_expo, 0.8232233f, 0.96875f, 0.9944757f},
                    EaseCase{Ease::in_expo, 0.0055243f, 0.03125f, 0.1767767f},
                    // 7.5625 t^2 on the first arc, then the rebounds at 0.75 and 0.9375
                    EaseCase{Ease::out_bounce, 0.47265625f, 0.765625f, 0.97265625f},
                    EaseCase{Ease::in_bounce, 0.02734375f, 0.234375f, 0.52734375f},
                    // 1 + 2.70158 (t - 1)^3 + 1.70158 (t - 1)^2: overshoots
                    EaseCase{Ease::out_back, 0.8174097f, 1.0876975f, 1.0641366f}));

TEST(Ease, DefaultIsOutQuad) { EXPECT_EQ(kDefaultEase, Ease::out_quad); }

}  // namespace
}  // namespace lt
