// The player avatar subsystem: the avatar, its sticks and trails, control points and the finish.
#pragma once

namespace lt {
class Registry;
}

namespace game {

void register_avatar(lt::Registry& registry);

}  // namespace game
