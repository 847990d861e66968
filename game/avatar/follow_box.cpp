// The trailer.
#include "game/avatar/follow_box.h"

#include "game/base/missing_reference.h"
#include "game/paths/path_follower.h"

namespace game {

void FollowBox::on_start() { pathFollower2 = get_component<PathFollower2>(); }

// Copies the leader's speed on every update, so a change made to the trailer's own speed lasts
// only until the next one. Without a leader the trailer keeps the last speed it was given.
void FollowBox::on_update() {
    const PathFollower* leader = pathFollower.get();
    if (!leader) {
        note_missing(*this, "pathFollower");
        return;
    }
    if (PathFollower2* own = pathFollower2.get())
        own->speed = leader->speed;
    else
        note_missing(*this, "pathFollower2");
}

void FollowBox::bind(lt::Registry& registry) {
    registry.add<FollowBox>("FollowBox")
        .field("pathFollower", &FollowBox::pathFollower)
        .field("pathFollower2", &FollowBox::pathFollower2);
}

}  // namespace game
