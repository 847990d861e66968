// A small world for engine tests: an in-memory store, a component that writes its callbacks to the
// engine log, and helpers to step frames.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/lt.h"
#include "engine/host/host.h"

namespace lt::test {

// Writes "<object name>.<callback>" to the log for every callback.
class Recorder : public Component {
public:
    ObjectRef target;   // an object reference, for clone tests
    Ref<Recorder> peer;  // a component reference, for clone tests
    int value = 0;

    void on_create() override { note("create"); }
    void on_start() override { note("start"); }
    void on_update() override {
        if (log_updates) note("update");
    }
    void on_destroy() override { note("destroy"); }
    void note(const std::string& what) { log().info(object().name() + "." + what); }
    bool log_updates = true;
};

struct TestWorld {
    Store store;
    std::unique_ptr<World> world;
    static constexpr float kDt = 1.0f / 60.0f;

    // With engine_services, the engine's own types and frame services are installed as in the game.
    explicit TestWorld(bool engine_services = false)
        : TestWorld(engine_services ? std::optional<GameModule>(GameModule{}) : std::nullopt) {}
    // With the engine's types and services and the game's (the game's tests).
    explicit TestWorld(const GameModule& game) : TestWorld(std::optional<GameModule>(game)) {}

private:
    explicit TestWorld(std::optional<GameModule> game) : world(std::make_unique<World>(store)) {
        if (game) install_game(*world, *game);
        world->types()
            .add<Recorder>("Recorder")
            .field("target", &Recorder::target)
            .field("peer", &Recorder::peer)
            .field("value", &Recorder::value)
            .field("log_updates", &Recorder::log_updates);
        world->set_active_scene(std::make_unique<Scene>());
    }

public:
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->step(kDt);
    }
    // The log lines since the last call.
    std::vector<std::string> take_log() {
        std::vector<std::string> out(world->log().lines().begin(), world->log().lines().end());
        world->log().clear();
        return out;
    }
    // A template (never live) built into the active scene.
    Object* make_template(const std::string& name, Object* parent = nullptr) {
        return world->build_object(*world->active_scene(), name, parent, true);
    }
};

}  // namespace lt::test
