// The money points and their small particle helpers: registration.
#pragma once

namespace lt {
class Registry;
}

namespace game {

void register_money_points(lt::Registry& registry);

}  // namespace game
