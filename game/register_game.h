// Registers every component type of the game, subsystem by subsystem.
#pragma once

namespace lt {
class Registry;
}

namespace game {

void register_game_types(lt::Registry& registry);

}  // namespace game
