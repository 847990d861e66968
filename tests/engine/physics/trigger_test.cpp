// Trigger pairs: enter / stay / leave over fixed steps, their order, ends by destroy, deactivation and
// disabling, and callbacks that change the world while the step reports.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_world.h"

namespace lt::test {
namespace {

using Lines = PhysicsWorld::Lines;

// Places box and sphere colliders in small worlds, runs fixed steps and compares the logged lines
// with an exact list, so order counts as much as content. A pair needs at least one trigger; it
// enters on the first overlapping step, stays on later ones and leaves when the overlap ends. The
// tests go from plain movement to which colliders pair, how a pair ends when one side goes away,
// and callbacks that alter the world during a report. Table cases each get a fresh world, so no
// pair carries over.
TEST(PhysicsTriggers, EnterOnFirstStepStayOnLaterStepsLeaveWhenApart) {
    PhysicsWorld t;
    t.box("T", vec3(0), vec3(2), true);
    Object* b = t.box("B", vec3(-3, 0, 0), vec3(1));
    // T spans -1 to 1 and B is 1 wide, so they overlap while B's centre is nearer than 1.5: x = -1
    // is in, x = 2 is out. The empty row at 3 shows that the leave comes once, and the return to 0
    // must enter again.
    const std::vector<std::pair<float, Lines>> steps = {
        {-2.0f, {}},
        {-1.0f, {"T.enter(B)", "B.enter(T)"}},
        {0.0f, {"T.stay(B)", "B.stay(T)"}},
        {1.0f, {"T.stay(B)", "B.stay(T)"}},
        {2.0f, {"T.leave(B)", "B.leave(T)"}},
        {3.0f, {}},
        {0.0f, {"T.enter(B)", "B.enter(T)"}},
    };
    for (const auto& [x, expected] : steps) {
        b->transform().set_position(vec3(x, 0, 0));
        EXPECT_EQ(t.fixed_step_log(), expected) << "box at x = " << x;
    }
}

TEST(PhysicsTriggers, SeveralStepsInOneFrameEnterOnceThenStay) {
    PhysicsWorld t;
    t.box("T", vec3(0), vec3(2), true);
    t.box("B", vec3(0), vec3(1));
    t.take_log();
    // One call covers three fixed steps: the first gives two enter lines, the other two give two
    // stay lines each, six in all.
    t.world->step(3 * Time::kFixedStep);
    EXPECT_EQ(t.take_log(), (Lines{"T.enter(B)", "B.enter(T)", "T.stay(B)", "B.stay(T)", "T.stay(B)", "B.stay(T)"}));
}

TEST(PhysicsTriggers, EntersThenStaysThenLeavesEachInCreationOrder) {
    PhysicsWorld t;
    Object* a = t.box("A", vec3(0), vec3(1));
    t.box("T", vec3(0), vec3(4), true);
    Object* b = t.box("B", vec3(0.5f, 0, 0), vec3(1));
    Object* c = t.box("C", vec3(-0.5f, 0, 0), vec3(1));
    Object* d = t.box("D", vec3(10, 0, 0), vec3(1));
    EXPECT_EQ(t.fixed_step_log(), (Lines{"A.enter(T)", "T.enter(A)", "T.enter(B)", "B.enter(T)", "T.enter(C)",
                                         "C.enter(T)"}))
        << "in a pair the older collider's object hears first";
    // B goes out and D comes in within one step, so all three kinds share a log. D enters ahead of
    // A's stay although D is the youngest: the kind sorts first, creation order only within a
    // kind.
    b->transform().set_position(vec3(10, 0, 0));
    d->transform().set_position(vec3(1, 0, 0));
    EXPECT_EQ(t.fixed_step_log(), (Lines{"T.enter(D)", "D.enter(T)", "A.stay(T)", "T.stay(A)", "T.stay(C)",
                                         "C.stay(T)", "T.leave(B)", "B.leave(T)"}));
    a->transform().set_position(vec3(10, 0, 0));
    c->transform().set_position(vec3(10, 0, 0));
    EXPECT_EQ(t.fixed_step_log(), (Lines{"T.stay(D)", "D.stay(T)", "A.leave(T)", "T.leave(A)", "T.leave(C)",
                                         "C.leave(T)"}));
}

TEST(PhysicsTriggers, WhichCollidersPair) {
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&)> build;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {"two triggers", [](PhysicsWorld& t) {
             t.box("A", vec3(0), vec3(1), true);
             t.sphere("B", vec3(0.9f, 0, 0), 0.5f, true);
         },
         {"A.enter(B)", "B.enter(A)"}},
        {"two solids never", [](PhysicsWorld& t) {
             t.box("A", vec3(0), vec3(1));
             t.box("B", vec3(0.5f, 0, 0), vec3(1));
         },
         {}},
        {"colliders of one object never", [](PhysicsWorld& t) {
             Object* a = t.box("A", vec3(0), vec3(1), true);
             a->add_component<SphereCollider>();
         },
         {}},
        {"a child inside its parent's trigger", [](PhysicsWorld& t) {
             Object* p = t.box("P", vec3(0), vec3(3), true);
             t.box("C", vec3(0.5f, 0, 0), vec3(0.5f), false, p);
         },
         {"P.enter(C)", "C.enter(P)"}},
        {"sphere trigger against a rotated box corner", [](PhysicsWorld& t) {
             // A unit box turned 45 degrees about y reaches sqrt(0.5) along x.
             Object* b = t.box("B", vec3(0), vec3(1));
             b->transform().set_euler_angles(vec3(0, 45, 0));
             // The sphere starts at x = 0.70, just inside the corner at about 0.707. Unrotated,
             // the box would end at 0.5 and miss it.
             t.sphere("S", vec3(0.70f + 0.25f, 0, 0), 0.25f, true);
         },
         {"B.enter(S)", "S.enter(B)"}},
        {"sphere just past the rotated corner", [](PhysicsWorld& t) {
             Object* b = t.box("B", vec3(0), vec3(1));
             b->transform().set_euler_angles(vec3(0, 45, 0));
             // This one starts at 0.72, so the two cases bracket the corner within 0.02.
             t.sphere("S", vec3(0.72f + 0.25f, 0, 0), 0.25f, true);
         },
         {}},
        {"scaled parent scales the child's box", [](PhysicsWorld& t) {
             Object* p = t.world->create_object("P");
             p->transform().set_local_scale(vec3(4, 1, 1));
             t.box("B", vec3(0), vec3(1), false, p);  // 4 wide: reaches x = 2
             // The sphere starts at 2.3 - 0.4 = 1.9, inside the scaled reach of 2 but well past
             // the 0.5 of an unscaled box.
             t.sphere("S", vec3(2.3f, 0, 0), 0.4f, true);
         },
         {"B.enter(S)", "S.enter(B)"}},
        {"disabled collider", [](PhysicsWorld& t) {
             t.box("A", vec3(0), vec3(1), true)->get_component<BoxCollider>()->set_enabled(false);
             t.box("B", vec3(0), vec3(1));
         },
         {}},
        {"inactive object", [](PhysicsWorld& t) {
             t.box("A", vec3(0), vec3(1), true);
             t.box("B", vec3(0), vec3(1))->set_active(false);
         },
         {}},
        {"a template never, its copy does", [](PhysicsWorld& t) {
             t.box("A", vec3(0), vec3(1), true);
             Object* tpl = t.make_template("Tpl");
             t.world->build_component(*tpl, t.world->types().of<BoxCollider>());
             t.world->build_component(*tpl, t.world->types().of<TriggerProbe>());
             // The template carries the same collider and probe as its copy; the new name lets the
             // log tell which of them took part.
             t.world->spawn(tpl, vec3(0.5f, 0, 0), identity_rotation())->set_name("Copy");
         },
         {"A.enter(Copy)", "Copy.enter(A)"}},
        {"a plain Collider has no shape", [](PhysicsWorld& t) {
             t.box("A", vec3(0), vec3(1), true);
             Object* b = t.world->create_object("B");
             b->add_component<Collider>();
             // With a probe listening, the empty log comes from the missing shape and not from a
             // missing listener.
             b->add_component<TriggerProbe>();
         },
         {}},
    };
    for (const Case& c : cases) {
        PhysicsWorld t;
        c.build(t);
        EXPECT_EQ(t.fixed_step_log(), c.expected) << c.name;
    }
}

// One side of an overlapping pair goes away; who hears the leave, and when.
TEST(PhysicsTriggers, PairEndsWhenEitherSideGoesAway) {
    // The ways differ in who can still hear. Destroying or deactivating an object silences its own
    // probe, so one leave line remains; removing or disabling just the collider leaves the probe
    // listening, and both sides report.
    enum class How { destroy_object, destroy_parent, destroy_collider, deactivate, deactivate_parent, disable };
    struct Case {
        const char* name;
        How how;
        bool trigger_side;      // act on the trigger (else on the solid)
        Lines frame;            // the lines of the next frame
        bool reversible;        // undoing it enters again
    };
    const std::vector<Case> cases = {
        // A destroyed object still counts until the end of its frame: it stays, then the other leaves.
        {"destroy solid", How::destroy_object, false, {"T.stay(B)", "B.stay(T)", "T.leave(B)"}, false},
        {"destroy trigger", How::destroy_object, true, {"T.stay(B)", "B.stay(T)", "B.leave(T)"}, false},
        {"destroy solid's parent", How::destroy_parent, false, {"T.stay(B)", "B.stay(T)", "T.leave(B)"}, false},
        {"destroy only the solid's collider", How::destroy_collider, false,
         {"T.stay(B)", "B.stay(T)", "T.leave(B)", "B.leave(T)"}, false},
        {"destroy only the trigger's collider", How::destroy_collider, true,
         {"T.stay(B)", "B.stay(T)", "T.leave(B)", "B.leave(T)"}, false},
        {"deactivate solid", How::deactivate, false, {"T.leave(B)"}, true},
        {"deactivate trigger", How::deactivate, true, {"B.leave(T)"}, true},
        {"deactivate trigger's parent", How::deactivate_parent, true, {"B.leave(T)"}, true},
        {"disable solid's collider", How::disable, false, {"T.leave(B)", "B.leave(T)"}, true},
        {"disable trigger's collider", How::disable, true, {"T.leave(B)", "B.leave(T)"}, true},
    };
    for (const Case& c : cases) {
        PhysicsWorld t;
        Object* tp = t.world->create_object("TP");
        Object* bp = t.world->create_object("BP");
        Object* trig = t.box("T", vec3(0), vec3(2), true, tp);
        Object* solid = t.box("B", vec3(0), vec3(1), false, bp);
        // Lets the pair enter first, so the frame compared below starts from an existing overlap.
        t.fixed_steps();
        Object* target = c.trigger_side ? trig : solid;
        Object* parent = c.trigger_side ? tp : bp;
        switch (c.how) {
            case How::destroy_object: t.world->destroy(target); break;
            case How::destroy_parent: t.world->destroy(parent); break;
            case How::destroy_collider: t.world->destroy(target->get_component<Collider>()); break;
            case How::deactivate: target->set_active(false); break;
            case How::deactivate_parent: parent->set_active(false); break;
            case How::disable: target->get_component<Collider>()->set_enabled(false); break;
        }
        EXPECT_EQ(t.fixed_step_log(), c.frame) << c.name;
        EXPECT_EQ(t.physics().pair_count(), 0u) << c.name;
        EXPECT_EQ(t.fixed_step_log(), Lines{}) << c.name << ": nothing more";
        // The destroying cases stop here, because the lines below use the target, its parent and
        // its collider, which may be gone.
        if (!c.reversible) continue;
        // Just one of these three was switched off, so setting all of them undoes any case.
        // Nothing has moved, yet the pair must enter again instead of staying.
        target->set_active(true);
        parent->set_active(true);
        target->get_component<Collider>()->set_enabled(true);
        EXPECT_EQ(t.fixed_step_log(), (Lines{"T.enter(B)", "B.enter(T)"})) << c.name << ": undone";
    }
}

// Callbacks that change the world while a step reports; every later call re-checks its handles.
TEST(PhysicsTriggers, CallbacksMayChangeTheWorldWhileAStepReports) {
    struct Case {
        const char* name;
        // Runs on T's probe in the middle of the report, before B's turn, so a change made here
        // can decide whether B hears its own enter.
        std::function<void(TriggerProbe&, Collider&)> trigger_on_enter;
        Lines first_frame;  // two fixed steps
        Lines second_frame;
    };
    // Destroying waits for the end of the frame, so the second step still gives stays.
    // Deactivating works at once: B misses its enter and T alone hears the leave. Disabling or
    // moving away shows at the next step, so B hears both its enter and its leave.
    const std::vector<Case> cases = {
        {"destroy the other side: it still counts until the frame ends",
         [](TriggerProbe& self, Collider& other) { self.world().destroy(&other.object()); },
         {"T.enter(B)", "B.enter(T)", "T.stay(B)", "B.stay(T)", "T.leave(B)"},
         {}},
        {"destroy itself", [](TriggerProbe& self, Collider&) { self.world().destroy(&self.object()); },
         {"T.enter(B)", "B.enter(T)", "T.stay(B)", "B.stay(T)", "B.leave(T)"},
         {}},
        {"deactivate the other side: it does not hear its enter",
         [](TriggerProbe&, Collider& other) { other.object().set_active(false); },
         {"T.enter(B)", "T.leave(B)"},
         {}},
        {"disable the other collider: the pair ends next step",
         [](TriggerProbe&, Collider& other) { other.set_enabled(false); },
         {"T.enter(B)", "B.enter(T)", "T.leave(B)", "B.leave(T)"},
         {}},
        {"move the other side away",
         [](TriggerProbe&, Collider& other) { other.transform().set_position(vec3(10, 0, 0)); },
         {"T.enter(B)", "B.enter(T)", "T.leave(B)", "B.leave(T)"},
         {}},
        {"spawn a solid inside: it enters at the next step",
         [](TriggerProbe& self, Collider& other) {
             // N's own enter calls this too; without the name check each new N would spawn
             // another.
             if (other.object().name() != "B") return;
             // N keeps the position a new object gets, which lies inside T. It enters at the
             // second step, ahead of B's stay because enters go first; the second frame then has
             // two steps of four stay lines.
             Object* n = self.world().create_object("N");
             n->add_component<BoxCollider>();
             n->add_component<TriggerProbe>();
         },
         {"T.enter(B)", "B.enter(T)", "T.enter(N)", "N.enter(T)", "T.stay(B)", "B.stay(T)"},
         {"T.stay(B)", "B.stay(T)", "T.stay(N)", "N.stay(T)", "T.stay(B)", "B.stay(T)", "T.stay(N)", "N.stay(T)"}},
    };
    for (const Case& c : cases) {
        PhysicsWorld t;
        t.box("T", vec3(0), vec3(2), true)->get_component<TriggerProbe>()->on_enter = c.trigger_on_enter;
        t.box("B", vec3(0), vec3(1));
        t.take_log();
        // Both steps belong to one frame, so an object destroyed in the first still counts in the
        // second, and its leave closes this log.
        t.world->step(2 * Time::kFixedStep);
        EXPECT_EQ(t.take_log(), c.first_frame) << c.name;
        t.world->step(2 * Time::kFixedStep);
        EXPECT_EQ(t.take_log(), c.second_frame) << c.name;
    }
}

TEST(PhysicsTriggers, DestroyingAColliderInsideALeaveCallbackIsSafe) {
    // A leave that destroys the other side while that side is being destroyed anyway, and a leave
    // chain: destroying B makes T destroy C, whose own pair then ends.
    PhysicsWorld t;
    Object* trig = t.box("T", vec3(0), vec3(4), true);
    Object* b = t.box("B", vec3(0), vec3(1));
    t.box("C", vec3(1, 0, 0), vec3(1));
    trig->get_component<TriggerProbe>()->on_leave = [](TriggerProbe& self, Collider& other) {
        // The name check lets only B's leave act; T's leave of C comes through here as well and
        // does nothing more.
        if (other.object().name() == "B") self.world().destroy(self.world().find("C"));
    };
    t.fixed_steps();
    t.world->destroy(b);
    // C is destroyed only once B's leave is reported, so both pairs still stay in this step, and
    // T's leave of C follows in the same log. B and C log no leave, as their objects are the ones
    // going away.
    EXPECT_EQ(t.fixed_step_log(), (Lines{"T.stay(B)", "B.stay(T)", "T.stay(C)", "C.stay(T)", "T.leave(B)",
                                         "T.leave(C)"}));
    EXPECT_EQ(t.physics().pair_count(), 0u);
    EXPECT_EQ(t.physics().collider_count(), 1u);
}

TEST(PhysicsTriggers, UnloadingTheSceneEndsPairsSilently) {
    PhysicsWorld t;
    t.box("T", vec3(0), vec3(2), true);
    t.box("B", vec3(0), vec3(1));
    t.fixed_steps();
    // Clears the earlier lines, so an empty log below means that unloading a live pair reported
    // nothing.
    t.take_log();
    t.world->unload(*t.world->active_scene());
    EXPECT_EQ(t.take_log(), Lines{});
    EXPECT_EQ(t.physics().collider_count(), 0u);
    EXPECT_EQ(t.physics().pair_count(), 0u);
}

TEST(PhysicsTriggers, CollidersMadeBeforeThePhysicsJoinWhenItIsInstalled) {
    TestWorld t;
    register_physics(t.world->types());
    t.world->types().add<TriggerProbe>("TriggerProbe");
    for (const char* name : {"T", "B"}) {
        Object* o = t.world->create_object(name);
        // Comparing a const char* with a literal would compare addresses, hence the std::string. T
        // becomes the trigger and B stays solid; neither is moved, so they overlap.
        o->add_component<BoxCollider>()->is_trigger = std::string(name) == "T";
        o->add_component<TriggerProbe>();
    }
    install_physics(*t.world);
    install_physics(*t.world);  // once only
    ASSERT_NE(physics(*t.world), nullptr);
    // Both earlier colliders are picked up, and the second install does not add them again, which
    // would give 4.
    EXPECT_EQ(physics(*t.world)->collider_count(), 2u);
    t.take_log();
    t.world->step(Time::kFixedStep);
    EXPECT_EQ(t.take_log(), (Lines{"T.enter(B)", "B.enter(T)"}));
}

}  // namespace
}  // namespace lt::test
