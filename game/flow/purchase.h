// What every purchase does besides its own change: the charge through the scene's wallet, so the
// money label follows at once, and the purchase sound. Both are skipped in a scene without them.
#pragma once

namespace game {

void charge(int amount);
// audio6 at volume 0.05.
void play_purchase_sound();

}  // namespace game
