// The trailer.
#include "game/avatar/follow_box.h"

#include "game/avatar/missing_reference.h"
#include "game/paths/path_follower.h"

namespace game {

void FollowBox::on_start() { pathFollower2 = get_component<PathFollower2>(); }

void FollowBox::on_update() {
    const PathFollower* leader = pathFollower.get();
    if (!leader) {
        report_missing_reference(*this, "pathFollower");
        return;
    }
    if (PathFollower2* own = pathFollower2.get())
        own->speed = leader->speed;
    else
        report_missing_reference(*this, "pathFollower2");
}

}  // namespace game
