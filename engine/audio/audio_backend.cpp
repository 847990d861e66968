// The null audio output.
#include "engine/audio/audio_backend.h"

#include "engine/core/time.h"

namespace lt {

// Nothing is mixed here: a one-shot becomes a record stamped with the game time, or 0 without a
// clock, and while muted it only raises a count.
void NullAudioBackend::play(const AudioClip& clip, float volume) {
    if (muted_) {
        ++dropped_while_muted_;
        return;
    }
    played_.push_back({clip.name, volume, clock_ ? clock_->now : 0.0});
}

void NullAudioBackend::set_music(const AudioClip* clip, float volume) {
    music_ = clip;
    music_volume_ = volume;
    if (clip) ++music_starts_;
}

}  // namespace lt
