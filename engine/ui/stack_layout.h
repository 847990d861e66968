// A column of UI elements: the children of its object stand one under the other from its top edge,
// those that are inactive take no room, and the element itself grows or shrinks to hold them. A
// panel whose rows depend on the device (a row for a feature it lacks is hidden) keeps no gap, and
// a panel of stalls shows the rows of those that stand and no empty space where the others would be.
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/world/component.h"

namespace lt {

class Registry;

class StackLayout : public Component {
public:
    float padding = 0.0f;  // canvas units above the first child and below the last
    float spacing = 0.0f;  // between two children
    // The element's height follows its children (its own anchors must coincide vertically).
    bool fit_height = true;
    // Children left where the scene put them (a close control in a corner): not rows.
    std::vector<ObjectRef> fixed;

    // Places the children now; also done every frame after every component and sequence has run,
    // so a row hidden during the frame leaves no gap in the frame drawn.
    void arrange();

    void on_start() override { arrange(); }
    void on_update() override { arrange(); }
};

void register_stack_layout(Registry& registry);

}  // namespace lt
