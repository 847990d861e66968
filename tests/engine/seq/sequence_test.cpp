// Timed sequences: when they resume, and how they end with their component.
#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace lt::test {
namespace {

using Lines = std::vector<std::string>;

struct Timed : Component {
    // Shared by all sequences on the component, so two counters add to the same number.
    int steps = 0;
    // Passes through the three kinds of wait, logging the frame in which each one resumes.
    Sequence waits(float seconds) {
        log().info("begin");
        co_await wait(seconds);
        log().info("after wait f" + std::to_string(world().time().frame));
        co_await nextFrame();
        log().info("next f" + std::to_string(world().time().frame));
        co_await endOfFrame();
        log().info("end f" + std::to_string(world().time().frame));
    }
    Sequence counter(std::string name) {
        // Does not end by itself. It stops only when the scheduler drops it, so a silent log after
        // that proves the drop.
        for (;;) {
            co_await wait(0.1f);
            ++steps;
            log().info(name);
        }
    }
    Sequence deactivate_self() {
        co_await nextFrame();
        // Runs from inside the sequence, whose body carries on to its next co_await; only there
        // can it be ended.
        object().set_active(false);
        log().info("still running after deactivating");
        co_await nextFrame();
        log().info("must not resume");
    }
};

struct SeqWorld : TestWorld {
    // The type is registered before make() adds the component.
    SeqWorld() { world->types().add<Timed>("Timed"); }
    Timed* make(const std::string& name = "T") { return world->create_object(name)->add_component<Timed>(); }
};

TEST(Sequence, RunsAtOnceToItsFirstWaitThenResumesInTheFrameItsTimeComes) {
    SeqWorld t;
    Timed* c = t.make();
    t.step();  // frame 1
    // Empties the log so that the next check sees only what starting the sequence writes.
    t.take_log();
    c->start_sequence(c->waits(0.04f), "waits");
    EXPECT_EQ(t.take_log(), (Lines{"begin"}));
    // Started after frame 1 (t=1/60): due at 0.0567 s, so frame 3 (0.05) is early and frame 4 resumes.
    t.step(3);
    EXPECT_EQ(t.take_log(), (Lines{"after wait f4"}));
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"next f5", "end f5"}));
    EXPECT_EQ(t.world->scheduler().running(), 0u);
}

TEST(Sequence, AZeroWaitResumesNextFrameNotInTheSamePass) {
    SeqWorld t;
    Timed* c = t.make();
    c->start_sequence(c->waits(0.0f), "waits");
    t.take_log();
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"after wait f1"})) << "started before frame 1, so frame 1's pass resumes it";
    t.step();
    EXPECT_EQ(t.take_log(), (Lines{"next f2", "end f2"}));
}

TEST(Sequence, SeveralPendingOnOneComponent) {
    SeqWorld t;
    Timed* c = t.make();
    c->start_sequence(c->counter("a"), "a");
    c->start_sequence(c->counter("b"), "b");
    EXPECT_EQ(t.world->scheduler().names_owned_by(*c), (std::vector<std::string>{"a", "b"}));
    // One 0.1 s wait has passed and the second, due near 0.2 s, has not. Each counter logs once,
    // in the order they were started, and together they bring steps to 2.
    t.step(7);  // 0.1166 s
    EXPECT_EQ(t.take_log(), (Lines{"a", "b"}));
    EXPECT_EQ(c->steps, 2);
}

TEST(Sequence, DroppedUnresumedWhenTheObjectIsDestroyed) {
    SeqWorld t;
    Timed* c = t.make();
    c->start_sequence(c->counter("tick"), "tick");
    t.step(7);
    t.take_log();
    t.world->destroy(&c->object());
    t.step();  // the destroy happens at the end of this frame; the wait is not due yet
    // Half a second, long enough for several ticks had the sequence survived.
    t.step(30);
    EXPECT_EQ(t.take_log(), Lines{});
    EXPECT_EQ(t.world->scheduler().running(), 0u);
}

TEST(Sequence, DroppedWhenTheObjectOrAParentIsDeactivatedAndNotRestartedByReactivation) {
    SeqWorld t;
    Object* parent = t.world->create_object("P");
    Timed* c = t.world->create_object("T", parent)->add_component<Timed>();
    c->start_sequence(c->counter("tick"), "tick");
    parent->set_active(false);
    // Checked without a step in between: deactivating the parent drops the child's sequence at
    // once.
    EXPECT_EQ(t.world->scheduler().running(), 0u);
    parent->set_active(true);
    t.step(30);
    EXPECT_EQ(t.take_log(), Lines{});
    // Starting one on an inactive object does nothing.
    parent->set_active(false);
    c->start_sequence(c->counter("tick"), "tick");
    EXPECT_EQ(t.world->scheduler().running(), 0u);
}

TEST(Sequence, DeactivatingItsOwnObjectEndsItAtItsNextWait) {
    SeqWorld t;
    Timed* c = t.make();
    c->start_sequence(c->deactivate_self(), "self");
    // Frame 1 resumes it and deactivates the object. Frame 2 is where the last line would have
    // been logged, and the third step leaves room for a late one.
    t.step(3);
    EXPECT_EQ(t.take_log(), (Lines{"still running after deactivating"}));
    EXPECT_EQ(t.world->scheduler().running(), 0u);
}

TEST(Sequence, DisablingTheComponentKeepsItsSequences) {
    SeqWorld t;
    Timed* c = t.make();
    c->start_sequence(c->counter("tick"), "tick");
    // Unlike deactivating the object, this stops neither the pending wait nor its resumption.
    c->set_enabled(false);
    t.step(7);
    EXPECT_EQ(t.take_log(), (Lines{"tick"}));
}

}  // namespace
}  // namespace lt::test
