// The OpenAL output: what it opens, and that played clips and music really mix (through loopback).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/clip_synth.h"
#include "engine/platform/openal/openal_backend.h"
#include "tests/support/test_world.h"

namespace lt::test {
namespace {

// OpenAL Soft reads its driver list at its first call: ask for the null driver before any test
// runs, unless the caller chose one. The null driver is a device that discards what it mixes.
class NullDriver : public testing::Environment {
public:
    void SetUp() override { setenv("ALSOFT_DRIVERS", "null", 0); }
};
[[maybe_unused]] testing::Environment* const kNullDriver = testing::AddGlobalTestEnvironment(new NullDriver);

AudioClip tone(const char* name, float seconds, float freq = 440.0f, int rate = 22050) {
    AudioClip c;
    c.name = name;
    c.sample_rate = rate;
    c.samples.resize(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
    for (std::size_t i = 0; i < c.samples.size(); ++i)
        c.samples[i] = 0.8f * std::sin(6.2831853f * freq * static_cast<float>(i) / static_cast<float>(rate));
    return c;
}

OpenAlBackend::Options loopback_only(int voices = 16) {
    OpenAlBackend::Options o;
    o.use_device = false;
    o.voices = voices;
    return o;
}

// OpenAL Soft dithers its 16-bit output: silence reads as a sample or two of noise.
constexpr int kSilence = 2;

// The loudest sample of the next `seconds` of mix.
int mix_peak(OpenAlBackend& out, float seconds) {
    std::vector<std::int16_t> buf(static_cast<std::size_t>(seconds * static_cast<float>(out.loopback_rate())) * 2);
    EXPECT_TRUE(out.render(buf.data(), static_cast<int>(buf.size() / 2)));
    int peak = 0;
    for (std::int16_t s : buf) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// With the null driver the default device opens; with no usable device (try ALSOFT_DRIVERS=alsa
// on a machine without sound) the loopback device takes its place, and the game hears nothing.
TEST(OpenAlBackend, OpensTheDefaultDeviceElseFallsBackToLoopback) {
    OpenAlBackend out;
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    if (drivers && std::string(drivers) == "null") {
        EXPECT_EQ(out.output(), OpenAlBackend::Output::device) << out.description();
    } else {
        EXPECT_NE(out.output(), OpenAlBackend::Output::silent) << out.description();
    }
    const AudioClip clip = tone("a", 0.5f);
    out.play(clip, 0.5f);
    out.set_music(&clip, 0.2f);
    out.update();
    EXPECT_EQ(out.voices_playing(), 1);
    std::int16_t buf[64];
    EXPECT_EQ(out.render(buf, 32), out.output() == OpenAlBackend::Output::loopback)
        << "only a loopback device mixes on request";
}

TEST(OpenAlBackend, LoopbackMixesAPlayedClipAndThenSilence) {
    OpenAlBackend out(loopback_only());
    ASSERT_EQ(out.output(), OpenAlBackend::Output::loopback) << out.description();
    EXPECT_LE(mix_peak(out, 0.05f), kSilence) << "nothing plays yet";
    const auto coin = synthesize_builtin_clip("coin");
    ASSERT_TRUE(coin);
    out.play(*coin, 1.0f);
    EXPECT_EQ(out.voices_playing(), 1);
    EXPECT_GT(mix_peak(out, 0.1f), 3000);
    mix_peak(out, 0.5f);  // past the clip's end
    EXPECT_EQ(out.voices_playing(), 0);
    EXPECT_LE(mix_peak(out, 0.05f), kSilence);
}

TEST(OpenAlBackend, MusicLoopsPastItsEndAndMuteAndVolumeReachTheMix) {
    OpenAlBackend out(loopback_only());
    ASSERT_EQ(out.output(), OpenAlBackend::Output::loopback);
    const AudioClip loop = tone("loop", 0.1f);
    out.set_music(&loop, 1.0f);
    mix_peak(out, 0.35f);
    const int full = mix_peak(out, 0.1f);
    EXPECT_GT(full, 5000) << "still sounding three loops later";

    out.set_muted(true);
    mix_peak(out, 0.05f);  // the gain change may glide for a few milliseconds
    EXPECT_LE(mix_peak(out, 0.1f), kSilence);
    const AudioClip shot = tone("shot", 0.2f, 660.0f);
    out.play(shot, 1.0f);
    EXPECT_EQ(out.voices_playing(), 0) << "nothing starts while muted";
    out.set_muted(false);
    mix_peak(out, 0.05f);
    EXPECT_GT(mix_peak(out, 0.1f), 5000) << "the music comes back";

    out.set_master_volume(0.25f);
    mix_peak(out, 0.05f);
    const int quiet = mix_peak(out, 0.1f);
    EXPECT_GT(quiet, 0);
    EXPECT_LT(quiet, full / 2);
    out.set_master_volume(1.0f);
    out.set_music_volume(0.25f);
    mix_peak(out, 0.05f);
    EXPECT_LT(mix_peak(out, 0.1f), full / 2);

    out.set_music(nullptr, 0.0f);
    mix_peak(out, 0.05f);
    EXPECT_LE(mix_peak(out, 0.1f), kSilence);
}

TEST(OpenAlBackend, MoreOneShotsThanVoicesTakeOverTheOldest) {
    OpenAlBackend out(loopback_only(2));
    ASSERT_EQ(out.output(), OpenAlBackend::Output::loopback);
    const AudioClip a = tone("a", 1.0f, 440.0f), b = tone("b", 1.0f, 550.0f), c = tone("c", 1.0f, 660.0f);
    for (const AudioClip* clip : {&a, &b, &c, &a, &b}) out.play(*clip, 0.3f);
    EXPECT_EQ(out.voices_playing(), 2);
    EXPECT_GT(mix_peak(out, 0.05f), 0);
    const AudioClip empty{"empty", 22050, {}};
    out.play(empty, 1.0f);  // nothing to play: ignored
    EXPECT_EQ(out.voices_playing(), 2);
}

TEST(OpenAlBackend, SilentWhenNothingOpensAndEveryCallIsHarmless) {
    OpenAlBackend::Options none;
    none.use_device = false;
    none.use_loopback = false;
    OpenAlBackend out(none);
    EXPECT_EQ(out.output(), OpenAlBackend::Output::silent);
    EXPECT_NE(out.description().find("silent"), std::string::npos);
    const AudioClip clip = tone("a", 0.1f);
    out.play(clip, 1.0f);
    out.set_music(&clip, 1.0f);
    out.set_music_volume(0.5f);
    out.set_muted(true);
    out.set_master_volume(0.5f);
    out.update();
    EXPECT_EQ(out.voices_playing(), 0);
    std::int16_t buf[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(out.render(buf, 4));
    EXPECT_EQ(buf[7], 0);
}

TEST(OpenAlBackend, TheGamesOneShotsAndMusicReachTheMixThroughTheAudioService) {
    TestWorld t;
    register_audio(t.world->types());
    install_audio(*t.world);
    auto* audio = t.world->system<AudioSystem>();
    auto device = std::make_unique<OpenAlBackend>(loopback_only());
    OpenAlBackend* out = device.get();
    ASSERT_EQ(out->output(), OpenAlBackend::Output::loopback);
    audio->set_backend(std::move(device));

    Object* o = t.world->create_object("SoundManager");
    auto* source = o->add_component<AudioSource>();
    t.step();
    source->play_one_shot("order_done", 1.0f);
    EXPECT_GT(mix_peak(*out, 0.1f), 3000);

    Object* song = t.world->create_object("backSong");
    auto* music = song->add_component<AudioSource>();
    music->clip = "music_loop";
    music->loop = true;
    t.step();
    mix_peak(*out, 1.0f);
    EXPECT_GT(mix_peak(*out, 0.5f), 1000) << "the background loop plays";
    song->set_active(false);
    t.step();
    mix_peak(*out, 0.05f);
    EXPECT_LE(mix_peak(*out, 0.1f), kSilence) << "deactivating the music's object stops it";
}

}  // namespace
}  // namespace lt::test
