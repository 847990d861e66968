// The path movement subsystem: the followers.
#pragma once

namespace lt {
class Registry;
}

namespace game {

void register_paths(lt::Registry& registry);

}  // namespace game
