// Pins the first and last anchors of a bezier path to two scene objects, so the path keeps joining
// the things it connects (a tow line, a hitch) while they move.
#pragma once

#include "engine/lt.h"
#include "engine/path/path_creator.h"

namespace game {

class PathAutoEndPoints : public lt::Component {
public:
    lt::ObjectRef origin;  // becomes the first anchor; may be absent
    lt::ObjectRef target;  // becomes the last anchor; may be absent
    bool runInPlayMode = false;
    lt::Ref<lt::PathCreator> path;

    void on_update() override;

    static void bind(lt::Registry& registry);
};

}  // namespace game
