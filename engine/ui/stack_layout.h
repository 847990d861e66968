// A column of UI elements: the children of its object stand one under the other from its top edge,
// those that are inactive take no room, and the element itself grows or shrinks to hold them. A
// panel whose rows depend on the device (a row for a feature it lacks is hidden) keeps no gap.
#pragma once

#include "engine/core/component.h"

namespace lt {

class Registry;

class StackLayout : public Component {
public:
    float padding = 0.0f;  // canvas units above the first child and below the last
    float spacing = 0.0f;  // between two children
    // The element's height follows its children (its own anchors must coincide vertically).
    bool fit_height = true;

    // Places the children now; also done every frame, before drawing.
    void arrange();

    void on_start() override { arrange(); }
    void on_update() override { arrange(); }
};

void register_stack_layout(Registry& registry);

}  // namespace lt
