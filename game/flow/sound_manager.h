// The sound service: plays short effects once, unless sound is switched off.
#pragma once

#include "engine/audio/audio_system.h"
#include "engine/lt.h"

namespace game {

class SoundManager : public lt::Component {
public:
    static inline lt::Ref<SoundManager> instance;

    bool sound = true;
    // The eight clips, by the name of a clip in the clip library.
    std::string audio1, audio2, audio3, audio4, audio5, audio6, audio7, audio8;

    void on_create() override;
    void playSoundFX(const std::string& clip, float volume);
    void SoundOnOff() { sound = !sound; }

    static void bind(lt::Registry& registry);

private:
    lt::Ref<lt::AudioSource> audioSource;
};

}  // namespace game
