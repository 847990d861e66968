// The touch gate.
#include "game/flow/touch_gate.h"

#include "engine/ui/event_system.h"

namespace game {

bool pointer_over_ui(lt::World& world) {
    const auto& touches = world.input().touches();
    // Without a touch the pointer position stands in, so a mouse is tested the same way.
    const lt::vec2 pointer = touches.empty() ? world.input().pointer_position() : touches.front().position;
    // One unmarked hit is enough, even when a marked element is hit too.
    for (const lt::UiHit& hit : lt::raycast_ui(world, pointer))
        if (!hit.object->get_component<IgnoreGameUI>()) return true;
    return false;
}

void IgnoreGameUI::bind(lt::Registry& registry) {
    registry.add<IgnoreGameUI>("IgnoreGameUI");
}

}  // namespace game
