// Frame services are installed before the first frame: one added while the frame steps (by a
// service, a component or a callback) would grow the list being walked, so it is refused with an
// error in the log and the frame goes on with the services it had.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace lt::test {
namespace {

enum class Phase { fixed_step, before_update, component_update, after_sequences, draw };

// A service that counts its frames once it is in.
class Late final : public System {
public:
    void before_update(World&) override { ++frames; }
    int frames = 0;
};

// A service that tries to add a Late in one phase of the frame.
class Adder final : public System {
public:
    explicit Adder(Phase phase) : phase_(phase) {}
    void fixed_step(World& w, float) override { maybe(w, Phase::fixed_step); }
    void before_update(World& w) override { maybe(w, Phase::before_update); }
    void after_sequences(World& w, float) override { maybe(w, Phase::after_sequences); }
    void draw(World& w) override { maybe(w, Phase::draw); }
    bool added = true;  // what add_system said

private:
    void maybe(World& w, Phase p) {
        if (p == phase_) added = w.add_system(std::make_unique<Late>());
    }
    Phase phase_;
};

class AddingComponent final : public Component {
public:
    void on_update() override { added = world().add_system(std::make_unique<Late>()); }
    bool added = true;
};

bool logged_refusal(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        if (line.find("added while the frame steps: refused") != std::string::npos) return true;
    return false;
}

TEST(FrameServices, AddingOneWhileTheFrameStepsIsRefusedInEveryPhase) {
    struct Case {
        const char* name;
        Phase phase;
    };
    const Case cases[] = {{"a fixed step", Phase::fixed_step},
                          {"before the updates", Phase::before_update},
                          {"a component's update", Phase::component_update},
                          {"after the sequences", Phase::after_sequences},
                          {"the drawing", Phase::draw}};
    for (const Case& c : cases) {
        TestWorld t;
        t.world->types().add<AddingComponent>("AddingComponent");
        bool* added = nullptr;
        if (c.phase == Phase::component_update) {
            added = &t.world->create_object("Adds")->add_component<AddingComponent>()->added;
        } else {
            auto adder = std::make_unique<Adder>(c.phase);
            added = &adder->added;
            ASSERT_TRUE(t.world->add_system(std::move(adder))) << c.name << ": before the first frame it goes in";
        }
        t.take_log();
        EXPECT_FALSE(t.world->stepping());
        t.world->step(Time::kFixedStep);  // one fixed step, so every phase runs
        EXPECT_FALSE(t.world->stepping()) << c.name;
        EXPECT_FALSE(*added) << c.name;
        EXPECT_EQ(t.world->system<Late>(), nullptr) << c.name;
        EXPECT_TRUE(logged_refusal(t.take_log())) << c.name;

        // Between frames a service may still be installed, and runs from the next frame on.
        ASSERT_TRUE(t.world->add_system(std::make_unique<Late>())) << c.name;
        t.world->step(Time::kFixedStep);
        ASSERT_NE(t.world->system<Late>(), nullptr) << c.name;
        EXPECT_GE(t.world->system<Late>()->frames, 1) << c.name;
    }
}

// Services that write what they were asked to do, under the name they give, into one shared list.
class Noting final : public System {
public:
    Noting(Service name, const char* label, std::vector<std::string>& notes)
        : name_(name), label_(label), notes_(notes) {}
    Service service() const override { return name_; }
    void fixed_step(World&, float) override { note("fixed"); }
    void before_update(World&) override { note("before"); }
    void after_sequences(World&, float) override { note("after"); }
    void draw(World&) override { note("draw"); }

private:
    void note(const char* step) { notes_.push_back(std::string(step) + " " + label_); }
    Service name_;
    const char* label_;
    std::vector<std::string>& notes_;
};

// The frame calls its services by name in the order it writes them, however they were installed;
// a service of no name comes after the named ones of each step; a second of one name is refused.
TEST(FrameServices, EachStepCallsItsServicesByNameWhateverTheInstallOrder) {
    std::vector<std::string> notes;
    TestWorld t;
    World& w = *t.world;
    ASSERT_TRUE(w.add_system(std::make_unique<Noting>(Service::unnamed, "mine", notes)));
    ASSERT_TRUE(w.add_system(std::make_unique<Noting>(Service::drawing, "drawing", notes)));
    ASSERT_TRUE(w.add_system(std::make_unique<Noting>(Service::particles, "particles", notes)));
    ASSERT_TRUE(w.add_system(std::make_unique<Noting>(Service::camera, "camera", notes)));
    ASSERT_TRUE(w.add_system(std::make_unique<Noting>(Service::tweens, "tweens", notes)));
    ASSERT_TRUE(w.add_system(std::make_unique<Noting>(Service::ui, "ui", notes)));
    ASSERT_TRUE(w.add_system(std::make_unique<Noting>(Service::physics, "physics", notes)));
    t.take_log();
    EXPECT_FALSE(w.add_system(std::make_unique<Noting>(Service::physics, "physics again", notes)));
    const auto log = t.take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("a second frame service of the same name"), std::string::npos) << log[0];

    w.step(Time::kFixedStep);
    const std::vector<std::string> want = {
        "fixed physics", "fixed mine",
        "before physics", "before ui", "before camera", "before mine",
        "after ui", "after tweens", "after particles", "after mine",
        "draw camera", "draw drawing", "draw mine"};
    EXPECT_EQ(notes, want) << "a named service takes part only in the steps the frame names it in";
}

}  // namespace
}  // namespace lt::test
