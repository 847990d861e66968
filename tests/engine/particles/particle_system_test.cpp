// Particle systems: emission over time, lifetimes, stopping, simulation speed, shapes, determinism,
// trigger volumes and what deactivation does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/particles/particle_system.h"
#include "engine/world/scene_loader.h"
#include "tests/support/test_world.h"

namespace lt::test {
namespace {

// Every test builds its own world from this. The helpers return plain pointers to components of
// objects in that world, so they must not be used after it is gone.
struct ParticleWorld : TestWorld {
    ParticleWorld() {
        register_particles(world->types());
        install_particles(*world);
    }
    // A system that emits nothing until a case sets it up, with particles that outlive any test.
    ParticleSystem* effect(const std::string& name = "Effect", vec3 at = vec3(0.0f)) {
        Object* o = world->create_object(name);
        o->transform().set_position(at);
        auto* ps = o->add_component<ParticleSystem>();
        ps->rate = 0.0f;
        ps->start_lifetime = 100.0f;
        return ps;
    }
    ParticleTriggerVolume* volume(const std::string& name, vec3 at, float radius) {
        Object* o = world->create_object(name);
        o->transform().set_position(at);
        auto* v = o->add_component<ParticleTriggerVolume>();
        v->radius = radius;
        return v;
    }
    // Rounds to the nearest step, because the float division can land just under a whole number
    // and a plain cast would then lose a step. With 60 steps a second, 0.55 s is 33 steps.
    void run(float seconds) { step(static_cast<int>(std::lround(seconds / kDt))); }
};

// Straight ahead along the object's forward axis at `speed`.
void aim_straight(ParticleSystem& ps, float speed) {
    // A cone without angle or radius shrinks to one line from the object's position. The shape
    // itself is left as it is.
    ps.angle = 0.0f;
    ps.radius = 0.0f;
    ps.start_speed = speed;
}

// One emission setup, the time it runs and the count expected then. The 100 s lifetime from
// effect() outlasts every case, so the living particles are all that were ever emitted.
struct EmissionCase {
    const char* what;
    float rate;
    int burst;
    float burst_time;
    float duration;
    bool looping;
    float seconds;
    std::size_t emitted;
};

class Emission : public testing::TestWithParam<EmissionCase> {};

TEST_P(Emission, CountsOverTime) {
    const EmissionCase& c = GetParam();
    ParticleWorld t;
    ParticleSystem* ps = t.effect();
    ps->rate = c.rate;
    ps->burst = c.burst;
    ps->burst_time = c.burst_time;
    ps->duration = c.duration;
    ps->looping = c.looping;
    t.run(c.seconds);
    EXPECT_EQ(ps->particle_count(), c.emitted);
}

// The counts follow from the settings. With a 1 s cycle, 2.5 s hold cycle starts at 0, 1 and 2 s,
// so a burst of 5 gives 15, while a rate of 10 runs on across the cycles to 25. The late burst at
// 0.5 s is checked three steps before and three steps after. Without looping, one cycle gives 10 +
// 2 = 12 and the remaining 2 s add nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Emission,
    testing::Values(EmissionCase{"rate", 10, 0, 0, 5, true, 1.0f, 10},
                    EmissionCase{"rate_across_cycles", 10, 0, 0, 1, true, 2.5f, 25},
                    EmissionCase{"burst_at_start", 0, 5, 0, 5, true, 0.5f, 5},
                    EmissionCase{"burst_every_cycle", 0, 5, 0, 1, true, 2.5f, 15},
                    EmissionCase{"late_burst_not_yet", 0, 4, 0.5f, 5, true, 0.45f, 0},
                    EmissionCase{"late_burst_reached", 0, 4, 0.5f, 5, true, 0.55f, 4},
                    EmissionCase{"rate_and_burst", 10, 3, 0, 5, true, 0.5f, 8},
                    EmissionCase{"one_cycle_only", 10, 2, 0, 1, false, 3.0f, 12}),
    [](const testing::TestParamInfo<EmissionCase>& i) { return std::string(i.param.what); });

TEST(ParticleSystem, NeverHoldsMoreThanItsMaximum) {
    ParticleWorld t;
    ParticleSystem* ps = t.effect();
    ps->rate = 1000.0f;
    ps->max_particles = 50;
    // The rate asks for 1000 particles in this second and none dies, so the limit alone holds the
    // count at 50.
    t.run(1.0f);
    EXPECT_EQ(ps->particle_count(), 50u);
    // A direct emit has to respect the same limit as timed emission.
    ps->emit(10);
    EXPECT_EQ(ps->particle_count(), 50u);
}

TEST(ParticleSystem, LifetimeEndsParticlesAndAFinishedCycleStopsWithItsLast) {
    ParticleWorld t;
    ParticleSystem* ps = t.effect();
    ps->burst = 3;
    ps->start_lifetime = 0.5f;
    ps->duration = 0.1f;
    ps->looping = false;
    t.step();  // born in this step
    ASSERT_EQ(ps->particle_count(), 3u);
    // A particle does not age in the step that bears it, so it still has its full lifetime here.
    EXPECT_FLOAT_EQ(ps->particles()[0].remaining_lifetime, 0.5f);
    EXPECT_FLOAT_EQ(ps->particles()[0].start_lifetime, 0.5f);
    // 28 steps are about 0.467 s of the 0.5 s lifetime. The 3 steps further down bring the age to
    // 31 steps, about 0.517 s. Both checks stay clear of step 30, where rounding could decide
    // either way.
    t.step(28);
    EXPECT_EQ(ps->particle_count(), 3u);
    EXPECT_FALSE(ps->is_emitting()) << "the 0.1 s cycle is over";
    EXPECT_TRUE(ps->is_playing()) << "but it plays while its particles live";
    t.step(3);
    EXPECT_EQ(ps->particle_count(), 0u);
    EXPECT_FALSE(ps->is_playing());
    EXPECT_FALSE(ps->is_alive());

    // Settings changed while playing (as a dust puff follows its vehicle's speed) apply to new
    // particles only; a shortened remaining lifetime ends that particle early.
    ParticleSystem* puff = t.effect("Puff");
    puff->rate = 10.0f;
    puff->start_lifetime = 2.0f;
    t.run(0.5f);
    puff->start_lifetime = 0.4f;
    // By now about five particles were born with 2 s and three with 0.4 s, and the oldest of the
    // short-lived ones is still under 0.4 s old. The list runs from oldest to newest, so front and
    // back show the two settings.
    t.run(0.3f);
    const auto& p = puff->particles();
    ASSERT_GE(p.size(), 6u);
    EXPECT_FLOAT_EQ(p.front().start_lifetime, 2.0f);
    EXPECT_FLOAT_EQ(p.back().start_lifetime, 0.4f);
    // The count is kept apart because p refers to the system's own list, which shrinks in the step
    // below.
    const std::size_t before = p.size();
    // 0.01 s is less than one step of 1/60 s, so this particle is gone after the next one.
    puff->set_remaining_lifetime(0, 0.01f);
    puff->set_remaining_lifetime(before + 5, 0.0f);  // no such particle: ignored
    // Emission is switched off so that a birth in the same step cannot hide the loss.
    puff->rate = 0.0f;
    t.step();
    EXPECT_EQ(puff->particle_count(), before - 1);

    // In steady state a rate of 10 with a lifetime of 1 s keeps about 10 alive.
    ParticleSystem* steady = t.effect("Steady");
    steady->rate = 10.0f;
    steady->start_lifetime = 1.0f;
    t.run(3.0f);
    // Births and deaths happen in whole steps, so the count may be one off at the moment of the
    // check.
    EXPECT_NEAR(static_cast<double>(steady->particle_count()), 10.0, 1.0);
}

TEST(ParticleSystem, StopEndsEmissionAndLetsParticlesFinishUnlessCleared) {
    ParticleWorld t;
    ParticleSystem* ps = t.effect();
    ps->rate = 10.0f;
    ps->burst = 2;
    ps->start_lifetime = 1.0f;
    // Stops between two births: 0.1 to 0.9 s gave nine particles, which with the burst of 2 makes
    // 11. It is also short of 1 s, when the burst particles would run out.
    t.run(0.95f);
    ASSERT_EQ(ps->particle_count(), 11u);
    ps->stop();
    EXPECT_FALSE(ps->is_playing());
    EXPECT_FALSE(ps->is_emitting());
    EXPECT_TRUE(ps->is_alive());
    // At 1.45 s the burst and the particles born before 0.45 s have run out, while those born from
    // 0.5 s on still live. Another 0.6 s takes the time past 1.9 s, when the last one ends.
    t.run(0.5f);
    EXPECT_GT(ps->particle_count(), 0u);
    EXPECT_LT(ps->particle_count(), 11u) << "the older ones ran out, no new ones came";
    t.run(0.6f);
    EXPECT_EQ(ps->particle_count(), 0u);
    EXPECT_FALSE(ps->is_alive());

    // Play again starts a new cycle from its beginning: the burst comes again.
    ps->play();
    // The first particle from the rate is due only after 0.1 s, so the two steps here can show
    // nothing but the burst. A restart by the second play would make the count 4.
    t.step();
    EXPECT_EQ(ps->particle_count(), 2u);
    ps->play();  // already playing: nothing restarts
    t.step();
    EXPECT_EQ(ps->particle_count(), 2u);
    ps->stop_and_clear();
    EXPECT_EQ(ps->particle_count(), 0u);
    // The extra half second shows that emission has ended too, not just that the list was emptied;
    // at this rate it would have brought five new particles.
    t.run(0.5f);
    EXPECT_EQ(ps->particle_count(), 0u);
}

TEST(ParticleSystem, SimulationSpeedScalesTimeForEverything) {
    auto make = [](ParticleWorld& w, float speed) {
        ParticleSystem* ps = w.effect();
        // A fixed seed makes both systems draw the same random numbers, so any difference left
        // comes from the speed.
        ps->seed = 7;
        ps->rate = 10.0f;
        // Short enough that some particles have died by the end, so ageing is compared as well as
        // emission. Of the ten born in 1 s, the first two are past 0.75 s, which leaves eight.
        ps->start_lifetime = 0.75f;
        ps->angle = 30.0f;
        ps->simulation_speed = speed;
        return ps;
    };
    // Same seed and twice the speed: half a second of game time gives what a whole one gives.
    // (One world at a time: handles resolve in the current one.)
    std::vector<Particle> fast;
    {
        ParticleWorld u;
        ParticleSystem* ps = make(u, 2.0f);
        u.run(0.5f);
        // Copied out, because the system and its world end with this block.
        fast = ps->particles();
    }
    ParticleWorld t;
    ParticleSystem* slow = make(t, 1.0f);
    t.run(1.0f);
    ASSERT_EQ(fast.size(), slow->particle_count());
    EXPECT_GE(fast.size(), 7u);
    for (std::size_t i = 0; i < fast.size(); ++i) {
        // One run takes 30 steps of double length and the other 60 single ones, so rounding
        // differs and the results are compared with a tolerance.
        EXPECT_LT(glm::length(fast[i].position - slow->particles()[i].position), 1e-3f) << i;
        EXPECT_NEAR(fast[i].remaining_lifetime, slow->particles()[i].remaining_lifetime, 1e-4f) << i;
    }

    // Speed 0 freezes the system: nothing moves, ages or is emitted.
    const std::vector<Particle> frozen = slow->particles();
    slow->simulation_speed = 0.0f;
    t.run(1.0f);
    ASSERT_EQ(slow->particle_count(), frozen.size());
    for (std::size_t i = 0; i < frozen.size(); ++i) {
        // Exact equality is right here: at speed 0 the values must not change at all, not even by
        // rounding.
        EXPECT_EQ(slow->particles()[i].position, frozen[i].position);
        EXPECT_EQ(slow->particles()[i].remaining_lifetime, frozen[i].remaining_lifetime);
    }
}

TEST(ParticleSystem, ShapesAimWhereTheySay) {
    ParticleWorld t;
    const vec3 origin(3, 1, 0);
    const quat turn = euler_to_quat({0, 90, 0});  // forward becomes +X
    // Turning the forward axis with the same rotation as the objects lets every check below work
    // along the aim instead of a fixed world axis.
    const vec3 forward = turn * vec3(0, 0, 1);
    auto make = [&](const std::string& name, ParticleShape shape, float angle, float radius) {
        ParticleSystem* ps = t.effect(name, origin);
        ps->object().transform().set_rotation(turn);
        ps->shape = shape;
        ps->angle = angle;
        ps->radius = radius;
        ps->start_speed = 2.0f;
        // The rate stays 0 from effect(), so one step bears exactly these 200 particles together.
        ps->burst = 200;
        return ps;
    };
    ParticleSystem* line = make("Line", ParticleShape::cone, 0.0f, 0.0f);
    ParticleSystem* cone = make("Cone", ParticleShape::cone, 30.0f, 0.5f);
    ParticleSystem* ball = make("Ball", ParticleShape::sphere, 0.0f, 0.5f);
    t.step();
    for (const Particle& p : line->particles()) {
        // Particles are still at their birthplace after the step that bears them. Had they moved
        // for that step, they would be 2/60, about 0.033, away.
        EXPECT_LT(glm::length(p.position - origin), 1e-5f);
        EXPECT_LT(glm::length(p.velocity - forward * 2.0f), 1e-5f);
    }
    const float cos30 = std::cos(glm::radians(30.0f));
    // Holds the smallest cosine seen, which belongs to the widest angle; it starts at 1, the
    // cosine of 0°.
    float widest = 1.0f;
    for (const Particle& p : cone->particles()) {
        const vec3 offset = p.position - origin;
        EXPECT_NEAR(glm::dot(offset, forward), 0.0f, 1e-5f) << "born on the disc across forward";
        EXPECT_LE(glm::length(offset), 0.5f + 1e-5f);
        EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
        const float c = glm::dot(glm::normalize(p.velocity), forward);
        // The cosine falls as the angle grows, so at least cos 30° means at most 30° off the axis.
        EXPECT_GE(c, cos30 - 1e-5f);
        widest = std::min(widest, c);
    }
    EXPECT_LT(widest, std::cos(glm::radians(20.0f))) << "the spread is used, not just the axis";
    int backwards = 0;
    for (const Particle& p : ball->particles()) {
        EXPECT_LE(glm::length(p.position - origin), 0.5f + 1e-5f);
        EXPECT_NEAR(glm::length(p.velocity), 2.0f, 1e-4f);
        if (glm::dot(p.velocity, forward) < 0) ++backwards;
    }
    // An even spread would send about 100 of the 200 backwards; 50 leaves room for chance.
    EXPECT_GT(backwards, 50) << "a sphere emits every way";

    // Particles fly in world space with gravity, wherever the system moves afterwards.
    line->stop_and_clear();
    line->burst = 1;
    line->gravity_modifier = 1.0f;
    line->play();
    t.step();
    const vec3 born = line->particles()[0].position;
    // Moved after the birth: if particles were tied to the object, the distances measured from
    // born would jump by about 100.
    line->object().transform().set_position({100, 0, 0});
    t.step(30);
    const Particle& p = line->particles()[0];
    // 30 steps are half a second, so gravity gives 9.81 × 0.5 = 4.905 downwards, and the flight
    // along forward covers 2 × 0.5 = 1.
    EXPECT_NEAR(p.velocity.y, -9.81f * 30 * TestWorld::kDt, 1e-3f);
    EXPECT_NEAR(glm::dot(p.position - born, forward), 2.0f * 30 * TestWorld::kDt, 1e-3f);
    EXPECT_LT(p.position.y, born.y);
}

TEST(ParticleSystem, SameSetupSameParticlesAndTheSeedChangesThem) {
    // Builds a world with two systems, the second added after the first has run for 0.2 s, and
    // returns a copy of each one's particles 0.2 s after its creation.
    auto run = [](int seed_a, int seed_b) {
        ParticleWorld t;
        std::vector<std::vector<Particle>> out;
        for (int seed : {seed_a, seed_b}) {
            ParticleSystem* ps = t.effect("E" + std::to_string(seed));
            ps->seed = seed;
            ps->rate = 30.0f;
            ps->shape = ParticleShape::sphere;
            ps->start_lifetime = 0.7f;
            t.run(0.2f);
            out.push_back(ps->particles());
        }
        t.run(1.0f);
        return out;
    };
    // Reduces particles to their positions. Comparing the resulting vectors is exact and covers
    // the number of particles too.
    auto positions = [](const std::vector<Particle>& ps) {
        std::vector<vec3> v;
        for (const Particle& p : ps) v.push_back(p.position);
        return v;
    };
    // Seed 0 asks the system to derive one, so the first entry of each run tests derived seeds and
    // the second an explicit one.
    const auto first = run(0, 3), second = run(0, 3);
    EXPECT_EQ(positions(first[0]), positions(second[0])) << "derived seeds are the same in the same setup";
    EXPECT_EQ(positions(first[1]), positions(second[1]));
    const auto other = run(0, 4);
    EXPECT_NE(positions(first[1]), positions(other[1]));

    // Two copies with derived seeds do not puff in lockstep.
    ParticleWorld t;
    ParticleSystem* a = t.effect("A");
    ParticleSystem* b = t.effect("B");
    // Both systems stand at the same place with the same settings and keep their default seed, so
    // only different derived seeds can tell their particles apart.
    for (ParticleSystem* ps : {a, b}) {
        ps->burst = 5;
        ps->shape = ParticleShape::sphere;
    }
    t.step();
    EXPECT_NE(positions(a->particles()), positions(b->particles()));
}

// The game's particle collector: swallows every particle that reaches its system's trigger.
struct Swallower : Component, ParticleTriggerListener {
    // Filled anew by each call with the indices of the particles that have just entered.
    std::vector<std::uint32_t> particles;
    int calls = 0;
    std::size_t swallowed = 0;
    void on_particle_trigger(ParticleSystem& ps) override {
        ++calls;
        ps.particles_entered(particles);
        // Ending a particle must not shift the others in the list, as the remaining indices of
        // this loop still have to fit.
        for (std::uint32_t i : particles) ps.set_remaining_lifetime(i, 0.0f);
        swallowed += particles.size();
    }
};

struct TriggerWorld : ParticleWorld {
    // Emits one particle every 0.1 s along +Z from the origin at speed 5, so each reaches the near
    // side of the goal at 4.3 / 5 = 0.86 s of age.
    ParticleSystem* ps;
    ParticleTriggerVolume* goal;
    TriggerWorld() {
        world->types().add<Swallower>("Swallower");
        ps = effect();
        aim_straight(*ps, 5.0f);
        ps->rate = 10.0f;
        goal = volume("Goal", {0, 0, 5.3f}, 1.0f);  // particles cross z 4.3..6.3 in 0.4 s
        // The place in this list is the volume's number in particles_entered and particles_inside,
        // so the goal is volume 0.
        ps->triggers = {ObjectRef(&goal->object())};
    }
};

TEST(ParticleTrigger, ReportsEachEntryOnceAndWhoIsInside) {
    TriggerWorld t;
    // Counts entries by particle index. That works because none dies within the 2.5 s, so an index
    // keeps meaning the same particle and newer ones are added behind.
    std::vector<int> entries;
    for (int frame = 0; frame < 150; ++frame) {
        t.step();
        const auto& p = t.ps->particles();
        entries.resize(p.size(), 0);
        for (std::uint32_t i : t.ps->particles_entered(0)) {
            ++entries[i];
            EXPECT_GE(p[i].position.z, 4.3f) << "reported as it crosses";
            // A particle covers 5/60, about 0.083, per step, so one reported in the step of its
            // crossing cannot be deeper inside than that.
            EXPECT_LT(p[i].position.z, 4.3f + 5.0f * TestWorld::kDt);
        }
        const auto inside = t.ps->particles_inside(0);
        for (std::size_t i = 0; i < p.size(); ++i) {
            // Particles fly on the axis through the centre of the sphere, so the distance along z
            // alone decides who is inside.
            const bool in = std::fabs(p[i].position.z - 5.3f) <= 1.0f;
            EXPECT_EQ(std::find(inside.begin(), inside.end(), i) != inside.end(), in) << "z " << p[i].position.z;
        }
        // Index -1 stands for all volumes together, which with a single one must equal volume 0.
        EXPECT_EQ(t.ps->particles_entered(-1), t.ps->particles_entered(0));
        EXPECT_TRUE(t.ps->particles_inside(1).empty()) << "no volume 1";
    }
    // 2.5 s at 10 a second: every particle that got past z = 4.3 entered exactly once.
    std::size_t passed = 0;
    for (std::size_t i = 0; i < t.ps->particle_count(); ++i) {
        const bool reached = t.ps->particles()[i].position.z >= 4.3f;
        EXPECT_EQ(entries[i], reached ? 1 : 0) << i;
        passed += reached;
    }
    // After 2.5 s the particles born by about 1.64 s have reached the goal, sixteen of them; one
    // is left for rounding.
    EXPECT_GE(passed, 15u);
}

TEST(ParticleTrigger, AListenerOnTheSameObjectCanEndTheParticlesThatEntered) {
    TriggerWorld t;
    auto* collector = t.ps->object().add_component<Swallower>();
    float farthest = 0.0f;
    for (int frame = 0; frame < 150; ++frame) {
        t.step();
        // Ended particles can still be in the list after the step, so only living ones count for
        // the farthest point.
        for (const Particle& p : t.ps->particles())
            if (p.alive()) farthest = std::max(farthest, p.position.z);
    }
    EXPECT_LT(farthest, 4.3f + 5.0f * TestWorld::kDt) << "none survives past its entry";
    EXPECT_GE(collector->swallowed, 15u);
    // Births are six steps apart and all fly at the same speed, so no two enter in one step. Equal
    // numbers also show that the listener is not called when nothing entered.
    EXPECT_EQ(collector->calls, static_cast<int>(collector->swallowed)) << "one particle enters per call here";
    const auto alive = std::count_if(t.ps->particles().begin(), t.ps->particles().end(),
                                     [](const Particle& p) { return p.alive(); });
    // 10 a second for 2.5 s makes 25 particles.
    EXPECT_EQ(static_cast<std::size_t>(alive) + collector->swallowed, 25u) << "each emitted one flies or was swallowed";

    // A disabled listener hears nothing; the particles fly on.
    collector->set_enabled(false);
    const std::size_t before = collector->swallowed;
    // Around ten more particles cross the goal in this second, so an unchanged number means the
    // listener was really left out.
    t.run(1.0f);
    EXPECT_EQ(collector->swallowed, before);
}

TEST(ParticleTrigger, VolumesLiveInTheirObjectsSpaceAndMissingOnesContainNothing) {
    ParticleWorld t;
    Object* o = t.world->create_object("Box");
    o->transform().set_position({10, 0, 0});
    o->transform().set_euler_angles({0, 45, 0});
    o->transform().set_local_scale({2, 2, 2});
    auto* box = o->add_component<ParticleTriggerVolume>();
    box->shape = TriggerVolumeShape::box;
    box->size = {1, 1, 1};  // 2 × 2 × 2 in the world, turned 45° about up
    // The box's own x axis points to (c45, 0, -c45) in the world, so a point d along it is at d *
    // c45 in x and -d * c45 in z.
    const float c45 = std::cos(glm::radians(45.0f));
    struct Point {
        vec3 at;
        bool inside;
    };
    // The scaled box reaches 1 from its centre to each face. Unturned, it would end at x = 11;
    // turned by 45° its edge lies at about 11.414, so 11.35 is inside and 11.45 outside.
    const Point points[] = {
        {{10, 0, 0}, true},
        {{10 + 0.99f * c45, 0, -0.99f * c45}, true},  // along the box's own x, just inside its face
        {{10 + 1.01f * c45, 0, -1.01f * c45}, false},
        {{11.35f, 0, 0}, true},  // world x runs towards a vertical edge, √2 from the centre
        {{11.45f, 0, 0}, false},
        {{10, 0.9f, 0}, true},
        {{10, 1.1f, 0}, false},
    };
    for (const Point& p : points)
        EXPECT_EQ(box->contains(p.at), p.inside) << p.at.x << "," << p.at.y << "," << p.at.z;
    // The centre is in the object's space and is scaled with it: 1 becomes 2 in the world, so the
    // box now spans y from 1 to 3.
    box->center = {0, 1, 0};
    EXPECT_TRUE(box->contains({10, 2.9f, 0}));
    box->set_enabled(false);
    // This point is the exact centre of the moved box, so only the disabled state can keep it out.
    EXPECT_FALSE(box->contains({10, 2, 0}));

    // Entries that are gone, empty or carry no volume are skipped without harm.
    ParticleTriggerVolume* sphere = t.volume("Sphere", {0, 0, 0}, 5.0f);
    ParticleSystem* ps = t.effect();
    ps->burst = 3;
    // Unusable entries keep their place in the list, so the sphere is still volume 2.
    ps->triggers = {ObjectRef(), ObjectRef(t.world->create_object("Plain")), ObjectRef(&sphere->object())};
    t.step();
    EXPECT_EQ(ps->particles_entered(2).size(), 3u);
    EXPECT_TRUE(ps->particles_entered(0).empty());
    EXPECT_TRUE(ps->particles_entered(1).empty());
    t.world->destroy(&sphere->object());
    t.step(2);
    EXPECT_TRUE(ps->particles_inside(2).empty());
    // Losing a volume does not touch the particles themselves.
    EXPECT_EQ(ps->particle_count(), 3u);
}

TEST(ParticleSystem, DeactivationClearsAndActivationPlaysAgain) {
    ParticleWorld t;
    ParticleSystem* ps = t.effect();
    ps->burst = 5;
    t.step();
    ASSERT_EQ(ps->particle_count(), 5u);
    ps->object().set_active(false);
    t.step();
    EXPECT_EQ(ps->particle_count(), 0u);
    EXPECT_FALSE(ps->is_playing());
    ps->object().set_active(true);
    t.step();
    // Five and not ten: the old particles were cleared and one new burst came.
    EXPECT_EQ(ps->particle_count(), 5u) << "plays on start: plays again from the beginning";

    ParticleSystem* manual = t.effect("Manual");
    // Set before the first step, so the system has not yet had the chance to start by itself.
    manual->play_on_start = false;
    manual->burst = 2;
    t.step();
    EXPECT_EQ(manual->particle_count(), 0u);
    manual->play();
    t.step();
    EXPECT_EQ(manual->particle_count(), 2u);
    // Disabling the component clears the particles just as deactivating its object does, and the
    // earlier call to play is not remembered.
    manual->set_enabled(false);
    t.step();
    manual->set_enabled(true);
    t.step(2);
    EXPECT_EQ(manual->particle_count(), 0u) << "no play on start: it stays stopped";
}

TEST(ParticleSystem, LoadsFromSceneDataWithItsTriggerVolumes) {
    ParticleWorld t;
    // The scene text is given directly, so the asset folder need not exist. Coins names Pile
    // before that object appears in the list, so the reference has to be resolved whatever the
    // order.
    auto load = parse_scene_text(Assets("/nonexistent"), "scenes/test.json", R"({"scene": "s", "objects": [
      {"name": "Coins", "components": [{"type": "ParticleSystem", "shape": "sphere", "burst": 4, "rate": 0,
        "start_color": "#ffd700ff", "start_size": 0.2, "looping": false, "duration": 1,
        "simulation_speed": 2, "triggers": ["Pile"]}]},
      {"name": "Pile", "components": [{"type": "ParticleTriggerVolume", "shape": "box", "size": [4, 4, 4]}]}]})",
                                 t.world->types(), t.world->layers());
    ASSERT_TRUE(load.data) << (load.errors.empty() ? "" : load.errors.front());
    t.world->set_active_scene(instantiate_scene(*t.world, *load.data, 1));
    go_live(*t.world, *t.world->active_scene());
    // At simulation speed 2 this step is 1/30 s for the system, well within its 1 s cycle, so just
    // the burst of 4 is there.
    t.step();
    auto* ps = t.world->find("Coins")->get_component<ParticleSystem>();
    ASSERT_EQ(ps->particle_count(), 4u);
    // The green part d7 is 215, hence 215 / 255.
    EXPECT_EQ(ps->particles()[0].color, (Color{1.0f, 215.0f / 255.0f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(ps->particles()[0].size, 0.2f);
    // A particle that starts inside a volume counts as having entered it, without ever crossing
    // its border.
    EXPECT_EQ(ps->particles_entered(0).size(), 4u) << "born inside the pile";
    // Calls the method by its name, as data can, and the empty system afterwards shows that the
    // call arrived.
    EXPECT_TRUE(invoke(Call{ObjectRef(&ps->object()), "stop_and_clear"}));
    EXPECT_EQ(ps->particle_count(), 0u);
}

}  // namespace
}  // namespace lt::test
