// StarCoinManager.
#include "game/vehicles/star_coin_manager.h"

namespace game {

// Registers the animator reference under the name "StarImgAnim" for the type registry.
void StarCoinManager::bind(lt::Registry& registry) {
    registry.add<StarCoinManager>("StarCoinManager").field("StarImgAnim", &StarCoinManager::StarImgAnim);
}

}  // namespace game
