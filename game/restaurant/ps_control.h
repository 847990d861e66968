// A particle burst of a set duration on the particle system of its own object.
#pragma once

#include "engine/lt.h"
#include "engine/particles/particle_system.h"

namespace game {

class PSControl : public lt::Component {
public:
    float durationDW = 0.0f;

    static constexpr float kSimulationSpeed = 2.0f;
    static constexpr float kBurstSeconds = 3.0f;  // the burst of partWork stops after this

    void on_start() override;
    // Restarts the system with a new main duration and stops it again kBurstSeconds later.
    void partWork(float duration);

    static void bind(lt::Registry& registry);

private:
    lt::Sequence waitMoney2();

    lt::Ref<lt::ParticleSystem> partSys;
    lt::Ref<lt::ParticleSystem> particleDuration;  // the system whose main settings change
};

}  // namespace game
