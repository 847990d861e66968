// Where sound goes: the interface a platform's audio output implements, and the null output of
// headless runs and tests, which mixes nothing and records what it was asked to play.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace lt {

struct Time;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts the clip once at a volume in [0, 1], over whatever already plays. While muted nothing
    // is started. The clip must outlive its playing (the clip library's clips live as long as it).
    virtual void play(const AudioClip& clip, float volume) = 0;
    // Loops the clip from its start as the background music, replacing any music; null stops it.
    virtual void set_music(const AudioClip* clip, float volume) = 0;
    virtual void set_music_volume(float volume) = 0;
    // Muting silences everything at once, the music keeps its place and is heard again on unmuting.
    virtual void set_muted(bool muted) = 0;
    // A gain over every sound, in [0, 1].
    virtual void set_master_volume(float volume) = 0;
    // Once a frame: a chance to reclaim finished voices.
    virtual void update() {}
};

// Records one-shots (clip name, volume, game time), the music and the mute state.
class NullAudioBackend final : public AudioBackend {
public:
    struct Played {
        std::string clip;
        float volume = 0.0f;
        double time = 0.0;  // game time of the play, when a clock was given
    };

    explicit NullAudioBackend(const Time* clock = nullptr) : clock_(clock) {}

    void play(const AudioClip& clip, float volume) override;
    void set_music(const AudioClip* clip, float volume) override;
    void set_music_volume(float volume) override { music_volume_ = volume; }
    void set_muted(bool muted) override { muted_ = muted; }
    void set_master_volume(float volume) override { master_volume_ = volume; }

    // The one-shots started (not those asked for while muted), oldest first.
    const std::vector<Played>& played() const { return played_; }
    int dropped_while_muted() const { return dropped_while_muted_; }
    void clear() {
        played_.clear();
        dropped_while_muted_ = 0;
    }

    const AudioClip* music() const { return music_; }
    float music_volume() const { return music_volume_; }
    // How often music was (re)started from its beginning.
    int music_starts() const { return music_starts_; }
    bool muted() const { return muted_; }
    float master_volume() const { return master_volume_; }

private:
    const Time* clock_;
    std::vector<Played> played_;
    int dropped_while_muted_ = 0;
    const AudioClip* music_ = nullptr;
    float music_volume_ = 0.0f;
    int music_starts_ = 0;
    bool muted_ = false;
    float master_volume_ = 1.0f;
};

}  // namespace lt
