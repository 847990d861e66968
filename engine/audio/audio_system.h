// The audio service: the clip library, the output (a null one until a platform gives a device),
// one-shot effects, one looping background music (which can be silenced alone), mute and master
// volume; and the AudioSource component through which scenes and game code play clips by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/clip_library.h"
#include "engine/world/component.h"
#include "engine/world/world.h"

namespace lt {

class AudioSource;
class Registry;
struct Time;

class AudioSystem final : public System {
public:
    Service service() const override { return Service::audio; }
    // The clock stamps what the null output records.
    explicit AudioSystem(const Time& clock);

    ClipLibrary& clips() { return clips_; }
    AudioBackend& backend() { return *backend_; }
    // Replaces the output; mute, master volume and the music carry over (the music from its start).
    // Null puts a null output back. An output that really plays gets every built-in clip made now.
    void set_backend(std::unique_ptr<AudioBackend> backend);

    // Plays a clip once at a volume (clamped to [0, 1]), overlapping whatever plays.
    void play_one_shot(const AudioClip& clip, float volume);
    // The same by clip name; false when the library has no such clip.
    bool play_one_shot(std::string_view clip_name, float volume);

    void set_muted(bool muted);
    bool muted() const { return muted_; }
    // Silences the background music alone (the player's music switch): it keeps playing at volume 0,
    // so it goes on from where it is when it is heard again. One-shots are not touched.
    void set_music_muted(bool muted);
    bool music_muted() const { return music_muted_; }
    void set_master_volume(float volume);
    float master_volume() const { return master_volume_; }

    // The background music: one loop at a time, owned by the source that started it. It stops when
    // its source is stopped, destroyed, disabled or deactivated (seen once a frame, before drawing).
    void start_music(AudioSource& owner, const AudioClip& clip, float volume);
    void stop_music(const AudioSource& owner);
    AudioSource* music_owner() const;
    const AudioClip* music() const { return music_owner() ? music_ : nullptr; }

    void draw(World& world) override;

private:
    void end_music();
    float heard_music_volume() const { return music_muted_ ? 0.0f : music_volume_; }

    const Time& clock_;
    ClipLibrary clips_;  // before the backend: clips outlive the output that plays them
    std::unique_ptr<AudioBackend> backend_;
    bool muted_ = false;
    bool music_muted_ = false;
    float master_volume_ = 1.0f;
    Ref<AudioSource> music_owner_;
    const AudioClip* music_ = nullptr;
    float music_volume_ = 0.0f;
};

// Plays clips of the world's clip library, named in scene data ("coin", "music_loop", ...).
// A source with `loop` plays its clip as the background music; otherwise play() is a one-shot.
// Like the engines we learn from, a source on an inactive object (or disabled) plays nothing, and
// a looping source that plays on start plays again when it is active again.
class AudioSource : public Component {
public:
    std::string clip;           // a clip name; empty: only one-shots of other clips
    float volume = 1.0f;        // [0, 1]; scales one-shots too
    bool loop = false;
    bool play_on_start = true;  // plays `clip` when the object starts (nothing when clip is empty)

    void play();
    void stop();
    // The game's one-shot: the clip at volume_scale × volume, overlapping whatever plays.
    void play_one_shot(std::string_view clip_name, float volume_scale = 1.0f);
    void play_one_shot(const AudioClip& clip, float volume_scale = 1.0f);
    // Its music plays, or its last one-shot has not reached its end.
    bool is_playing() const;

    void on_create() override;
    void on_start() override;
    void on_update() override;
    void on_destroy() override;

private:
    friend class AudioSystem;
    AudioSystem* service() const;
    bool can_play(std::string_view what) const;
    const AudioClip* find_clip(AudioSystem& audio, std::string_view name) const;

    bool suspended_ = false;  // its music was stopped by deactivation
    double one_shot_end_ = 0.0;
};

void register_audio(Registry& registry);
void install_audio(World& world);

}  // namespace lt
