// The ride park's merge button.
#include "game/ridepark/gate_by_merge.h"

#include "engine/ui/controls.h"
#include "game/ridepark/park_support.h"

namespace game {

void GateByMerge::on_update() {
    auto* button = object().get_component<lt::Button>();
    if (!button) {
        park::note_missing(*this, "Button on its object");
        return;
    }
    const bool mergeable =
        park::count_live_with_tag(world(), "Clicker01") >= 3 || park::count_live_with_tag(world(), "Clicker02") >= 3;
    park::gate(button, label.get(), mergeable && store().get_int("Money") >= price);
}

}  // namespace game
