// The explicit list of the game's subsystems: each registers its own types.
#include "game/register_game.h"

#include "game/sample/sample.h"

namespace game {

void register_game_types(lt::Registry& registry) { register_sample(registry); }

}  // namespace game
