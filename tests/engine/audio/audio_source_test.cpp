// The audio service and AudioSource: one-shots, music, mute, and what a scene author's mistakes do.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/clip_synth.h"
#include "engine/world/scene_loader.h"
#include "tests/support/test_world.h"

namespace lt::test {
namespace {

// Runs the audio service without a sound device and checks what reaches its output. AudioWorld
// installs the service in a test world and keeps a pointer to its null output, so a test makes
// sources, steps the world and reads back the plays, the music clip and the counters. One-shots,
// play() and stop() reach the output at the call, while play-on-start and volume changes are
// picked up by a step. Later tests swap in RecordingBackend, which writes what it is told to a
// Heard record, to see what a replaced output receives.
struct AudioWorld : TestWorld {
    AudioSystem* audio = nullptr;
    NullAudioBackend* out = nullptr;

    AudioWorld() {
        register_audio(world->types());
        install_audio(*world);
        audio = world->system<AudioSystem>();
        // Borrowed from the service, not owned: set_backend destroys the object behind it. The
        // cast relies on the service starting with the null output.
        out = dynamic_cast<NullAudioBackend*>(&audio->backend());
    }
    AudioSource* source(const std::string& name, const std::string& clip = "", bool loop = false,
                        bool play_on_start = false) {
        // The object is live at once, so the component exists before these fields are filled in.
        // Callers can still set the volume on the returned source, because play_on_start acts only
        // at the next step.
        Object* o = world->create_object(name);
        auto* s = o->add_component<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        s->play_on_start = play_on_start;
        return s;
    }
    // As the loader makes one: fields first, then live (so on_create sees them).
    AudioSource* loaded_source(const std::string& name, const std::string& clip, bool loop) {
        Object* o = world->build_object(*world->active_scene(), name, nullptr, false);
        // The static_cast holds because the component is built from the type entry for AudioSource
        // itself.
        auto* s = static_cast<AudioSource*>(world->build_component(*o, world->types().of<AudioSource>()));
        s->clip = clip;
        s->loop = loop;
        s->play_on_start = false;
        world->make_live(*o);
        return s;
    }
    // Matches part of a line, so a test names only the words that matter to it.
    bool logged(const std::string& part) const {
        for (const auto& line : world->log().lines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

// heard is source_volume * scale held between 0 and 1: 0.5 * 0.3 gives 0.15, 1 * 2 is cut to 1,
// and 1 * -1 is raised to 0.
struct VolumeCase {
    float source_volume;
    float scale;
    float heard;
};

class OneShotVolume : public testing::TestWithParam<VolumeCase> {};

TEST_P(OneShotVolume, IsTheScaleTimesTheSourceVolumeClampedToOne) {
    AudioWorld t;
    AudioSource* s = t.source("Sound");
    s->volume = GetParam().source_volume;
    t.step();
    s->play_one_shot("coin", GetParam().scale);
    // A play at volume 0 still reaches the output: the two cases heard at 0 expect one entry as
    // well. ASSERT stops the test here, since the next line indexes that entry.
    ASSERT_EQ(t.out->played().size(), 1u);
    EXPECT_FLOAT_EQ(t.out->played()[0].volume, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Cases, OneShotVolume,
                         testing::Values(VolumeCase{1.0f, 0.05f, 0.05f}, VolumeCase{0.5f, 0.3f, 0.15f},
                                         VolumeCase{1.0f, 2.0f, 1.0f}, VolumeCase{1.0f, -1.0f, 0.0f},
                                         VolumeCase{0.0f, 1.0f, 0.0f}));

TEST(AudioSource, OneShotsReachTheOutputInOrderOverlappingWithTheirTime) {
    AudioWorld t;
    AudioSource* s = t.source("Sound");
    t.step(3);
    s->play_one_shot("purchase", 0.05f);
    s->play_one_shot("coin", 0.5f);  // the same frame: both play
    t.step();
    // This overload takes the clip itself instead of its name, and must end up in the same list.
    s->play_one_shot(*t.audio->clips().find("order_done"), 1.0f);
    ASSERT_EQ(t.out->played().size(), 3u);
    const auto& p = t.out->played();
    EXPECT_EQ(p[0].clip, "purchase");
    EXPECT_FLOAT_EQ(p[0].volume, 0.05f);
    // kDt is widened before the multiplication, because a product rounded to float could miss the
    // few units in the last place that EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(p[0].time, 3 * static_cast<double>(TestWorld::kDt));
    EXPECT_EQ(p[1].clip, "coin");
    EXPECT_DOUBLE_EQ(p[1].time, p[0].time);
    EXPECT_EQ(p[2].clip, "order_done");
    EXPECT_GT(p[2].time, p[1].time);

    EXPECT_TRUE(s->is_playing());
    // The cast truncates and may lose a frame, so two more are added to get past the end of the
    // chime. It is the longest of the three one-shots and the last started, so the others are over
    // by then too.
    t.step(static_cast<int>(0.8f / TestWorld::kDt) + 2);
    EXPECT_FALSE(s->is_playing()) << "the 0.8 s chime is over";
}

TEST(AudioSource, PlayOnStartPlaysItsClipOnceAndAnEmptyClipNothing) {
    AudioWorld t;
    t.source("Ding", "coin", false, true)->volume = 0.4f;
    t.source("SoundManager", "", false, true);
    // Three steps, so a source that started its clip again on every frame would show up as more
    // than one play.
    t.step(3);
    ASSERT_EQ(t.out->played().size(), 1u);
    EXPECT_EQ(t.out->played()[0].clip, "coin");
    EXPECT_FLOAT_EQ(t.out->played()[0].volume, 0.4f);
    EXPECT_TRUE(t.world->log().lines().empty()) << "a source without a clip is normal, not an error";
}

TEST(AudioSource, MutingDropsOneShotsAndSilencesMusicWithoutLosingIt) {
    AudioWorld t;
    AudioSource* music = t.source("backSong", "music_loop", true, true);
    AudioSource* fx = t.source("Sound");
    t.step();
    t.audio->set_muted(true);
    // The drop happens at the call and is only counted. Nothing is queued for later, which the
    // single play after unmuting confirms.
    fx->play_one_shot("tick", 0.3f);
    t.step();
    EXPECT_TRUE(t.out->played().empty());
    EXPECT_EQ(t.out->dropped_while_muted(), 1);
    EXPECT_TRUE(t.out->muted());
    EXPECT_EQ(t.out->music(), t.audio->clips().find("music_loop")) << "the loop keeps its place while muted";
    EXPECT_TRUE(music->is_playing());

    t.audio->set_muted(false);
    fx->play_one_shot("tick", 0.3f);
    EXPECT_EQ(t.out->played().size(), 1u);
    EXPECT_EQ(t.out->music_starts(), 1) << "unmuting does not restart the music";

    // The master volume is clamped like a one-shot's: 1.5 arrives as 1, while 0.25 passes
    // unchanged.
    t.audio->set_master_volume(1.5f);
    EXPECT_FLOAT_EQ(t.out->master_volume(), 1.0f);
    t.audio->set_master_volume(0.25f);
    EXPECT_FLOAT_EQ(t.out->master_volume(), 0.25f);
}

TEST(AudioSource, LoopingSourceIsTheMusicUntilStoppedDeactivatedOrDestroyed) {
    AudioWorld t;
    AudioSource* song = t.source("backSong", "music_loop", true, true);
    song->volume = 0.6f;
    // Comparing pointers is enough below, because the library makes a clip once and hands out the
    // same one after that.
    const AudioClip* loop = t.audio->clips().find("music_loop");
    t.step();
    EXPECT_EQ(t.out->music(), loop);
    EXPECT_FLOAT_EQ(t.out->music_volume(), 0.6f);
    EXPECT_EQ(t.audio->music_owner(), song);
    EXPECT_TRUE(t.out->played().empty()) << "music is not a one-shot";

    // The volume is a plain field, so the output learns of the change from the next step and not
    // from the assignment.
    song->volume = 0.3f;
    t.step();
    EXPECT_FLOAT_EQ(t.out->music_volume(), 0.3f) << "volume changes follow within the frame";

    // Deactivating the music's object (as the end of a run does) stops it in that frame.
    song->object().set_active(false);
    t.step();
    EXPECT_EQ(t.out->music(), nullptr);
    EXPECT_FALSE(song->is_playing());
    song->object().set_active(true);
    t.step();
    EXPECT_EQ(t.out->music(), loop) << "a source that plays on start plays again when active again";
    // Counts starts, not songs: one from the first step and one from reactivation, both of the
    // same clip.
    EXPECT_EQ(t.out->music_starts(), 2);

    // No step between these calls and the checks: stop() and play() take effect at once.
    song->stop();
    EXPECT_EQ(t.out->music(), nullptr);
    song->play();
    EXPECT_EQ(t.out->music(), loop);

    // A second looping source takes over; the first no longer plays and its stop leaves the new one.
    AudioSource* other = t.source("Other", "fanfare", true, false);
    // This source does not play on start, so only this call makes it the music.
    other->play();
    EXPECT_EQ(t.out->music(), t.audio->clips().find("fanfare"));
    EXPECT_FALSE(song->is_playing());
    // song no longer owns the music, so its stop must not reach the output. Otherwise a source
    // that lost its place could silence its successor.
    song->stop();
    EXPECT_EQ(t.out->music(), t.audio->clips().find("fanfare"));

    t.world->destroy(&other->object());
    t.step();
    EXPECT_EQ(t.out->music(), nullptr);
    // The owner has to be cleared together with the music, as the source it named no longer
    // exists.
    EXPECT_EQ(t.audio->music_owner(), nullptr);
}

TEST(AudioSource, MistakesAreLoggedOnceWithTheObjectAndPlayNothing) {
    AudioWorld t;
    // Built the loader's way, because the check at creation can only report a clip name that is
    // already set by then.
    AudioSource* misspelt = t.loaded_source("Jukebox", "musik_loop", true);
    EXPECT_TRUE(t.logged("AudioSource on 'Jukebox': no clip named 'musik_loop'")) << "reported at creation";
    // Empties the log of the creation report, so the count below covers the two plays alone:
    // together they add one line, not two.
    t.world->log().clear();
    misspelt->play();
    misspelt->play();
    EXPECT_EQ(t.world->log().lines().size(), 1u);
    EXPECT_EQ(t.out->music(), nullptr);

    AudioSource* s = t.source("Sound");
    t.step();
    s->play_one_shot("", 1.0f);
    s->play_one_shot("nope", 1.0f);
    EXPECT_TRUE(t.out->played().empty());
    EXPECT_TRUE(t.logged("no clip named 'nope'"));

    s->object().set_active(false);
    // No step since the deactivation: a one-shot looks at the active state at the moment of the
    // call.
    s->play_one_shot("coin", 1.0f);
    EXPECT_TRUE(t.out->played().empty());
    EXPECT_TRUE(t.logged("AudioSource on 'Sound' is inactive or disabled"));
}

TEST(AudioSource, WithoutAnAudioServiceIsSilentAndSaysSo) {
    TestWorld silent;
    // Registers the component type but installs no service, so the source can exist and has
    // nothing to play through.
    register_audio(silent.world->types());
    Object* o = silent.world->create_object("Lonely");
    auto* lonely = o->add_component<AudioSource>();
    silent.step();
    lonely->play_one_shot("coin", 1.0f);
    lonely->stop();
    EXPECT_FALSE(lonely->is_playing());
    EXPECT_TRUE(silent.world->log().contains(
        "no audio service is installed: AudioSource on 'Lonely' is silent"));
}

// An output that really plays. What it is told goes to a record outside it, which outlives it.
struct Heard {
    int plays = 0;
    const AudioClip* music = nullptr;
    float music_volume = 0.0f;
    int music_starts = 0;
    bool muted = false;
    float master = 1.0f;
};

struct RecordingBackend final : AudioBackend {
    explicit RecordingBackend(Heard& h) : heard(h) {}
    Heard& heard;
    void play(const AudioClip&, float) override { ++heard.plays; }
    void set_music(const AudioClip* clip, float volume) override {
        heard.music = clip;
        heard.music_volume = volume;
        // The comparison adds 1 for a real clip and 0 for null, so stopping the music is not
        // counted as a start.
        heard.music_starts += clip != nullptr;
    }
    void set_music_volume(float volume) override { heard.music_volume = volume; }
    void set_muted(bool m) override { heard.muted = m; }
    void set_master_volume(float v) override { heard.master = v; }
};

TEST(AudioSystem, ANewOutputTakesOverMuteVolumeAndMusicAndGetsEveryClipMade) {
    AudioWorld t;
    t.source("backSong", "music_loop", true, true);
    AudioSource* fx = t.source("Sound");
    t.step();
    t.audio->set_muted(true);
    t.audio->set_master_volume(0.5f);
    // Shows that the null output leaves clips to be made on demand. Without this check, the full
    // count after the swap would prove nothing.
    EXPECT_LT(t.audio->clips().loaded(), kBuiltinClipNames.size());

    Heard first, second;
    t.audio->set_backend(std::make_unique<RecordingBackend>(first));
    t.out = nullptr;  // the null output is gone
    EXPECT_EQ(t.audio->clips().loaded(), kBuiltinClipNames.size()) << "no first play stalls a frame";
    EXPECT_TRUE(first.muted);
    EXPECT_FLOAT_EQ(first.master, 0.5f);
    EXPECT_EQ(first.music, t.audio->clips().find("music_loop"));
    t.audio->set_muted(false);
    fx->play_one_shot("coin", 1.0f);
    EXPECT_EQ(first.plays, 1);

    t.audio->set_backend(std::make_unique<RecordingBackend>(second));
    EXPECT_EQ(first.music, nullptr) << "the old output stopped its music before it went";
    EXPECT_EQ(second.music, t.audio->clips().find("music_loop"));
    EXPECT_FALSE(second.muted);

    t.audio->set_backend(nullptr);
    auto* null_again = dynamic_cast<NullAudioBackend*>(&t.audio->backend());
    ASSERT_NE(null_again, nullptr) << "no output means the null one";
    // The song has now moved across three changes of output without its source being played again.
    EXPECT_NE(null_again->music(), nullptr);
    EXPECT_FLOAT_EQ(null_again->master_volume(), 0.5f);
}

// The music switch: the loop goes quiet and keeps its place; effects, a new song, a volume change
// in the scene and a new output all stay quiet until it is heard again.
TEST(AudioSystem, SilencedMusicStaysQuietWhateverStartsOrChangesAndEffectsStillPlay) {
    AudioWorld t;
    AudioSource* song = t.source("backSong", "music_loop", true, true);
    song->volume = 0.25f;
    AudioSource* fx = t.source("Sound");
    t.step();
    t.audio->set_music_muted(true);
    // Silencing the music sends volume 0 and leaves the output's mute alone, which is why the coin
    // below is still heard.
    EXPECT_FLOAT_EQ(t.out->music_volume(), 0.0f);
    EXPECT_EQ(t.out->music(), t.audio->clips().find("music_loop")) << "it keeps playing, unheard";
    fx->play_one_shot("coin", 0.5f);
    EXPECT_EQ(t.out->played().size(), 1u) << "effects are not the music";

    song->volume = 0.4f;
    t.step();
    EXPECT_FLOAT_EQ(t.out->music_volume(), 0.0f) << "a volume change in the scene is not heard";
    // A scene change brings its own song.
    t.world->destroy(&song->object());
    // Lets the destroyed song leave before the next one is made, so the two never compete to be
    // the music.
    t.step();
    AudioSource* next = t.source("nextSong", "music_loop", true, true);
    next->volume = 0.3f;
    t.step();
    EXPECT_EQ(t.out->music(), t.audio->clips().find("music_loop"));
    EXPECT_FLOAT_EQ(t.out->music_volume(), 0.0f) << "the next scene's song starts silenced";
    Heard device;
    t.audio->set_backend(std::make_unique<RecordingBackend>(device));
    EXPECT_FLOAT_EQ(device.music_volume, 0.0f) << "so does the song on a new output";

    t.audio->set_music_muted(false);
    // 0.3 is the volume set on the new source while silenced; the old song's 0.25 and 0.4 must not
    // come back.
    EXPECT_FLOAT_EQ(device.music_volume, 0.3f) << "heard again at the song's own volume";
    // The one start comes from handing the song to this output. Unsilencing only changes the
    // volume.
    EXPECT_EQ(device.music_starts, 1) << "from where it was, not from its start";
}

TEST(AudioSource, LoadsFromSceneDataAndPlaysFromAButtonOperation) {
    AudioWorld t;
    // The scene text is given inline, so the asset folder does not have to exist.
    auto load = parse_scene_text(Assets("/nonexistent"), "scenes/test.json", R"({"scene": "s", "objects": [
      {"name": "backSong", "components": [{"type": "AudioSource", "clip": "music_loop", "volume": 0.2,
                                           "loop": true, "play_on_start": false}]}]})",
                                 t.world->types(), t.world->layers());
    ASSERT_TRUE(load.data) << (load.errors.empty() ? "" : load.errors.front());
    t.world->set_active_scene(instantiate_scene(*t.world, *load.data, 1));
    // Creating the scene's objects and making them live are separate steps, so the fields from the
    // data are in place before the source goes live.
    go_live(*t.world, *t.world->active_scene());
    t.step();
    EXPECT_EQ(t.out->music(), nullptr);
    Object* song = t.world->find("backSong");
    ASSERT_NE(song, nullptr);
    // The operation is looked up by its name on the object, so this also checks that "play" is
    // registered for AudioSource.
    EXPECT_TRUE(invoke(Call{ObjectRef(song), "play"}));
    EXPECT_EQ(t.out->music(), t.audio->clips().find("music_loop"));
    EXPECT_FLOAT_EQ(t.out->music_volume(), 0.2f);
}

}  // namespace
}  // namespace lt::test
