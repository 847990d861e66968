// The path followers.
#include "game/paths/path_follower.h"

namespace game {

void PathFollowerBase::on_start() {
    // Only a path set by now has its edits followed; one set later is followed without them.
    if (lt::PathCreator* path = followedPath.get()) {
        // The handler outlives no guarantee about this object, so it captures a Ref and checks it
        // on each path edit instead of holding a bare this.
        lt::Ref<PathFollowerBase> self(this);
        path->subscribe(*this, [self] {
            if (PathFollowerBase* f = self.get()) f->OnPathChanged();
        });
    }
    player = world().find_first<PlayerRecord>();
}

void PathFollowerBase::on_update() {
    lt::PathCreator* path = followedPath.get();
    if (!path) return;
    // The distance is not wrapped here; endOfPathInstruction settles what lies past the end. At
    // speed 5 a frame of 0.02 s adds 0.1. At speed 0 the pose is still rewritten, so a position
    // set elsewhere lasts only until the next update.
    distanceTravelled += speed * world().time().delta;
    const lt::PathCreator::Pose pose = path->place_at_distance(distanceTravelled, endOfPathInstruction);
    transform().set_position(pose.position);
    transform().set_rotation(pose.rotation);
}

void PathFollowerBase::OnPathChanged() {
    // After an edit the old distance may name another point, so the follower resumes from the path
    // point nearest to where it stands.
    if (lt::PathCreator* path = followedPath.get()) distanceTravelled = path->closest_distance_to(transform().position());
}

void PathFollowerBase::bind(lt::Registry& registry) {
    registry.add_abstract<PathFollowerBase>("PathFollowerBase")
        .field("followedPath", &PathFollowerBase::followedPath)
        .field("endOfPathInstruction", &PathFollowerBase::endOfPathInstruction)
        .field("speed", &PathFollowerBase::speed)
        .method("OnPathChanged", &PathFollowerBase::OnPathChanged);
}

void PathFollower::bind(lt::Registry& registry) {
    registry.add<PathFollower>("PathFollower").base<PathFollowerBase>().field("Trail", &PathFollower::Trail);
}

void PathFollower2::bind(lt::Registry& registry) {
    registry.add<PathFollower2>("PathFollower2").base<PathFollowerBase>();
}

}  // namespace game
