// A road or rail drawn along a PathCreator's path: a strip of a width and colour following the curve.
//
// Scene data ("PathRibbon"):
//   path       the object holding the PathCreator (default: this object's own PathCreator)
//   width      float, default 1
//   thickness  float, default 0.05: a slab this thick under the path, so roads read as solid
//   lateral    float, default 0: the strip's centre this far to the right of the path (two rails are
//              two ribbons at -0.4 and 0.4)
//   lift       float, default 0.01: raised this much above the path, so it lies on the ground
//              without flickering into it
//   color      colour, default a road grey
// A road: {"type": "PathRibbon", "path": "Roads/Road1", "width": 2.4, "color": [0.36, 0.38, 0.42, 1]}
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/path/path_creator.h"
#include "engine/world/component.h"

namespace lt {

class PathRibbon : public Component {
public:
    Ref<PathCreator> path;
    float width = 1.0f;
    float thickness = 0.05f;
    float lateral = 0.0f;
    float lift = 0.01f;
    Color color{0.36f, 0.38f, 0.42f, 1.0f};

    void on_start() override;
    void on_destroy() override;

    // The path it follows: the referenced one, else one on this object.
    PathCreator* source() const;
    // Counts edits of the followed path, so a drawing of it knows when to rebuild.
    std::uint32_t revision() const { return revision_; }

private:
    Ref<PathCreator> subscribed_;
    PathCreator::Subscription subscription_ = 0;
    std::uint32_t revision_ = 0;
};

}  // namespace lt
