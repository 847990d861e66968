// A dust puff whose particles follow a path follower's speed: short and slow behind a fast
// follower, longer-lived and fast when it crawls or stands.
#pragma once

#include "engine/lt.h"
#include "engine/particles/particle_system.h"

namespace game {

class PathFollower;

class FootStepSmoke : public lt::Component {
public:
    lt::Ref<PathFollower> pathFollower;
    float durationDW = 0.0f;

    // A follower faster than this gets the fast-puff settings.
    static constexpr float kFastSpeed = 1.0f;

    void on_start() override;
    void on_update() override;

    static void bind(lt::Registry& registry);

private:
    lt::Ref<lt::ParticleSystem> partSys;
    lt::Ref<lt::ParticleSystem> particleDuration;  // the system whose main settings change
};

}  // namespace game
