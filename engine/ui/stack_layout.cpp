// The column layout.
#include "engine/ui/stack_layout.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/world/object.h"
#include "engine/world/registry.h"

namespace lt {

// Walks the children in order with a running offset y from the top edge, hangs each row at -y,
// then fits the element's own height to the total.
void StackLayout::arrange() {
    float y = padding;
    bool first = true;
    for (Object* child : object().transform().children()) {
        if (!child->active_self()) continue;
        if (std::any_of(fixed.begin(), fixed.end(), [&](const ObjectRef& f) { return f.get() == child; })) continue;
        auto* r = child->get_component<RectTransform>();
        if (!r) continue;
        if (!first) y += spacing;
        first = false;
        // Hung from the top edge by its own top: its height is its size_delta.
        r->anchor_min.y = r->anchor_max.y = 1.0f;
        r->pivot.y = 1.0f;
        // Offsets grow downwards while y points up, hence the minus. With padding 10, spacing 5
        // and rows 40 and 20 high, the tops land at -10 and -55 and the fitted height is 85.
        r->anchored_position.y = -y;
        y += r->size_delta.y;
    }
    if (fit_height)
        if (auto* own = get_component<RectTransform>()) own->size_delta.y = y + padding;
}

void register_stack_layout(Registry& registry) {
    registry.add<StackLayout>("StackLayout")
        .field("padding", &StackLayout::padding)
        .field("spacing", &StackLayout::spacing)
        .field("fit_height", &StackLayout::fit_height)
        .field("fixed", &StackLayout::fixed);
}

}  // namespace lt
