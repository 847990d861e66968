// The game flow subsystem: scene flow, the launch counter, the camera switcher, and (as they land)
// the wallet, the director, the sound service and the touch gate.
#pragma once

namespace lt {
class Registry;
}

namespace game {

void register_flow(lt::Registry& registry);

}  // namespace game
