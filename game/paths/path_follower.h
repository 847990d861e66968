// Moves its object along a bezier path at a constant speed: everything that runs laps or walks a
// route (vehicles, clickers, customers, staff, riders leaving a ride) is moved this way.
#pragma once

#include "engine/lt.h"
#include "engine/path/path_creator.h"
#include "game/base/player_record.h"

namespace game {

// The shared behaviour of the two followers.
class PathFollowerBase : public lt::Component {
public:
    lt::Ref<lt::PathCreator> followedPath;
    lt::EndOfPath endOfPathInstruction = lt::EndOfPath::loop;
    float speed = 5.0f;

    void on_start() override;
    void on_update() override;
    void OnPathChanged();
    float distance_travelled() const { return distanceTravelled; }
    // Seats the follower at a distance along its path (a fleet laid out along the road at once).
    void set_distance_travelled(float distance) { distanceTravelled = distance; }

    static void bind(lt::Registry& registry);

protected:
    float distanceTravelled = 0.0f;
    lt::Ref<PlayerRecord> player;
};

class PathFollower : public PathFollowerBase {
public:
    lt::ObjectRef Trail;

    static void bind(lt::Registry& registry);
};

// The same behaviour without the trail field, for small followers that copy a leader's speed.
class PathFollower2 : public PathFollowerBase {
public:
    static void bind(lt::Registry& registry);
};

}  // namespace game
