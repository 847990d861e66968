// The dust puff.
#include "game/avatar/foot_step_smoke.h"

#include "game/base/missing_reference.h"
#include "game/paths/path_follower.h"

namespace game {

// Switches the dust between two particle presets, chosen each frame from the path follower's
// speed. Start takes the particle system on this object and stores it in both references,
// replacing anything bound to particleDuration, and the update then writes through that reference.
void FootStepSmoke::on_start() {
    partSys = get_component<lt::ParticleSystem>();
    particleDuration = partSys;
}

void FootStepSmoke::on_update() {
    const PathFollower* follower = pathFollower.get();
    if (!follower) {
        note_missing(*this, "pathFollower");
        return;
    }
    lt::ParticleSystem* settings = particleDuration.get();
    if (!settings) {
        note_missing(*this, "particleDuration");
        return;
    }
    // The comparison is strict: a speed of exactly 1.0 gets lifetime 0.4 and start speed 3.0,
    // while 1.1 gets 0.6 and 0.25.
    const bool fast = follower->speed > kFastSpeed;
    settings->start_lifetime = fast ? 0.6f : 0.4f;
    settings->start_speed = fast ? 0.25f : 3.0f;
}

void FootStepSmoke::bind(lt::Registry& registry) {
    registry.add<FootStepSmoke>("FootStepSmoke")
        .field("partSys", &FootStepSmoke::partSys)
        .field("pathFollower", &FootStepSmoke::pathFollower)
        .field("durationDW", &FootStepSmoke::durationDW)
        .field("particleDuration", &FootStepSmoke::particleDuration);
}

}  // namespace game
