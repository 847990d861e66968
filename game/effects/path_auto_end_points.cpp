// Path end points pinned to objects.
#include "game/effects/path_auto_end_points.h"

#include "game/base/missing_reference.h"

namespace game {

// The anchors live in the path object's own space, so the ends are converted into that space (the
// same as this object's when the component sits on the path, as it usually does). An end that
// already stands where its object is changes nothing and tells the followers nothing.
void PathAutoEndPoints::on_update() {
    if (!runInPlayMode) return;
    lt::PathCreator* p = path.get();
    if (!p) {
        note_missing(*this, "path");
        return;
    }
    const lt::mat4 to_local = p->transform().world_to_local();
    if (lt::Object* o = origin.get()) p->set_anchor(0, lt::vec3(to_local * lt::vec4(o->transform().position(), 1.0f)));
    if (lt::Object* t = target.get())
        p->set_last_anchor(lt::vec3(to_local * lt::vec4(t->transform().position(), 1.0f)));
}

void PathAutoEndPoints::bind(lt::Registry& registry) {
    registry.add<PathAutoEndPoints>("PathAutoEndPoints")
        .field("origin", &PathAutoEndPoints::origin)
        .field("target", &PathAutoEndPoints::target)
        .field("runInPlayMode", &PathAutoEndPoints::runInPlayMode)
        .field("path", &PathAutoEndPoints::path);
}

}  // namespace game
