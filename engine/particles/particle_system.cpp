// Particle systems, their trigger volumes and the frame service that steps them.
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/world/registry.h"

namespace lt {
namespace {

// Simulates particles and reports which of them enter trigger volumes. Once a frame
// ParticleSimulator walks its systems, applies changes of activation, steps the active ones and
// notifies listeners on the same object when a particle entered. A step ages and moves the living
// particles, emits for the time that passed and then tests the volumes, so a new particle is
// tested in the very step that made it. Dead particles are squeezed out of the list, so indices
// hold only until the next step.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kGravity = 9.81f;
constexpr double kMinCycle = 0.01;   // a shorter duration would loop without end
constexpr int kMaxCyclesPerStep = 64;  // a huge step on a short cycle skips the surplus cycles
// Rate emission counts whole particles from the cycle's time; the slack absorbs float steps that
// sum to a hair under a whole particle (sixty steps of 1/60 s at 10 per second make exactly 10).
constexpr double kRateSlack = 1e-4;

// A volume reduced to what the test needs, so its matrix is fetched once per step and not once per
// particle. Left at its defaults it contains nothing.
struct VolumeTest {
    bool valid = false;
    TriggerVolumeShape shape = TriggerVolumeShape::sphere;
    mat4 to_local{1.0f};
    vec3 center{0.0f};
    float radius_sq = 0.0f;
    vec3 half{0.0f};

    bool contains(vec3 world_point) const {
        if (!valid) return false;
        const vec3 local = vec3(to_local * vec4(world_point, 1.0f)) - center;
        // The border counts as inside: with radius 0.5, a point exactly 0.5 from the centre is
        // contained. The same holds for the box's faces.
        if (shape == TriggerVolumeShape::sphere) return glm::dot(local, local) <= radius_sq;
        return std::fabs(local.x) <= half.x && std::fabs(local.y) <= half.y && std::fabs(local.z) <= half.z;
    }
};

VolumeTest volume_test(const ParticleTriggerVolume* v) {
    VolumeTest t;
    if (!v || !v->is_active_and_enabled()) return t;
    t.valid = true;
    t.shape = v->shape;
    t.to_local = v->transform().world_to_local();
    t.center = v->center;
    t.radius_sq = v->radius * v->radius;
    // Taking the absolute value lets a negative edge length act as its positive one.
    t.half = glm::abs(v->size) * 0.5f;
    return t;
}

}  // namespace

bool ParticleTriggerVolume::contains(vec3 world_point) const { return volume_test(this).contains(world_point); }

// --- ParticleSystem ----------------------------------------------------------------------------

Random& ParticleSystem::rng() {
    // Seeding waits for the first draw, so a seed set after that has no effect. Playing again does
    // not reseed; it carries on with the same sequence.
    if (!seeded_) {
        // The step through 32 bits keeps a negative seed from being sign-extended: -1 becomes
        // 4294967295. For seed 0, the 1 added to the index keeps slot 0 from giving a product of
        // 0.
        const std::uint64_t s = seed != 0 ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed))
                                          : 0x9e3779b97f4a7c15ULL * (static_cast<std::uint64_t>(index()) + 1);
        rng_.reseed(s);
        seeded_ = true;
    }
    return rng_;
}

void ParticleSystem::play() {
    // Only emission blocks a restart. A finished non-looping system whose particles still live
    // starts a new cycle and keeps the old particles.
    if (emitting_) return;
    playing_ = emitting_ = true;
    time_ = 0.0;
    rate_emitted_ = 0;
    burst_done_ = false;
}

void ParticleSystem::stop() { playing_ = emitting_ = false; }

void ParticleSystem::stop_and_clear() {
    stop();
    clear();
}

void ParticleSystem::emit(int count) {
    const vec3 origin = transform().position();
    const quat rotation = transform().rotation();
    for (int i = 0; i < count; ++i) emit_one(origin, rotation);
}

void ParticleSystem::emit_one(const vec3& origin, const quat& rotation) {
    // The negated test also turns away a NaN lifetime. At the cap the particle is dropped before
    // any random number is drawn.
    if (static_cast<int>(particles_.size()) >= max_particles || !(start_lifetime > 0.0f)) return;
    Random& r = rng();
    vec3 from{0.0f}, dir{0.0f, 0.0f, 1.0f};
    if (shape == ParticleShape::cone) {
        const float spread = glm::radians(std::clamp(angle, 0.0f, 90.0f));
        const float phi = 2.0f * kPi * r.value();
        float lean;
        if (radius > 0.0f) {
            // Uniform over the disc; the rim leans out by the full angle, the centre goes straight.
            const float k = std::sqrt(r.value());
            from = vec3(radius * k * std::cos(phi), radius * k * std::sin(phi), 0.0f);
            // A draw of 0.25 gives k = 0.5: half the radius, which encloses a quarter of the
            // disc's area, and with an angle of 25 a lean of 12.5 degrees.
            lean = spread * k;
        } else {
            // From a point: uniform over the cap of directions within the angle.
            lean = std::acos(1.0f - r.value() * (1.0f - std::cos(spread)));
        }
        dir = vec3(std::sin(lean) * std::cos(phi), std::sin(lean) * std::sin(phi), std::cos(lean));
    } else {
        // An even height plus an even turn is uniform over the sphere, because bands of equal
        // height have equal area.
        const float z = 2.0f * r.value() - 1.0f;
        const float phi = 2.0f * kPi * r.value();
        const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = vec3(s * std::cos(phi), s * std::sin(phi), z);
        // The cube root spreads particles evenly through the volume: a draw of 0.125 lands at half
        // the radius, which encloses an eighth of the ball.
        from = dir * (std::max(radius, 0.0f) * std::cbrt(r.value()));
    }
    Particle p;
    p.position = origin + rotation * from;
    p.velocity = rotation * dir * start_speed;
    p.remaining_lifetime = p.start_lifetime = start_lifetime;
    p.size = start_size;
    p.color = start_color;
    particles_.push_back(p);
}

// Here until is a time within the current cycle, not a duration; the counters remember what
// earlier steps already emitted.
void ParticleSystem::emit_until(double until, const vec3& origin, const quat& rotation) {
    if (burst > 0 && !burst_done_ && until >= static_cast<double>(burst_time)) {
        burst_done_ = true;
        for (int i = 0; i < burst; ++i) emit_one(origin, rotation);
    }
    if (rate > 0.0f) {
        // At rate 10, a time of 0.25 gives a target of 2; when the time reaches 0.3 the target is
        // 3 and one more is emitted.
        const auto target = static_cast<long long>(std::floor(static_cast<double>(rate) * until + kRateSlack));
        for (long long i = rate_emitted_; i < target; ++i) emit_one(origin, rotation);
        // The maximum keeps the count from falling when rate is lowered mid-cycle. Particles
        // refused at the cap count as emitted and are not made up later.
        rate_emitted_ = std::max(rate_emitted_, target);
    }
}

void ParticleSystem::step(float dt) {
    entered_count_ = 0;
    const float d = dt * simulation_speed;
    // Paused, reversed or NaN time moves nothing, but the entry marks are cleared so old entries
    // are not reported again.
    if (!(d > 0.0f)) {
        for (Particle& p : particles_) p.entered = 0;
        return;
    }
    // Age and move; the dead (and those whose lifetime was set to 0) go now.
    const vec3 g(0.0f, -kGravity * gravity_modifier * d, 0.0f);
    // Survivors are copied down over the dead in place; kept never passes the particle being read,
    // so order is preserved.
    std::size_t kept = 0;
    for (Particle& p : particles_) {
        p.remaining_lifetime -= d;
        if (!(p.remaining_lifetime > 0.0f)) continue;
        // Velocity changes first and the new one moves the particle: falling from rest with
        // modifier 1 and d = 0.1, it reaches -0.981 and drops 0.0981.
        p.velocity += g;
        p.position += p.velocity * d;
        p.entered = 0;
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    if (emitting_) {
        const vec3 origin = transform().position();
        const quat rotation = transform().rotation();
        const double cycle = std::max(static_cast<double>(duration), kMinCycle);
        double t = time_ + static_cast<double>(d);
        int cycles = 0;
        // Each cycle that ends within the step emits its remainder before the counters reset. With
        // a duration of 5, time 4.9 and d = 0.2, t is 5.1: emission runs up to 5, then up to 0.1
        // of the next cycle.
        while (emitting_ && t >= cycle) {
            emit_until(cycle, origin, rotation);
            if (!looping) {
                emitting_ = false;
                t = cycle;
                break;
            }
            t -= cycle;
            if (++cycles >= kMaxCyclesPerStep) t = std::fmod(t, cycle);
            rate_emitted_ = 0;
            burst_done_ = false;
        }
        if (emitting_) emit_until(t, origin, rotation);
        time_ = t;
    }
    // A finished non-looping cycle plays on until its last particle is gone.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
    test_triggers();
}

void ParticleSystem::test_triggers() {
    const std::size_t n = std::min<std::size_t>(triggers.size(), kMaxTriggers);
    if (n == 0) {
        // Forgetting inside as well means that particles already within a volume count as entering
        // it if triggers are set again.
        for (Particle& p : particles_) p.inside = p.entered = 0;
        return;
    }
    VolumeTest tests[kMaxTriggers];
    for (std::size_t v = 0; v < n; ++v) {
        const Object* o = triggers[v].get();
        tests[v] = volume_test(o ? o->get_component<ParticleTriggerVolume>() : nullptr);
    }
    for (Particle& p : particles_) {
        std::uint32_t inside = 0;
        for (std::size_t v = 0; v < n; ++v)
            if (tests[v].contains(p.position)) inside |= 1u << v;
        // Entered means inside now but not after the previous step: from 01 to 11 gives 10. A new
        // particle starts with no bits, so being born inside a volume counts as entering it.
        p.entered = inside & ~p.inside;
        p.inside = inside;
        if (p.entered) ++entered_count_;
    }
}

namespace {

void select(const std::vector<Particle>& particles, std::uint32_t Particle::*mask, int volume,
            std::vector<std::uint32_t>& out) {
    out.clear();
    // Also keeps the shift below in range, since shifting a 32-bit value by 32 or more is
    // undefined.
    if (volume >= ParticleSystem::kMaxTriggers || volume < -1) return;
    const std::uint32_t bits = volume < 0 ? ~0u : 1u << volume;
    for (std::size_t i = 0; i < particles.size(); ++i)
        if (particles[i].*mask & bits) out.push_back(static_cast<std::uint32_t>(i));
}

}  // namespace

std::vector<std::uint32_t> ParticleSystem::particles_inside(int volume) const {
    std::vector<std::uint32_t> out;
    select(particles_, &Particle::inside, volume, out);
    return out;
}

std::vector<std::uint32_t> ParticleSystem::particles_entered(int volume) const {
    std::vector<std::uint32_t> out;
    select(particles_, &Particle::entered, volume, out);
    return out;
}

void ParticleSystem::particles_entered(std::vector<std::uint32_t>& out, int volume) const {
    select(particles_, &Particle::entered, volume, out);
}

void ParticleSystem::set_remaining_lifetime(std::size_t index, float seconds) {
    // The particle stays in the list until the next step, so indices a listener holds remain good.
    // An infinite lifetime is accepted and never runs out.
    if (index < particles_.size()) particles_[index].remaining_lifetime = std::isnan(seconds) ? 0.0f : seconds;
}

void ParticleSystem::on_create() {
    // Joining happens once, here, so the service must be installed before the component is
    // created.
    if (auto* sim = world().system<ParticleSimulator>())
        sim->add(*this);
    else
        log().warn_once("particles.none",
                        "no particle service is installed: ParticleSystem on '" + object().path() + "' never moves");
}

void ParticleSystem::on_start() {
    // Marks the activation as seen. Otherwise the service would take it for a reactivation, and a
    // stop() made before the first step would be undone.
    was_active_ = true;
    if (play_on_start) play();
}

// --- ParticleSimulator -------------------------------------------------------------------------

void ParticleSimulator::after_sequences(World&, float dt) {
    // Empty references are erased only after the loop, so the indices it walks by stay valid.
    bool holes = false;
    // By index: a trigger reaction may spawn a new system, which joins this pass.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        ParticleSystem* ps = systems_[i].get();
        if (!ps) {
            holes = true;
            continue;
        }
        const bool active = ps->is_active_and_enabled();
        // An active system that has not started is still stepped below, but its activation is not
        // tracked until on_start has run.
        if (ps->started()) {
            if (!active && ps->was_active_)
                ps->stop_and_clear();
            else if (active && !ps->was_active_ && ps->play_on_start)
                ps->play();
            ps->was_active_ = active;
        }
        if (!active) continue;
        ps->step(dt);
        if (ps->any_entered()) notify(*ps);
    }
    if (holes)
        systems_.erase(std::remove_if(systems_.begin(), systems_.end(), [](const Ref<ParticleSystem>& r) { return !r; }),
                       systems_.end());
}

void ParticleSimulator::notify(ParticleSystem& system) {
    // Listeners are gathered first because a reaction may add or destroy components; one destroyed
    // meanwhile resolves to null and is skipped.
    std::vector<Ref<Component>> listeners;
    for (Component* c : system.object().components())
        if (c->is_active_and_enabled() && dynamic_cast<ParticleTriggerListener*>(c)) listeners.emplace_back(c);
    for (const auto& ref : listeners)
        if (auto* l = dynamic_cast<ParticleTriggerListener*>(ref.get())) l->on_particle_trigger(system);
}

void register_particles(Registry& registry) {
    registry.add_enum<ParticleShape>("ParticleShape", {{"cone", 0}, {"sphere", 1}});
    registry.add_enum<TriggerVolumeShape>("TriggerVolumeShape", {{"sphere", 0}, {"box", 1}});
    registry.add<ParticleTriggerVolume>("ParticleTriggerVolume")
        .field("shape", &ParticleTriggerVolume::shape)
        .field("center", &ParticleTriggerVolume::center)
        .field("radius", &ParticleTriggerVolume::radius)
        .field("size", &ParticleTriggerVolume::size);
    registry.add<ParticleSystem>("ParticleSystem")
        .field("duration", &ParticleSystem::duration)
        .field("looping", &ParticleSystem::looping)
        .field("play_on_start", &ParticleSystem::play_on_start)
        .field("start_lifetime", &ParticleSystem::start_lifetime)
        .field("start_speed", &ParticleSystem::start_speed)
        .field("start_size", &ParticleSystem::start_size)
        .field("start_color", &ParticleSystem::start_color)
        .field("gravity_modifier", &ParticleSystem::gravity_modifier)
        .field("simulation_speed", &ParticleSystem::simulation_speed)
        .field("max_particles", &ParticleSystem::max_particles)
        .field("seed", &ParticleSystem::seed)
        .field("rate", &ParticleSystem::rate)
        .field("burst", &ParticleSystem::burst)
        .field("burst_time", &ParticleSystem::burst_time)
        .field("shape", &ParticleSystem::shape)
        .field("angle", &ParticleSystem::angle)
        .field("radius", &ParticleSystem::radius)
        .field("triggers", &ParticleSystem::triggers)
        .method("play", &ParticleSystem::play)
        .method("stop", &ParticleSystem::stop)
        .method("stop_and_clear", &ParticleSystem::stop_and_clear)
        .method("clear", &ParticleSystem::clear);
}

void install_particles(World& world) { world.add_system(std::make_unique<ParticleSimulator>()); }

}  // namespace lt
