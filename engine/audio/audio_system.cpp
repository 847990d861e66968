// The audio service and audio sources.
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/world/registry.h"

namespace lt {
namespace {

// Passes requests from sources to the current backend and keeps the settings that must survive a
// change of backend. An AudioSource checks that it is active, finds the service and the clip, and
// then takes over the single background music or fires a one-shot. The service remembers which
// source owns the music, and draw checks that owner once a frame. When draw ends the music of an
// inactive source it marks the source as suspended, and the source's own on_update uses that mark
// to start again.
float clamp_volume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

AudioSystem::AudioSystem(const Time& clock) : clock_(clock), backend_(std::make_unique<NullAudioBackend>(&clock)) {}

void AudioSystem::set_backend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<NullAudioBackend>(&clock_);
    if (!dynamic_cast<NullAudioBackend*>(backend.get())) clips_.preload();
    // The old output holds a bare clip pointer for its music, so it is told to let go before it is
    // replaced.
    backend_->set_music(nullptr, 0.0f);
    backend_ = std::move(backend);
    backend_->set_muted(muted_);
    backend_->set_master_volume(master_volume_);
    // Asks music() rather than music_, which may still point at a clip after its owner is gone;
    // such music is not started again.
    if (music()) backend_->set_music(music_, heard_music_volume());
}

void AudioSystem::play_one_shot(const AudioClip& clip, float volume) { backend_->play(clip, clamp_volume(volume)); }

bool AudioSystem::play_one_shot(std::string_view clip_name, float volume) {
    const AudioClip* clip = clips_.find(clip_name);
    if (!clip) return false;
    play_one_shot(*clip, volume);
    return true;
}

void AudioSystem::set_muted(bool muted) {
    muted_ = muted;
    backend_->set_muted(muted);
}

void AudioSystem::set_music_muted(bool muted) {
    if (muted == music_muted_) return;
    music_muted_ = muted;
    // Only the volume changes, so the loop keeps its place: music at 0.6 goes to 0 and later back
    // to 0.6.
    if (music()) backend_->set_music_volume(heard_music_volume());
}

void AudioSystem::set_master_volume(float volume) {
    master_volume_ = clamp_volume(volume);
    backend_->set_master_volume(master_volume_);
}

void AudioSystem::start_music(AudioSource& owner, const AudioClip& clip, float volume) {
    // A previous owner is replaced without being marked as suspended, so it does not take the
    // music back by itself.
    music_owner_ = &owner;
    music_ = &clip;
    music_volume_ = clamp_volume(volume);
    backend_->set_music(music_, heard_music_volume());
}

void AudioSystem::stop_music(const AudioSource& owner) {
    // A source whose music was already replaced by another's changes nothing here.
    if (music_owner_.get() == &owner) end_music();
}

AudioSource* AudioSystem::music_owner() const { return music_owner_.get(); }

void AudioSystem::end_music() {
    music_owner_ = nullptr;
    music_ = nullptr;
    backend_->set_music(nullptr, 0.0f);
}

void AudioSystem::draw(World&) {
    // A handle that is not null but yields no object means the owner was destroyed while its music
    // played.
    if (!music_owner_.is_null()) {
        AudioSource* owner = music_owner_.get();
        if (!owner) {
            end_music();
        } else if (!owner->is_active_and_enabled()) {
            // Set here and not in stop(), which is how on_update tells a deactivation from a
            // deliberate stop.
            owner->suspended_ = true;
            end_music();
        } else if (const float v = clamp_volume(owner->volume); v != music_volume_) {
            // The comparison uses the clamped value, so a source volume of 1.5 counts as 1 and NaN
            // as 0, and neither reaches the backend again every frame.
            music_volume_ = v;
            backend_->set_music_volume(heard_music_volume());
        }
    }
    backend_->update();
}

// --- AudioSource ------------------------------------------------------------------------------

AudioSystem* AudioSource::service() const {
    AudioSystem* audio = world().system<AudioSystem>();
    if (!audio) log().warn_once("audio.none", "no audio service is installed: AudioSource on '" + object().path() + "' is silent");
    return audio;
}

bool AudioSource::can_play(std::string_view what) const {
    if (is_active_and_enabled()) return true;
    log().warn_once("audio.inactive:" + object().path(),
                    "AudioSource on '" + object().path() + "' is inactive or disabled: " + std::string(what) + " plays nothing");
    return false;
}

const AudioClip* AudioSource::find_clip(AudioSystem& audio, std::string_view name) const {
    const AudioClip* c = name.empty() ? nullptr : audio.clips().find(name);
    if (!c) {
        const std::string n(name);
        log().warn_once("audio.clip:" + object().path() + ":" + n,
                        "AudioSource on '" + object().path() + "': no clip named '" + n + "'");
    }
    return c;
}

void AudioSource::play() {
    if (!can_play(clip)) return;
    AudioSystem* audio = service();
    if (!audio) return;
    const AudioClip* c = find_clip(*audio, clip);
    if (!c) return;
    // An explicit play settles a pending resume; otherwise on_update would start the music a
    // second time.
    suspended_ = false;
    if (loop) {
        audio->start_music(*this, *c, volume);
    } else {
        audio->play_one_shot(*c, volume);
        // Keeps the latest end: a 0.5 s clip played at 10.0 ends at 10.5, and a 0.08 s clip played
        // at 10.1 does not pull that back to 10.18.
        one_shot_end_ = std::max(one_shot_end_, world().time().now + c->length());
    }
}

void AudioSource::stop() {
    suspended_ = false;
    // A one-shot is fire-and-forget, as in the engines we learn from: stop ends the music only.
    if (AudioSystem* audio = world().system<AudioSystem>()) audio->stop_music(*this);
}

void AudioSource::play_one_shot(std::string_view clip_name, float volume_scale) {
    if (!can_play(clip_name)) return;
    AudioSystem* audio = service();
    if (!audio) return;
    if (const AudioClip* c = find_clip(*audio, clip_name)) play_one_shot(*c, volume_scale);
}

void AudioSource::play_one_shot(const AudioClip& c, float volume_scale) {
    if (!can_play(c.name)) return;
    AudioSystem* audio = service();
    if (!audio) return;
    // Clamping comes after the product, so a scale of 2 on a source at 0.4 plays at 0.8.
    audio->play_one_shot(c, volume_scale * volume);
    one_shot_end_ = std::max(one_shot_end_, world().time().now + c.length());
}

bool AudioSource::is_playing() const {
    if (AudioSystem* audio = world().system<AudioSystem>(); audio && audio->music_owner() == this) return true;
    return world().time().now < one_shot_end_;
}

void AudioSource::on_create() {
    // A misspelt clip name is a scene author's error: say so at load, not at the first play.
    if (clip.empty()) return;
    // The check by contains avoids synthesising a built-in clip at load; find_clip is called just
    // for its warning.
    if (AudioSystem* audio = world().system<AudioSystem>(); audio && !audio->clips().contains(clip))
        find_clip(*audio, clip);
}

void AudioSource::on_start() {
    if (play_on_start && !clip.empty()) play();
}

void AudioSource::on_update() {
    if (!suspended_) return;
    suspended_ = false;
    // With play_on_start off, suspended music stays stopped until play() is called.
    if (play_on_start) play();
}

void AudioSource::on_destroy() { stop(); }

void register_audio(Registry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("play_on_start", &AudioSource::play_on_start)
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop);
}

void install_audio(World& world) { world.add_system(std::make_unique<AudioSystem>(world.time())); }

}  // namespace lt
