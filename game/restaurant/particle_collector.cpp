// The particle swallower.
#include "game/restaurant/particle_collector.h"

#include "game/base/missing_reference.h"

namespace game {

void ParticleCollector::on_start() { ps = get_component<lt::ParticleSystem>(); }

// The lifetimes are set on the system's own particles, so there is nothing to write back.
void ParticleCollector::on_particle_trigger(lt::ParticleSystem&) {
    lt::ParticleSystem* system = ps.get();
    if (!system) {
        note_missing(*this, "ps");
        return;
    }
    system->particles_entered(particles);
    for (std::uint32_t i : particles) system->set_remaining_lifetime(i, 0.0f);
}

void ParticleCollector::bind(lt::Registry& registry) {
    registry.add<ParticleCollector>("ParticleCollector").field("ps", &ParticleCollector::ps);
}

}  // namespace game
