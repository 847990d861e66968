// Charges and the purchase sound.
#include "game/flow/purchase.h"

#include "game/flow/game_settings.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"

namespace game {

void charge(int amount) {
    if (ScoreManager* wallet = ScoreManager::intance.get()) wallet->decreaseMoney(amount);
}

// The pulse needs a world, which is taken from the sound manager, so a scene without one gets
// neither sound nor vibration.
void play_purchase_sound() {
    if (SoundManager* sound = SoundManager::instance.get()) {
        sound->playSoundFX(sound->audio6, 0.05f);
        vibrate_for_purchase(sound->world());
    }
}

}  // namespace game
