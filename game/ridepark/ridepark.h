// The ride park: its manager and menu, the points where riders pay and get off, and the
// collectors that make items for the clickers.
#pragma once

namespace lt {
class Registry;
}

namespace game {

void register_ridepark(lt::Registry& registry);

}  // namespace game
