// The sound service.
#include "game/flow/sound_manager.h"

namespace game {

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
    if (lt::AudioSource* source = audioSource.get()) source->play_one_shot(clip, volume);
}

}  // namespace game
