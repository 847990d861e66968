// A volume that swallows particles: every particle of its own system that enters the system's
// trigger volumes vanishes at the next particle step.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/lt.h"
#include "engine/particles/particle_system.h"

namespace game {

class ParticleCollector : public lt::Component, public lt::ParticleTriggerListener {
public:
    void on_start() override;
    void on_particle_trigger(lt::ParticleSystem& system) override;

    static void bind(lt::Registry& registry);

private:
    lt::Ref<lt::ParticleSystem> ps;
    std::vector<std::uint32_t> particles;  // indices of this step's entered particles
};

}  // namespace game
