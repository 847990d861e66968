// A panel that stacks its rows and fits its height to them.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace lt {

class Registry;

// Lays the active children of its object out as rows from the top down, each `spacing` below the
// one before, the first `padding_top` below the panel's top edge, and sizes the panel's height to
// the rows and `padding_bottom`: a panel shows the rows it has and no empty space where hidden ones
// would be. Rows keep their width and horizontal place; each is anchored to the panel's top centre.
// The objects of `fixed` (a close control in a corner) are left where the scene put them. Arranged
// after every component and sequence of a frame, before it is drawn.
class VerticalStack : public Component {
public:
    float padding_top = 0.0f;
    float padding_bottom = 0.0f;
    float spacing = 0.0f;
    std::vector<ObjectRef> fixed;

    void arrange();
};

void register_stack_layout(Registry& registry);

}  // namespace lt
