// The sound service.
#include "game/flow/sound_manager.h"

namespace game {

// The first component created keeps the static slot. A later one destroys its whole object and
// returns early, so neither instance nor audioSource is touched by the duplicate.
void SoundManager::on_create() {
    if (instance.get()) {
        world().destroy(&object());
        return;
    }
    instance = this;
    audioSource = get_component<lt::AudioSource>();
}

void SoundManager::playSoundFX(const std::string& clip, float volume) {
    if (!sound) return;
    // The switch is read only at the moment a clip is requested: SoundOnOff flips the flag and
    // does not itself stop an effect already started.
    if (lt::AudioSource* source = audioSource.get()) source->play_one_shot(clip, volume);
}

void SoundManager::bind(lt::Registry& registry) {
    registry.add<SoundManager>("SoundManager")
        .field("sound", &SoundManager::sound)
        .field("audio1", &SoundManager::audio1)
        .field("audio2", &SoundManager::audio2)
        .field("audio3", &SoundManager::audio3)
        .field("audio4", &SoundManager::audio4)
        .field("audio5", &SoundManager::audio5)
        .field("audio6", &SoundManager::audio6)
        .field("audio7", &SoundManager::audio7)
        .field("audio8", &SoundManager::audio8)
        .method("SoundOnOff", &SoundManager::SoundOnOff);
}

}  // namespace game
