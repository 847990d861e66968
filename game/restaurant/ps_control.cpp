// The particle burst.
#include "game/restaurant/ps_control.h"

#include "game/base/missing_reference.h"

namespace game {

// Plays the particle system on the component's own object and cuts it off after a fixed time. The
// start stores that one system in both references, so partWork changes the duration of the same
// system it restarts. Each completed partWork call leaves the later stop to waitMoney2.
void PSControl::on_start() {
    partSys = get_component<lt::ParticleSystem>();
    particleDuration = partSys;
    lt::ParticleSystem* system = partSys.get();
    if (!system) {
        note_missing(*this, "partSys");
        return;
    }
    system->simulation_speed = kSimulationSpeed;
    system->play();
}

void PSControl::partWork(float duration) {
    lt::ParticleSystem* system = partSys.get();
    lt::ParticleSystem* settings = particleDuration.get();
    if (!system || !settings) {
        note_missing(*this, "partSys");
        return;
    }
    // Stopping first means the new duration is set between two runs.
    system->stop();
    settings->duration = duration;
    system->play();
    start_sequence(waitMoney2(), "waitMoney2");
}

lt::Sequence PSControl::waitMoney2() {
    co_await lt::wait(kBurstSeconds);
    // Fetched again because the system may be gone after the wait.
    if (lt::ParticleSystem* system = partSys.get()) system->stop();
}

void PSControl::bind(lt::Registry& registry) {
    registry.add<PSControl>("PSControl")
        .field("partSys", &PSControl::partSys)
        .field("durationDW", &PSControl::durationDW)
        .field("particleDuration", &PSControl::particleDuration);
}

}  // namespace game
