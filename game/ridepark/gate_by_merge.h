// The ride park's merge button, offered as the vehicle towns offer theirs.
#pragma once

#include "engine/lt.h"
#include "engine/ui/graphics.h"

namespace game {

// Offers the button on its own object only while a merge can be made and paid for: interactable,
// and its `label` white, when stored "Money" is at least `price` and three carts of tier 1 or of
// tier 2 are on the road; otherwise not, and the label black. The park's manager charges without looking
// and merges only with three of a tier, so a button gated by money alone would take the press and
// do nothing once the carts are merged up.
class GateByMerge : public lt::Component {
public:
    int price = 0;
    lt::Ref<lt::Text> label;

    void on_update() override;

    static void bind(lt::Registry& registry);
};

}  // namespace game
