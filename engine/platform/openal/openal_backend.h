// Sound through OpenAL: the default device, else a loopback device mixed on request, else silence.
//
// A machine without a sound device is normal (servers, CI, a phone whose audio is busy): then the
// game runs silently and never fails; description() says what was opened or why not, for the
// front end's log, in one line (the drivers' own messages are routed away). A loopback device plays to nobody unless render() pulls its mix.
// One-shots share a small pool of voices (the oldest is taken over when all are busy); the music
// has a looping voice of its own. Every call makes this backend's context current first, so
// several can coexist. Clips are uploaded at their first play and must not change afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace lt {

class OpenAlBackend final : public AudioBackend {
public:
    enum class Output { device, loopback, silent };

    struct Options {
        bool use_device = true;     // try the default device first
        bool use_loopback = true;   // then a loopback device (ALC_SOFT_loopback)
        int loopback_rate = 44100;  // frames per second that render() mixes
        int voices = 16;            // one-shots that can sound at once
    };

    OpenAlBackend();
    explicit OpenAlBackend(const Options& options);

    // What the description says when nothing could be opened.
    static constexpr const char* kNoDevice = "no sound device: playing silently";

    // OpenAL Soft and the ALSA library it drives print their own complaints on stderr while they
    // look for a device (a machine without one gets a screenful): this routes them nowhere, so the
    // front end's one line about the sound is all the player sees. OpenAL Soft reads its log level
    // from the environment at its first call, so this goes before any: call it on the main thread
    // before other threads start (it sets an environment variable, unless the player set it). A
    // player who wants the drivers' messages sets ALSOFT_LOGLEVEL. Done once per process; the
    // constructor calls it too. Nothing on the web.
    static void quiet_driver_messages();
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    Output output() const;
    // What was opened ("device 'OpenAL Soft'", "loopback at 44100 Hz") or why it is silent.
    const std::string& description() const;

    void play(const AudioClip& clip, float volume) override;
    void set_music(const AudioClip* clip, float volume) override;
    void set_music_volume(float volume) override;
    void set_muted(bool muted) override;
    void set_master_volume(float volume) override;
    void update() override;

    // Loopback only: mixes the next `frames` stereo frames (left, right interleaved) into `out`.
    // Otherwise fills them with silence and returns false.
    bool render(std::int16_t* out, int frames);
    int loopback_rate() const;
    // One-shot voices sounding now.
    int voices_playing() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace lt
