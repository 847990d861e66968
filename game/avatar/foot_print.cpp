// The shrinking footprint.
#include "game/avatar/foot_print.h"

#include <algorithm>

namespace game {

void FootPrint::on_start() {
    mark = world().time().time();
    OrigSize = transform().local_scale();
}

void FootPrint::on_update() {
    const float t = world().time().time() - mark;
    if (t == 0.0f) return;
    // A lifetime of zero or less would divide by zero: such a print goes on its first frame.
    if (!(Lifetime > 0.0f)) {
        world().destroy(&object());
        return;
    }
    // Flat at the end, never turned inside out in the frame it is removed.
    const float height = std::max(0.0f, (Lifetime - t) / Lifetime);
    transform().set_local_scale({OrigSize.x, OrigSize.y * height, OrigSize.z});
    if (t > Lifetime) world().destroy(&object());
}

void FootPrint::bind(lt::Registry& registry) {
    registry.add<FootPrint>("FootPrint")
        .field("Lifetime", &FootPrint::Lifetime)
        .field("mark", &FootPrint::mark)
        .field("OrigSize", &FootPrint::OrigSize);
}

}  // namespace game
