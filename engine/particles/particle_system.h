// Particle effects: the ParticleSystem component (emission by rate and bursts from a cone or a
// sphere, simulated in world space), the trigger volumes it tests its particles against, and the
// frame service that steps every system with the frame time.
//
// Simulation is deterministic: each system draws from its own generator (its `seed`, or one taken
// from its slot in the world), never from the game's random numbers, so adding an effect to a
// scene changes no game roll.
//
// Stopping works as in the engines we learn from: stop() ends emission and lets the living
// particles run out their lifetimes; stop_and_clear() also removes them. A system that is
// deactivated (or disabled) is cleared and stopped; when it is active again and plays on start, it
// plays again from the beginning.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/world/component.h"
#include "engine/world/world.h"

namespace lt {

class Registry;

enum class ParticleShape {
    cone,    // from a disc of `radius` across the object's forward (+Z) axis, spreading by `angle`
    sphere,  // from inside a ball of `radius`, outwards in every direction
};

enum class TriggerVolumeShape { sphere, box };

// A volume particles are tested against, in its object's own space (so the object's rotation and
// scale turn and stretch it). An inactive or disabled volume contains nothing.
class ParticleTriggerVolume : public Component {
public:
    TriggerVolumeShape shape = TriggerVolumeShape::sphere;
    vec3 center{0.0f};
    float radius = 0.5f;  // sphere
    vec3 size{1.0f};      // box: full edge lengths

    bool contains(vec3 world_point) const;
};

struct Particle {
    vec3 position{0.0f};  // world space
    vec3 velocity{0.0f};
    float remaining_lifetime = 0.0f;  // seconds of simulation; at or below 0 it is gone at the next step
    float start_lifetime = 0.0f;
    float size = 1.0f;
    Color color;
    std::uint32_t inside = 0;   // bit v: inside trigger volume v after the last step
    std::uint32_t entered = 0;  // bit v: entered trigger volume v during the last step

    bool alive() const { return remaining_lifetime > 0.0f; }
};

class ParticleSystem : public Component {
public:
    // Main settings. Times are in simulation seconds: game seconds × simulation_speed.
    float duration = 5.0f;  // one cycle of emission
    bool looping = true;
    bool play_on_start = true;
    float start_lifetime = 5.0f;
    float start_speed = 5.0f;
    float start_size = 1.0f;
    Color start_color;
    float gravity_modifier = 0.0f;  // × 9.81 m/s² downwards
    float simulation_speed = 1.0f;
    int max_particles = 1000;
    int seed = 0;  // 0: one derived from the component's slot
    // Emission.
    float rate = 10.0f;      // particles per second through each cycle
    int burst = 0;           // particles emitted at once when a cycle reaches burst_time
    float burst_time = 0.0f;
    // Shape.
    ParticleShape shape = ParticleShape::cone;
    float angle = 25.0f;  // cone: how far the rim particles lean outwards, degrees
    float radius = 1.0f;
    // Trigger module: objects carrying a ParticleTriggerVolume, whose entries are reported; at most
    // kMaxTriggers are tested. (Object references: the data layer reads no arrays of component
    // references yet.) An entry without a volume, or destroyed, contains nothing.
    std::vector<ObjectRef> triggers;
    static constexpr int kMaxTriggers = 32;

    // Starts a cycle of emission from its beginning; nothing when it already emits.
    void play();
    // Ends emission; living particles run out their lifetimes.
    void stop();
    void stop_and_clear();
    void clear() { particles_.clear(); }
    // Emits particles now, as if by a burst (up to max_particles).
    void emit(int count);

    // Emitting, or a finished non-looping cycle whose particles still live. False from stop() on.
    bool is_playing() const { return playing_; }
    bool is_emitting() const { return emitting_; }
    // Playing or with particles left.
    bool is_alive() const { return playing_ || !particles_.empty(); }
    // Simulation seconds into the current cycle.
    float time() const { return static_cast<float>(time_); }

    // The particles for drawing and for trigger reactions; indices hold until the next step.
    const std::vector<Particle>& particles() const { return particles_; }
    std::size_t particle_count() const { return particles_.size(); }
    // Indices of particles inside trigger volume `volume` (an index into `triggers`) after the last
    // step, or of those that entered it in that step; volume -1 means any volume.
    std::vector<std::uint32_t> particles_inside(int volume = -1) const;
    std::vector<std::uint32_t> particles_entered(int volume = -1) const;
    // The same into a working list the caller keeps (cleared first).
    void particles_entered(std::vector<std::uint32_t>& out, int volume = -1) const;
    // The particle's remaining lifetime; 0 or less removes it at the next step. Other indices are
    // ignored.
    void set_remaining_lifetime(std::size_t index, float seconds);
    bool any_entered() const { return entered_count_ > 0; }

    // One step of `dt` game seconds: ages and moves the particles, removes the dead ones, emits,
    // and tests the trigger volumes. The frame service calls it for every active system.
    void step(float dt);

    void on_create() override;
    void on_start() override;

private:
    friend class ParticleSimulator;
    void emit_one(const vec3& origin, const quat& rotation);
    void emit_until(double until, const vec3& origin, const quat& rotation);
    void test_triggers();
    Random& rng();

    std::vector<Particle> particles_;
    Random rng_;
    bool seeded_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    bool was_active_ = false;  // for the frame service: active at its last look
    double time_ = 0.0;        // into the current cycle
    long long rate_emitted_ = 0;  // particles emitted by rate in the current cycle
    bool burst_done_ = false;     // the current cycle's burst
    int entered_count_ = 0;
};

// Something on the same object as a particle system that wants to hear of particles entering
// its trigger volumes (a component that also derives from this). Called after the system's step,
// in component order, only when some particle entered.
class ParticleTriggerListener {
public:
    virtual ~ParticleTriggerListener() = default;
    virtual void on_particle_trigger(ParticleSystem& system) = 0;
};

// Steps every live particle system after the frame's sequences and tweens, in creation order.
class ParticleSimulator final : public System {
public:
    Service service() const override { return Service::particles; }
    void after_sequences(World& world, float dt) override;
    void add(ParticleSystem& system) { systems_.emplace_back(&system); }

private:
    static void notify(ParticleSystem& system);
    std::vector<Ref<ParticleSystem>> systems_;
};

void register_particles(Registry& registry);
void install_particles(World& world);

}  // namespace lt
