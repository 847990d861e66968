// Tweens in a world: exact end values, timing against sequences, eased progress, jumps, kills,
// destroyed targets and owners, and callbacks that make or kill tweens.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/tween/tweens.h"
#include "tests/support/test_world.h"

namespace lt::test {
namespace {

using Lines = std::vector<std::string>;

// Starts a tween and a sequence of the same length in its first frame.
struct Starter : Component {
    float duration = 0.5f;
    // Set by the first update, so that later frames do not start the pair again.
    bool done = false;
    void on_update() override {
        if (done) return;
        done = true;
        // The callback holds this component's address, so the component has to stay alive until
        // the tween ends. Both timers start in the same update, which is what makes their end
        // frames comparable.
        tween_move(object(), {1, 0, 0}, duration).on_complete([this] { note("tween"); });
        start_sequence(waiter(), "waiter");
    }
    Sequence waiter() {
        co_await wait(duration);
        note("wait");
    }
    // The frame number goes at the end of the line, where the test cuts it off and compares it
    // between the two notes.
    void note(const std::string& what) { log().info(what + " f" + std::to_string(world().time().frame)); }
};

struct TweenWorld : TestWorld {
    Tweens* tweens = nullptr;
    // The Starter type is registered before any test adds one, and the tween service is installed
    // before it is looked up.
    TweenWorld() {
        world->types().add<Starter>("Starter");
        install_tween(*world);
        tweens = find_tweens(*world);
    }
    Object* make(const std::string& name, vec3 position = vec3(0.0f), Object* parent = nullptr) {
        Object* o = world->create_object(name, parent);
        // The position is local, so for an object with a parent it is measured in the parent's
        // space.
        o->transform().set_local_position(position);
        return o;
    }
    // A callback that writes "<name> done" to the log.
    std::function<void()> logs(const std::string& name) {
        // Keeps a copy of the name but only the address of this world, so the callback must not
        // outlive the TweenWorld.
        return [this, name] { world->log().info(name + " done"); };
    }
};

enum class Kind { move, local_move, scale, jump };

struct EndCase {
    Kind kind;
    Ease ease;
    float duration;
    vec3 target;
};

class TweenEnds : public testing::TestWithParam<EndCase> {};

TEST_P(TweenEnds, EndOnExactlyTheTargetAndCallBackOnce) {
    const EndCase c = GetParam();
    TweenWorld t;
    // Local moves and scales under a turned, scaled parent: their values are local, so exact too.
    Object* parent = t.make("Parent", {3, 1, -2});
    parent->transform().set_euler_angles({10, 35, 0});
    parent->transform().set_local_scale({2, 0.5f, 1.5f});
    // Only the local kinds get the parent. Move and jump run on a root object, and their result is
    // read back as a world position.
    const bool local = c.kind == Kind::local_move || c.kind == Kind::scale;
    Object* o = t.make("O", {0.3f, 0.7f, -1.1f}, local ? parent : nullptr);
    Tween tween;
    switch (c.kind) {
        case Kind::move: tween = t.tweens->move(*o, c.target, c.duration); break;
        case Kind::local_move: tween = t.tweens->local_move(*o, c.target, c.duration); break;
        case Kind::scale: tween = t.tweens->scale(*o, c.target, c.duration); break;
        case Kind::jump: tween = t.tweens->jump(*o, c.target, 1.5f, 2, c.duration); break;
    }
    int calls = 0;
    // The curve and callback are attached after the tween is made but before the first step, so
    // even the row with zero duration still calls back.
    tween.ease(c.ease).on_complete([&] { ++calls; });
    EXPECT_TRUE(tween.active());
    int frames = 0;
    // The frame limit turns a tween that never completes into a failed check instead of an endless
    // loop; the longest row needs about 60 frames.
    while (calls == 0 && frames < 600) {
        t.step();
        ++frames;
    }
    EXPECT_EQ(calls, 1);
    const vec3 end = c.kind == Kind::move || c.kind == Kind::jump ? o->transform().position()
                     : c.kind == Kind::local_move                 ? o->transform().local_position()
                                                                  : o->transform().local_scale();
    // Compared with no tolerance: the last write has to be the target itself, not start + (target
    // - start) * 1, which can differ in the last bits.
    EXPECT_EQ(end, c.target);
    EXPECT_FALSE(tween.active());
    EXPECT_EQ(t.tweens->running(), 0u);
    // Further frames would show a second callback if the finished tween were still being advanced.
    t.step(3);
    EXPECT_EQ(calls, 1);
}

// The rows include a zero duration, lengths that are not whole numbers of frames (0.35 s is 21
// frames only up to rounding), and out_back, which passes its target before settling on it.
INSTANTIATE_TEST_SUITE_P(Table, TweenEnds,
                         testing::Values(EndCase{Kind::move, Ease::out_expo, 1.0f, {0.1f, -3.7f, 12.345f}},
                                         EndCase{Kind::move, Ease::linear, 0.0f, {5, 5, 5}},
                                         EndCase{Kind::local_move, Ease::in_out_sine, 0.35f, {-0.3f, 1.9f, 7.77f}},
                                         EndCase{Kind::scale, Ease::out_bounce, 0.2f, {1.5f, 1.5f, 1.5f}},
                                         EndCase{Kind::scale, Ease::out_back, 0.5f, {0.01f, 3.3f, 0.7f}},
                                         EndCase{Kind::jump, Ease::out_quad, 0.15f, {2.2f, 0.3f, -9.1f}}));

TEST(Tweens, EndInTheFrameAWaitOfTheSameLengthResumes) {
    // At 60 frames a second these are 30 frames, 15 frames and a single frame, where an error of
    // one frame would show most clearly.
    for (float duration : {0.5f, 0.25f, 1.0f / 60.0f}) {
        TweenWorld t;
        Object* o = t.make("S");
        o->add_component<Starter>()->duration = duration;
        std::vector<std::string> seen;
        // Stops once both notes have arrived. Taking the log empties it, so each line is collected
        // once.
        for (int i = 0; i < 60 && seen.size() < 2; ++i) {
            t.step();
            for (const auto& line : t.take_log()) seen.push_back(line);
        }
        ASSERT_EQ(seen.size(), 2u) << duration;
        // Sequences run before tweens in a frame; both in the same frame.
        EXPECT_EQ(seen[0].substr(0, 6), "wait f");
        EXPECT_EQ(seen[1].substr(0, 7), "tween f");
        // What follows "wait f" and "tween f" is the frame number, so equal remainders mean the
        // same frame.
        EXPECT_EQ(seen[0].substr(6), seen[1].substr(7)) << duration;
        EXPECT_EQ(o->transform().position(), vec3(1, 0, 0));
    }
}

TEST(Tweens, ProgressFollowsTheEaseWithOutQuadByDefault) {
    TweenWorld t;
    Object* linear = t.make("Linear");
    Object* plain = t.make("Plain");
    t.tweens->move(*linear, {10, 0, 0}, 1.0f).ease(Ease::linear);
    t.tweens->move(*plain, {10, 0, 0}, 1.0f);
    // Thirty frames are half of the one-second tween. Linear gives 10 * 0.5 = 5, and the default
    // out_quad gives 10 * (1 - 0.5^2) = 7.5.
    t.step(30);
    EXPECT_NEAR(linear->transform().position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(plain->transform().position().x, 7.5f, 1e-3f);
    EXPECT_EQ(linear->transform().position().y, 0.0f);
}

TEST(Tweens, DelayWaitsAndTakesTheStartValueWhenItIsOver) {
    TweenWorld t;
    Object* o = t.make("O");
    // The delay takes 30 frames and the tween itself another 60. The checks fall in the middle of
    // the delay, at its end and halfway through the movement.
    t.tweens->move(*o, {10, 0, 0}, 1.0f).ease(Ease::linear).delay(0.5f);
    t.step(15);
    EXPECT_EQ(o->transform().position(), vec3(0.0f)) << "still waiting";
    o->transform().set_position({4, 0, 0});  // moved by something else during the delay
    t.step(15);
    EXPECT_NEAR(o->transform().position().x, 4.0f, 1e-3f);
    // Halfway from the start taken at the end of the delay: 4 + (10 - 4) * 0.5 = 7. Had the start
    // been taken when the tween was made, x would be 5.
    t.step(30);
    EXPECT_NEAR(o->transform().position().x, 7.0f, 1e-3f) << "half way from where it stood at the start";
}

TEST(Tweens, JumpHopsAboveTheStraightLine) {
    TweenWorld t;
    Object* two = t.make("Two");
    Object* flat = t.make("Flat");
    t.tweens->jump(*two, {4, 0, 0}, 2.0f, 2, 1.0f).ease(Ease::linear);
    // Zero hops must still travel along the line, without leaving it and without dividing by the
    // hop count.
    t.tweens->jump(*flat, {4, 0, 0}, 2.0f, 0, 1.0f).ease(Ease::linear);
    // With two hops in one second, each lasts half a second: the peaks of height 2 come at 0.25 s
    // and 0.75 s, and the object touches the line at 0.5 s.
    const vec3 expected[] = {{1, 2, 0}, {2, 0, 0}, {3, 2, 0}};
    for (const vec3& e : expected) {
        t.step(15);
        EXPECT_NEAR(glm::length(two->transform().position() - e), 0.0f, 2e-3f) << e.x;
        EXPECT_NEAR(flat->transform().position().y, 0.0f, 1e-6f);
    }
    // Brings the total to 61 frames, one more than the second needs, so rounding in the summed
    // time cannot leave the jump unfinished.
    t.step(16);
    EXPECT_EQ(two->transform().position(), vec3(4, 0, 0));
}

TEST(Tweens, KillEndsWithoutCallbackAndReachesDirectChildrenOnly) {
    TweenWorld t;
    Object* p = t.make("P");
    Object* c = t.make("C", vec3(0.0f), p);
    Object* g = t.make("G", vec3(0.0f), c);
    Object* s = t.make("S");
    // P, C and G form a chain, so G is a grandchild of P. S is unrelated and shows that the kill
    // does not spread.
    for (Object* o : {p, c, g, s}) t.tweens->move(*o, {0, 5, 0}, 0.5f).on_complete(t.logs(o->name()));
    t.tweens->scale(*c, vec3(2.0f), 0.5f).on_complete(t.logs("C scale"));
    t.step(10);
    const vec3 p_at = p->transform().position();
    EXPECT_TRUE(t.tweens->is_tweening(*p));
    // The flag extends the kill to children, and the return value counts tweens, not objects: C
    // alone accounts for two.
    EXPECT_EQ(t.tweens->kill(*p, true), 3) << "P's move, C's move and C's scale";
    EXPECT_FALSE(t.tweens->is_tweening(*p));
    EXPECT_TRUE(t.tweens->is_tweening(*g));
    t.step(40);
    EXPECT_EQ(t.take_log(), (Lines{"G done", "S done"}));
    EXPECT_EQ(p->transform().position(), p_at) << "a killed tween leaves its target where it was";

    Tween again = t.tweens->move(*s, {1, 1, 1}, 0.5f).on_complete(t.logs("S again"));
    Tween other = t.tweens->move(*g, {1, 1, 1}, 0.5f).on_complete(t.logs("G again"));
    // Two ways to kill, through the handle and through the target object. Each must deactivate the
    // handle and suppress the callback.
    again.kill();
    EXPECT_FALSE(again.active());
    EXPECT_EQ(kill_tweens(*g), 1);
    EXPECT_FALSE(other.active());
    t.step(40);
    EXPECT_EQ(t.take_log(), Lines{});
}

TEST(Tweens, AStaleHandleNeverReachesTheTweenThatReusedItsSlot) {
    TweenWorld t;
    Object* o = t.make("O");
    // A zero-length tween ends in the next step, which frees its slot for the tween made after it.
    Tween first = t.tweens->move(*o, {1, 0, 0}, 0.0f);
    t.step();
    EXPECT_FALSE(first.active());
    Tween second = t.tweens->move(*o, {2, 0, 0}, 0.1f).on_complete(t.logs("second"));
    first.kill();
    // Setters on a finished handle must do nothing. If this one reached the second tween, "stale"
    // would replace "second" in the log.
    first.ease(Ease::linear).on_complete(t.logs("stale"));
    EXPECT_TRUE(second.active());
    t.step(10);
    EXPECT_EQ(t.take_log(), (Lines{"second done"}));
}

TEST(Tweens, DestroyedTargetOrOwnerStopsSilently) {
    TweenWorld t;
    Object* target = t.make("Target");
    Object* kept = t.make("Kept");
    Object* owner_object = t.make("Owner");
    auto* owner = owner_object->add_component<Recorder>();
    // Keeps the owner's updates from filling the log on every frame.
    owner->log_updates = false;
    t.tweens->move(*target, {5, 0, 0}, 0.5f).on_complete(t.logs("target"));
    // The owner sits on a different object from the target, so destroying it leaves Kept alive and
    // tests ownership alone.
    t.tweens->move(*kept, {5, 0, 0}, 0.5f).owned_by(*owner).on_complete(t.logs("owned"));
    t.step(5);
    t.world->destroy(target);
    t.world->destroy(owner_object);
    t.step();
    // Read one step after the destruction, and well before the 30 frames of the tween are over, so
    // any further movement would show.
    const vec3 kept_at = kept->transform().position();
    t.step(60);
    const Lines log = t.take_log();
    // Counts single lines instead of comparing the whole log, so other lines in it do not matter.
    EXPECT_EQ(std::count(log.begin(), log.end(), "target done"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "owned done"), 0);
    EXPECT_EQ(t.tweens->running(), 0u);
    EXPECT_EQ(kept->transform().position(), kept_at) << "the owned tween stopped with its owner";
}

TEST(Tweens, CallbacksMakeTweensForTheNextPassAndKillLaterOnes) {
    TweenWorld t;
    Object* a = t.make("A");
    Object* b = t.make("B");
    // Declared before A's callback, which refers to it, and assigned only after A's tween is made.
    // A therefore comes first in the pass and can kill B before B completes.
    Tween b_move;
    t.tweens->move(*a, {1, 0, 0}, 0.1f).on_complete([&] {
        t.world->log().info("A done");
        t.tweens->scale(*a, vec3(2.0f), 0.2f).ease(Ease::linear).on_complete(t.logs("A scale"));
        b_move.kill();  // B ends in this same pass, later in order: it must not complete
    });
    b_move = t.tweens->move(*b, {1, 0, 0}, 0.1f).on_complete(t.logs("B"));
    int frames = 0;
    // Taking the log also removes "A done", so the later check sees only what the scale writes.
    while (t.take_log().empty() && frames < 20) {
        t.step();
        ++frames;
    }
    EXPECT_EQ(t.tweens->running(), 1u);
    EXPECT_EQ(a->transform().local_scale(), vec3(1.0f)) << "the new tween has not been advanced yet";
    // B was due to arrive in this pass, so standing short of its target proves that the kill took
    // effect before B's last write.
    EXPECT_NE(b->transform().position(), vec3(1, 0, 0));
    // The scale lasts 0.2 s, or 12 frames. Six of them give 1 + (2 - 1) * 0.5 = 1.5, and the seven
    // after that carry it past the end.
    t.step(6);
    EXPECT_NEAR(a->transform().local_scale().x, 1.5f, 1e-3f);
    t.step(7);
    EXPECT_EQ(t.take_log(), (Lines{"A scale done"}));
    EXPECT_EQ(a->transform().local_scale(), vec3(2.0f));
}

TEST(Tweens, OnOneTargetTheOneMadeLastWritesLast) {
    TweenWorld t;
    Object* o = t.make("O");
    t.tweens->move(*o, {1, 0, 0}, 0.3f);
    // Both moves end in the same frame, so the final position depends purely on which one writes
    // second.
    t.tweens->move(*o, {2, 0, 0}, 0.3f);
    t.step(30);
    EXPECT_EQ(o->transform().position(), vec3(2, 0, 0));
}

TEST(Tweens, UnloadingTheSceneDropsItsTweens) {
    TweenWorld t;
    Object* o = t.make("O");
    t.tweens->move(*o, {1, 0, 0}, 0.5f).on_complete(t.logs("O"));
    t.step();
    t.world->unload(*t.world->active_scene());
    // Checked before any step: unloading drops the tweens itself and does not leave them for the
    // next pass.
    EXPECT_EQ(t.tweens->running(), 0u);
    t.step(40);
    EXPECT_FALSE(t.world->log().contains("O done"));
}

TEST(Tweens, ManyAtOnceAfterSettingCapacity) {
    TweenWorld t;
    t.tweens->set_capacity(5000, 5000);
    std::vector<Object*> objects;
    for (int i = 0; i < 5000; ++i) {
        objects.push_back(t.make("O" + std::to_string(i)));
        // Lengths run from 0 to 0.3 s, so the tweens finish in several different frames, and 30
        // steps cover the longest, which needs 18.
        t.tweens->move(*objects.back(), {static_cast<float>(i), 1, 0}, 0.05f * static_cast<float>(i % 7));
    }
    EXPECT_EQ(t.tweens->running(), 5000u);
    t.step(30);
    EXPECT_EQ(t.tweens->running(), 0u);
    // Since 499 leaves 2 when divided by 7, the eleven objects sampled between them cover all
    // seven durations.
    for (int i = 0; i < 5000; i += 499) EXPECT_EQ(objects[i]->transform().position(), vec3(i, 1, 0));
}

TEST(Tweens, WithoutTheServiceShorthandsSkipAndWarnOnce) {
    // A plain TestWorld, on which install_tween has not been called.
    TestWorld t;
    Object* o = t.world->create_object("O");
    bool called = false;
    // The shorthand returns an inactive handle whose setters can still be chained, so game code
    // needs no check for the service.
    Tween tween = tween_move(*o, {1, 0, 0}, 0.1f).ease(Ease::linear).on_complete([&] { called = true; });
    tween_scale(*o, vec3(2.0f), 0.1f);
    EXPECT_FALSE(tween.active());
    tween.kill();
    EXPECT_EQ(kill_tweens(*o, true), 0);
    t.step(20);
    EXPECT_FALSE(called);
    EXPECT_EQ(o->transform().position(), vec3(0.0f));
    // Two tweens were requested, yet one line is logged. It names O because the first request was
    // for O.
    EXPECT_EQ(t.take_log(),
              (Lines{"tweens are not installed (install_tween); the tween of O and later ones are skipped"}));
}

}  // namespace
}  // namespace lt::test
