// The synthesised built-in clips: audible, in range, as long as intended, click-free, repeatable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/clip_library.h"
#include "engine/audio/clip_synth.h"

namespace lt::test {
namespace {

// Judges the synthesised clips by measuring their samples: loudness, peak, length, the two ends
// and the join of the loop. The table of names and expected lengths feeds two parameterised
// suites, one over all clips and one over the effects alone, and another test fails when a
// built-in name has no row. The remaining tests check that synthesis repeats exactly and that the
// library makes, keeps and refuses clips as expected.
struct ClipCase {
    const char* name;
    float seconds;
};

// The music loop last.
const ClipCase kClips[] = {
    {"purchase", 0.14f}, {"coin", 0.5f},   {"tick", 0.05f}, {"order_done", 0.8f}, {"fanfare", 1.6f},
    {"merge", 0.22f},    {"whoosh", 0.6f}, {"pop", 0.08f},  {"music_loop", 8.0f},
};

class BuiltinClips : public testing::TestWithParam<ClipCase> {};

TEST_P(BuiltinClips, AreAudibleInRangeAndAsLongAsIntended) {
    ClipLibrary library;
    const AudioClip* clip = library.find(GetParam().name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, GetParam().name);
    EXPECT_EQ(clip->sample_rate, kBuiltinSampleRate);
    // One sample of tolerance, because a length in seconds rarely falls exactly on a sample.
    EXPECT_NEAR(clip->length(), GetParam().seconds, 1.0f / kBuiltinSampleRate);
    double sum = 0.0;
    float peak = 0.0f;
    for (float s : clip->samples) {
        ASSERT_TRUE(std::isfinite(s));
        ASSERT_LE(std::fabs(s), 1.0f);
        // Summed in double: over the many samples of the music loop, a float total would lose
        // small squares.
        sum += static_cast<double>(s) * s;
        peak = std::max(peak, std::fabs(s));
    }
    // The root mean square of the whole clip. A single spike could pass the peak check below, but
    // not this one.
    EXPECT_GT(std::sqrt(sum / static_cast<double>(clip->frames())), 0.05) << "too quiet to hear at game volumes";
    EXPECT_GT(peak, 0.3f);
}

// The effects, which play from silence to silence (the music loop is checked at its join).
class BuiltinEffects : public testing::TestWithParam<ClipCase> {};

TEST_P(BuiltinEffects, StartAndEndWithoutAClick) {
    ClipLibrary library;
    const auto& s = library.find(GetParam().name)->samples;
    const std::size_t n = s.size();
    ASSERT_GT(n, 2u);
    EXPECT_LT(std::fabs(s[0]), 1e-3f);
    EXPECT_LT(std::fabs(s[n - 1]), 1e-3f);
    // A clip may begin at zero and still click if its second sample jumps, so the first and last
    // steps are bounded too.
    EXPECT_LT(std::fabs(s[1] - s[0]), 0.05f);
    EXPECT_LT(std::fabs(s[n - 1] - s[n - 2]), 0.05f);
}

// Becomes part of the test's name, so names in the table must be unique and made of letters,
// digits and underscores.
std::string case_name(const testing::TestParamInfo<ClipCase>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(All, BuiltinClips, testing::ValuesIn(kClips), case_name);
// The -1 drops the last row, so the music loop has to stay at the end of the table.
INSTANTIATE_TEST_SUITE_P(All, BuiltinEffects, testing::ValuesIn(std::begin(kClips), std::end(kClips) - 1), case_name);

TEST(BuiltinClips, EveryNameHasACase) {
    for (std::string_view name : kBuiltinClipNames)
        EXPECT_TRUE(std::any_of(std::begin(kClips), std::end(kClips), [&](const ClipCase& c) { return c.name == name; }))
            << name;
}

// Going from the last sample back to the first is no rougher than the loop's own steps: the 99th
// percentile of its sample-to-sample jumps and of its changes of slope bounds the join.
TEST(BuiltinClips, MusicLoopJoinsSeamlessly) {
    ClipLibrary library;
    const auto& s = library.find("music_loop")->samples;
    const std::size_t n = s.size();
    std::vector<float> step, bend;
    // Starts at 2 because a change of slope needs the two samples before it.
    for (std::size_t i = 2; i < n; ++i) {
        step.push_back(std::fabs(s[i] - s[i - 1]));
        bend.push_back(std::fabs(s[i] - 2 * s[i - 1] + s[i - 2]));
    }
    std::sort(step.begin(), step.end());
    std::sort(bend.begin(), bend.end());
    // With 1000 sorted values this picks index 990, leaving the roughest few out of the bound.
    const float step_p99 = step[step.size() * 99 / 100];
    const float bend_p99 = bend[bend.size() * 99 / 100];
    EXPECT_LE(std::fabs(s[0] - s[n - 1]), step_p99);
    // Two slope changes span the join, one centred on the last sample and one on the first, so
    // both are checked.
    EXPECT_LE(std::fabs(s[0] - 2 * s[n - 1] + s[n - 2]), bend_p99);
    EXPECT_LE(std::fabs(s[1] - 2 * s[0] + s[n - 1]), bend_p99);
}

TEST(BuiltinClips, AreTheSameSamplesEveryTime) {
    ClipLibrary a, b;
    // One library makes all clips up front and the other one by one, so samples that depended on
    // the order of making would differ.
    b.preload();
    for (std::string_view name : kBuiltinClipNames) EXPECT_EQ(a.find(name)->samples, b.find(name)->samples) << name;
}

TEST(ClipLibrary, MakesBuiltinsOnDemandAndKeepsAddedClips) {
    ClipLibrary library;
    EXPECT_TRUE(library.contains("coin"));
    EXPECT_EQ(library.loaded(), 0u) << "asking whether a clip exists synthesises nothing";
    const AudioClip* coin = library.find("coin");
    EXPECT_EQ(library.find("coin"), coin) << "made once, the same clip after";
    EXPECT_EQ(library.find("nope"), nullptr);
    EXPECT_EQ(library.find(""), nullptr);

    const std::int16_t raw[] = {0, 16384, -32768, 32767};
    AudioClip beep = AudioClip::from_int16("beep", 8000, raw, 4);
    EXPECT_EQ(beep.samples, (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}));
    EXPECT_FLOAT_EQ(beep.length(), 4.0f / 8000.0f);
    EXPECT_TRUE(library.add(beep));
    EXPECT_EQ(library.find("beep")->samples, beep.samples);
    EXPECT_FALSE(library.add(AudioClip{"coin", 8000, {0.5f}})) << "a built-in name is taken";
    EXPECT_FALSE(library.add(AudioClip{"beep", 8000, {0.5f}})) << "clips are never replaced";
    EXPECT_FALSE(library.add(AudioClip{"", 8000, {0.5f}}));
    EXPECT_EQ(library.find("beep")->samples, beep.samples);
    EXPECT_EQ(library.find("coin"), coin);

    // Reading divides by 32768 but writing multiplies by 32767, so the round trip is not exact: -1
    // becomes -32767, and 32767/32768 becomes 32766.
    EXPECT_EQ(beep.to_int16(), (std::vector<std::int16_t>{0, 16384, -32767, 32766}));
    const AudioClip loud{"loud", 8000, {2.0f, -2.0f, std::nanf("")}};
    EXPECT_EQ(loud.to_int16(), (std::vector<std::int16_t>{32767, -32767, 0})) << "clamped; a broken sample is silent";
}

}  // namespace
}  // namespace lt::test
