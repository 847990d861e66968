// The ride park's merge button.
#include "game/ridepark/gate_by_merge.h"

#include "engine/ui/controls.h"
#include "game/base/manager_support.h"
#include "game/base/missing_reference.h"
#include "game/base/store_keys.h"

namespace game {

// Polls the live cart counts and the stored money on each update and hands the verdict to gate, so
// merging, buying or spending need not notify the button.
void GateByMerge::on_update() {
    auto* button = object().get_component<lt::Button>();
    if (!button) {
        note_missing(*this, "Button on its object");
        return;
    }
    // One tier alone must reach three: two carts of each, four in all, keep it closed.
    const bool mergeable =
        count_live_with_tag(world(), "Clicker01") >= 3 || count_live_with_tag(world(), "Clicker02") >= 3;
    gate(button, label.get(), mergeable && keys::Money.get(store()) >= price);
}

void GateByMerge::bind(lt::Registry& registry) {
    registry.add<GateByMerge>("GateByMerge")
        .field("price", &GateByMerge::price)
        .field("label", &GateByMerge::label);
}

}  // namespace game
