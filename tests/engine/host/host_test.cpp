// The host on a backend of the test's own: the build list is read before the store is opened, the
// store is written when the persistence says so (a scene change at once), the notice follows the
// writes, and a store handed over to another copy of the game is written once more, then never.
#include "engine/host/host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/world/scene_manager.h"
#include "engine/world/world.h"
#include "tests/support/sample_types.h"

namespace lt::test {
namespace {

const std::string kTown = std::string(LT_SOURCE_DIR) + "/tests/fixtures/cli/town";  // 0: traffic, 1: still

// Counts its writes; can be made to fail.
class CountingBackend final : public StoreBackend {
public:
    struct State {
        int opened = 0, writes = 0;
        bool fail = false;
    };
    explicit CountingBackend(State& state) : state_(state) { ++state_.opened; }
    bool flush(Store& store) override {
        if (!store.has_changes()) return true;
        StoreChanges changes = store.take_changes();
        ++state_.writes;
        if (!state_.fail) return true;
        store.restore_changes(std::move(changes));
        return false;
    }
    std::string last_failure() const override { return state_.fail ? "the disk is full" : ""; }
    std::string where() const override { return "the test"; }

private:
    State& state_;
};

HostOptions options(CountingBackend::State& state, int scene) {
    HostOptions o;
    o.data_dir = kTown;
    o.scene = scene;
    o.more_types = {&register_sample_types};
    o.backend = [&state](Store&, Log&, std::string*) { return std::make_unique<CountingBackend>(state); };
    return o;
}

TEST(Host, WhatCannotBootFailsBeforeTheStoreIsOpened) {
    struct Case {
        const char* name;
        std::string data_dir;
        int scene;
        Host::Failure failure;
        std::string message;  // a part of it
    };
    const Case cases[] = {
        {"a build index the build does not have", kTown, 2, Host::Failure::bad_scene,
         "no scene at build index 2: the build has 2 scenes (0 to 1)"},
        {"a data folder without a build list", std::string(LT_SOURCE_DIR) + "/tests/fixtures", 0,
         Host::Failure::build_list, "scenes/build.json"},
    };
    for (const Case& c : cases) {
        CountingBackend::State state;
        HostOptions o = options(state, c.scene);
        o.data_dir = c.data_dir;
        Host::Failure failure = Host::Failure::none;
        std::string why;
        EXPECT_EQ(Host::boot(GameModule{}, std::move(o), &failure, &why), nullptr) << c.name;
        EXPECT_EQ(failure, c.failure) << c.name;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(state.opened, 0) << c.name;
    }
}

TEST(Host, WritesAtMostOnceASecondAndAtOnceOnASceneChangeWithTheNoticeFollowingTheWrites) {
    CountingBackend::State state;
    Host::Failure failure = Host::Failure::none;
    std::string why;
    auto host = Host::boot(GameModule{}, options(state, 1), &failure, &why);
    ASSERT_NE(host, nullptr) << why;
    World& world = host->world();
    Store& store = host->store();

    store.set_int("Money", 1);
    EXPECT_EQ(host->after_frame(10.0), Persistence::Change::none);
    EXPECT_EQ(state.writes, 1) << "the first change goes at once";
    store.set_int("Money", 2);
    host->after_frame(10.5);
    EXPECT_EQ(state.writes, 1) << "not again within the second";
    world.scenes().load(1);
    world.step(1.0f / 60.0f);
    host->after_frame(10.6);
    EXPECT_EQ(state.writes, 2) << "a scene change writes at once";

    state.fail = true;
    store.set_int("Money", 3);
    EXPECT_EQ(host->after_frame(12.0), Persistence::Change::failing);
    EXPECT_EQ(world.notice(), kNotSavingNotice);
    EXPECT_EQ(host->last_failure(), "the disk is full");
    state.fail = false;
    EXPECT_EQ(host->after_frame(12.5), Persistence::Change::none) << "retried a second later, not sooner";
    EXPECT_EQ(host->after_frame(13.0), Persistence::Change::recovered);
    EXPECT_EQ(world.notice(), "");
    EXPECT_TRUE(host->finish());

    // Another copy takes the store over: one last write when asked, then none.
    store.set_int("Money", 4);
    const int before = state.writes;
    host->stop_saving(true);
    const int writes = state.writes;
    EXPECT_EQ(writes, before + 1);
    store.set_int("Money", 5);
    host->after_frame(20.0);
    EXPECT_TRUE(host->finish());
    EXPECT_EQ(state.writes, writes);
}

}  // namespace
}  // namespace lt::test
