// The OpenAL audio output.
#include "engine/platform/openal/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace lt {

// What the public calls share: one device and context, a pool of effect voices, one looping music
// source and the buffers uploaded so far. When nothing could be opened, context stays null and
// live() is false, which the public calls test before they touch AL. AL calls act on whichever
// context is current, so those calls go through make_current() first.
struct OpenAlBackend::State {
    Output output = Output::silent;
    std::string description;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set by open_loopback() alone; a real device leaves it at 0.
    int rate = 0;
#ifdef ALC_SOFT_loopback
    LPALCRENDERSAMPLESSOFT render_samples = nullptr;
#endif

    struct Voice {
        ALuint source = 0;
        std::uint64_t started = 0;  // play order, to find the oldest
    };
    std::vector<Voice> voices;
    ALuint music = 0;
    bool has_music_source = false;
    // Counts plays; the new value stamps the voice, so a smaller stamp means an earlier start and
    // 0 a voice not used yet.
    std::uint64_t plays = 0;

    // Uploaded clips. A clip is known by its address and checked by name and size, so a clip that
    // was freed and whose address came back for another gets a fresh buffer.
    struct Upload {
        const AudioClip* clip;
        std::string name;
        std::size_t frames;
        int rate;
        ALuint buffer;
    };
    std::vector<Upload> uploads;
    std::vector<ALuint> retired;  // stale buffers, possibly still attached: deleted at the end

    bool muted = false;
    float master = 1.0f;

    bool live() const { return context != nullptr; }
    void make_current() const {
        if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }
    // Muting sets the gain of the listener and leaves master alone, so unmuting brings the earlier
    // volume back. Music goes on running unheard.
    void apply_listener_gain() const { alListenerf(AL_GAIN, muted ? 0.0f : master); }

    bool open_device() {
        device = alcOpenDevice(nullptr);
        if (!device) return false;
        context = alcCreateContext(device, nullptr);
        if (!context || !alcMakeContextCurrent(context)) {
            // No sources or buffers exist yet, so this releases just the device and, if there is
            // one, the context.
            close();
            return false;
        }
        const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
        output = Output::device;
        description = std::string("device '") + (name ? name : "?") + "'";
        return true;
    }

    bool open_loopback(int wanted_rate) {
#ifdef ALC_SOFT_loopback
        // Asked with a null device because the extension must be known before a loopback device
        // can be opened.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        auto supported =
            reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        render_samples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !supported || !render_samples) return false;
        device = open(nullptr);
        if (!device) return false;
        // The format is tested before the context is made with it. Interleaved 16-bit stereo is
        // also what render() promises its caller.
        if (!supported(device, wanted_rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
            close();
            return false;
        }
        // Pairs of name and value, ended by a single 0.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                ALC_FREQUENCY, wanted_rate, 0};
        context = alcCreateContext(device, attrs);
        if (!context || !alcMakeContextCurrent(context)) {
            close();
            return false;
        }
        rate = wanted_rate;
        output = Output::loopback;
        description = "loopback at " + std::to_string(wanted_rate) + " Hz";
        return true;
#else
        (void)wanted_rate;
        return false;
#endif
    }

    void make_sources(int count) {
        // Clears an older error, so that the test in the loop sees only what alGenSources did.
        alGetError();
        // One more than asked, since the first source goes to music: a count of 8 asks for 9. If
        // only one can be had, music gets it and play() finds no voices.
        for (int i = 0; i < count + 1; ++i) {
            ALuint id = 0;
            alGenSources(1, &id);
            if (alGetError() != AL_NO_ERROR) break;  // fewer voices than asked: use what we got
            // Plain stereo playback at the listener: no position, no distance fade.
            alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
            if (!has_music_source) {
                music = id;
                has_music_source = true;
                alSourcei(id, AL_LOOPING, AL_TRUE);
            } else {
                voices.push_back({id, 0});
            }
        }
    }

    // Returns the buffer uploaded earlier for this clip, or uploads it now; 0 means that AL
    // refused. Entries stay until close(), so each clip is converted and copied once as long as
    // its address, name and size stay the same.
    ALuint buffer_for(const AudioClip& clip) {
        for (Upload& u : uploads) {
            if (u.clip != &clip) continue;
            if (u.name == clip.name && u.frames == clip.frames() && u.rate == clip.sample_rate) return u.buffer;
            // AL refuses to delete a buffer that is attached to a source, and a voice may still
            // hold this one.
            retired.push_back(u.buffer);
            // Fills the gap with the last entry instead of shifting the rest. The loop must end
            // right after, because pop_back() may have removed the very element u refers to.
            u = uploads.back();
            uploads.pop_back();
            break;
        }
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return 0;
        const std::vector<std::int16_t> pcm = clip.to_int16();
        // AL wants the size in bytes: 1000 mono samples are 2000 bytes.
        alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)),
                     clip.sample_rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        uploads.push_back({&clip, clip.name, clip.frames(), clip.sample_rate, buffer});
        return buffer;
    }

    static bool sounding(ALuint source) {
        // The starting value makes a source whose state cannot be read count as free.
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }

    // Sources go before buffers, because a buffer still attached to a source cannot be deleted,
    // and the context goes before its device. It also cleans up after a half-finished open, and a
    // second call finds nothing left to release.
    void close() {
        if (context) {
            make_current();
            for (const Voice& v : voices) {
                alSourceStop(v.source);
                alDeleteSources(1, &v.source);
            }
            if (has_music_source) {
                alSourceStop(music);
                alDeleteSources(1, &music);
            }
            for (const Upload& u : uploads) alDeleteBuffers(1, &u.buffer);
            for (ALuint b : retired) alDeleteBuffers(1, &b);
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
        voices.clear();
        uploads.clear();
        retired.clear();
        has_music_source = false;
        context = nullptr;
        device = nullptr;
    }
};

namespace {

#ifndef __EMSCRIPTEN__
// The ALSA library's error handler: a C function with printf-style arguments, which we drop.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
void drop_alsa_message(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

void OpenAlBackend::quiet_driver_messages() {
    static std::once_flag once;
    std::call_once(once, [] {
#ifndef __EMSCRIPTEN__
        // Without overwriting, a log level the user has set in the environment stays in force.
        setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
        // OpenAL Soft opens the ALSA library at run time; opened here first, it is the same library
        // (the same soname), and its handler stays set for OpenAL's calls. It stays loaded for good.
        if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
            using SetHandler = int (*)(AlsaErrorHandler);
            if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&drop_alsa_message);
        }
#endif
    });
}

OpenAlBackend::OpenAlBackend() : OpenAlBackend(Options{}) {}

OpenAlBackend::OpenAlBackend(const Options& options) : s_(std::make_unique<State>()) {
    quiet_driver_messages();
    State& s = *s_;
    // Loopback is tried only when the device was not wanted or did not open. A requested rate of
    // 4000 is raised to 8000.
    const bool opened = (options.use_device && s.open_device()) ||
                        (options.use_loopback && s.open_loopback(std::max(8000, options.loopback_rate)));
    if (!opened) {
        s.output = Output::silent;
        s.description = options.use_device ? kNoDevice
                        : options.use_loopback ? "silent: no loopback device could be opened"
                                               : "silent: asked for no output";
        return;
    }
    // Even a request for 0 voices makes one, besides the music source.
    s.make_sources(std::max(1, options.voices));
    s.apply_listener_gain();
}

OpenAlBackend::~OpenAlBackend() { s_->close(); }

OpenAlBackend::Output OpenAlBackend::output() const { return s_->output; }
const std::string& OpenAlBackend::description() const { return s_->description; }
int OpenAlBackend::loopback_rate() const { return s_->output == Output::loopback ? s_->rate : 0; }

void OpenAlBackend::play(const AudioClip& clip, float volume) {
    State& s = *s_;
    // A sound asked for while muted is dropped, not kept for later.
    if (!s.live() || s.muted || s.voices.empty() || clip.samples.empty() || clip.sample_rate <= 0) return;
    s.make_current();
    // Fetched before a voice is picked, so a failed upload does not cut off a sound that is
    // playing.
    const ALuint buffer = s.buffer_for(clip);
    if (!buffer) return;
    // A free voice, else the one that started longest ago.
    State::Voice* voice = nullptr;
    // With every voice sounding and stamps of 7, 5 and 9, the voice stamped 5 is cut off and
    // reused.
    for (State::Voice& v : s.voices) {
        if (!State::sounding(v.source)) {
            voice = &v;
            break;
        }
        if (!voice || v.started < voice->started) voice = &v;
    }
    // AL does not let the buffer of a playing source change, so the voice is stopped first.
    alSourceStop(voice->source);
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(voice->source, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcePlay(voice->source);
    voice->started = ++s.plays;
}

// Stops the current music, then starts the new clip from its beginning; a null or empty clip
// leaves the music off. Unlike play() it goes ahead while muted, so the music is heard once the
// sound comes back.
void OpenAlBackend::set_music(const AudioClip* clip, float volume) {
    State& s = *s_;
    if (!s.live() || !s.has_music_source) return;
    s.make_current();
    alSourceStop(s.music);
    // Detaches the old buffer, so the source holds nothing if the new clip cannot be used.
    alSourcei(s.music, AL_BUFFER, 0);
    if (!clip || clip->samples.empty() || clip->sample_rate <= 0) return;
    const ALuint buffer = s.buffer_for(*clip);
    if (!buffer) return;
    alSourcei(s.music, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(s.music, AL_LOOPING, AL_TRUE);
    alSourcef(s.music, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
    alSourcePlay(s.music);
}

void OpenAlBackend::set_music_volume(float volume) {
    State& s = *s_;
    if (!s.live() || !s.has_music_source) return;
    s.make_current();
    alSourcef(s.music, AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void OpenAlBackend::set_muted(bool muted) {
    State& s = *s_;
    s.muted = muted;
    if (!s.live()) return;
    s.make_current();
    s.apply_listener_gain();
}

void OpenAlBackend::set_master_volume(float volume) {
    State& s = *s_;
    s.master = std::clamp(volume, 0.0f, 1.0f);
    if (!s.live()) return;
    s.make_current();
    s.apply_listener_gain();
}

void OpenAlBackend::update() {
    if (!s_->live()) return;
    s_->make_current();
    alGetError();  // errors of this frame's calls were handled where they mattered
}

// Fills out with interleaved stereo, so it needs room for frames * 2 values. True means mixed
// sound from the loopback device; otherwise the buffer is filled with silence, or left alone when
// out is null or frames is not positive.
bool OpenAlBackend::render(std::int16_t* out, int frames) {
    if (!out || frames <= 0) return false;
#ifdef ALC_SOFT_loopback
    State& s = *s_;
    if (s.output == Output::loopback && s.render_samples) {
        s.make_current();
        s.render_samples(s.device, out, frames);
        return true;
    }
#endif
    // For 480 frames this clears 480 * 2 * 2 = 1920 bytes.
    std::memset(out, 0, static_cast<std::size_t>(frames) * 2 * sizeof(std::int16_t));
    return false;
}

// Counts the effect voices that are playing at this moment; the music source is not among them.
int OpenAlBackend::voices_playing() const {
    if (!s_->live()) return 0;
    s_->make_current();
    int n = 0;
    for (const State::Voice& v : s_->voices) n += State::sounding(v.source);
    return n;
}

}  // namespace lt
