// Stacked rows.
#include "engine/ui/stack_layout.h"

#include <algorithm>

#include "engine/data/registry.h"
#include "engine/ui/canvas.h"

namespace lt {

void VerticalStack::arrange() {
    auto* panel = get_component<RectTransform>();
    if (!panel) return;
    float y = padding_top;
    bool any = false;
    for (Object* child : transform().children()) {
        if (!child->active_self()) continue;
        if (std::any_of(fixed.begin(), fixed.end(), [&](const ObjectRef& f) { return f.get() == child; })) continue;
        auto* row = child->get_component<RectTransform>();
        if (!row) continue;
        if (any) y += spacing;
        // Top-centre anchors, the row's top at the cursor: a fixed-size row of its own height.
        row->anchor_min = {0.5f, 1.0f};
        row->anchor_max = {0.5f, 1.0f};
        row->pivot = {row->pivot.x, 1.0f};
        row->anchored_position = {row->anchored_position.x, -y};
        y += row->size_delta.y;
        any = true;
    }
    panel->size_delta.y = y + padding_bottom;
}

void register_stack_layout(Registry& registry) {
    registry.add<VerticalStack>("VerticalStack")
        .field("padding_top", &VerticalStack::padding_top)
        .field("padding_bottom", &VerticalStack::padding_bottom)
        .field("spacing", &VerticalStack::spacing)
        .field("fixed", &VerticalStack::fixed);
}

}  // namespace lt
