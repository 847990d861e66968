// The game's base: the store key table, money arithmetic, the helpers every manager uses, the
// missing-reference note, and the small interfaces through which a subsystem reaches one above it
// (the player state record, the ride park).
#pragma once

namespace lt {
class Registry;
}

namespace game {

void register_base(lt::Registry& registry);

}  // namespace game
