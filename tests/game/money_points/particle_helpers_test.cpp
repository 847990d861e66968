// The particle helpers of the money points: the timed burst and the volume that swallows particles.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/particles/particle_system.h"
#include "game/register_game.h"
#include "game/restaurant/particle_collector.h"
#include "game/restaurant/ps_control.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// The game's own types are registered through the GameModule, so the tests below can add PSControl
// and ParticleCollector as components.
struct ParticleWorld : lt::test::TestWorld {
    ParticleWorld() : TestWorld(lt::GameModule{&register_game_types}) {}
};

TEST(PSControl, PlaysAtDoubleSpeedAndABurstStopsThreeSecondsAfterItStarts) {
    ParticleWorld t;
    lt::Object* o = t.world->create_object("Sparkle");
    auto* ps = o->add_component<lt::ParticleSystem>();
    // With starting by itself switched off, the emission seen after the first step has to come
    // from PSControl.
    ps->play_on_start = false;
    auto* control = o->add_component<PSControl>();
    t.step();
    EXPECT_EQ(ps->simulation_speed, 2.0f);
    EXPECT_TRUE(ps->is_emitting());

    // These thirty frames move the cycle on, so the time of 0 checked after partWork() shows a
    // restart and not a system that had never run.
    t.step(30);
    control->partWork(1.5f);
    EXPECT_EQ(ps->duration, 1.5f);
    EXPECT_TRUE(ps->is_emitting());
    EXPECT_FLOAT_EQ(ps->time(), 0.0f) << "a fresh cycle";
    // At 60 steps a second, 179 steps are 2.98 s and the two below make 181, or 3.02 s. The wait
    // runs in world time and is not halved by the doubled simulation speed.
    t.step(179);
    EXPECT_TRUE(ps->is_emitting()) << "2.98 s";
    t.step(2);
    EXPECT_FALSE(ps->is_emitting()) << "stopped at 3 s";
}

TEST(PSControl, TheFirstBurstsStopAlsoEndsALaterBurst) {
    ParticleWorld t;
    lt::Object* o = t.world->create_object("Sparkle");
    auto* ps = o->add_component<lt::ParticleSystem>();
    auto* control = o->add_component<PSControl>();
    t.step();
    control->partWork(1.0f);
    t.step(60);
    control->partWork(2.0f);
    EXPECT_EQ(ps->duration, 2.0f);
    // 60 + 121 steps put this 3.02 s after the first burst but only 2.02 s after the second, so a
    // wait restarted by the second call would still be emitting here.
    t.step(121);
    EXPECT_FALSE(ps->is_emitting()) << "the first burst's wait still ends 3 s after it began";
}

// A stream of particles along +Z through a ball of radius 0.5 two units ahead.
struct Stream {
    lt::ParticleSystem* ps;
    explicit Stream(ParticleWorld& t, bool collector) {
        lt::Object* ball = t.world->create_object("Ball");
        ball->transform().set_position({0, 0, 2});
        ball->add_component<lt::ParticleTriggerVolume>()->radius = 0.5f;
        lt::Object* o = t.world->create_object("Stream");
        ps = o->add_component<lt::ParticleSystem>();
        // Angle 0 and a tiny radius keep the stream on a nearly straight line through the ball's
        // centre. Speed 5 over a lifetime of 2 s could carry a particle 10 units, well past the
        // ball.
        ps->angle = 0.0f;
        ps->radius = 0.01f;
        ps->start_speed = 5.0f;
        ps->start_lifetime = 2.0f;
        ps->rate = 30.0f;
        ps->triggers = {ball};
        if (collector) o->add_component<ParticleCollector>();
    }
    float farthest() const {
        float z = 0.0f;
        for (const lt::Particle& p : ps->particles()) z = std::max(z, p.position.z);
        return z;
    }
};

TEST(ParticleCollector, EveryParticleThatReachesTheVolumeVanishes) {
    {
        ParticleWorld t;
        Stream open(t, false);
        t.step(60);
        EXPECT_GT(open.farthest(), 4.0f) << "without a collector the stream passes the ball";
    }
    ParticleWorld t;
    Stream swallowed(t, true);
    t.step(60);
    // farthest() returns 0 for an empty system, so without this check the next one would also pass
    // if nothing had been emitted.
    EXPECT_GT(swallowed.ps->particle_count(), 0u);
    // The limit is the ball's far side at 2.5, plus one frame of travel, 5 / 60 or about 0.083,
    // plus a small tolerance: about 2.584.
    EXPECT_LT(swallowed.farthest(), 2.0f + 0.5f + 5.0f / 60.0f + 1e-3f) << "none gets past one step into the ball";
}

}  // namespace
}  // namespace game
