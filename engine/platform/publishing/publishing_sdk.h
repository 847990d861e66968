// The publishing SDK, as a small local layer: a game registers a ready listener and asks for
// initialisation; both complete on this machine, with no network, nothing logged and nothing that
// waits for them. The listeners run at the start of the next frame.
#pragma once

#include <functional>
#include <vector>

#include "engine/world/world.h"

namespace lt {

class PublishingSdk : public System {
public:
    Service service() const override { return Service::publishing; }
    void add_ready_listener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void initialize() { initialize_asked_ = true; }
    bool ready() const { return ready_; }

    void before_update(World&) override;
    void scene_unloading(World&, Scene&) override { listeners_.clear(); }

private:
    std::vector<std::function<void()>> listeners_;
    bool initialize_asked_ = false;
    bool ready_ = false;
};

// Adds the SDK layer to the world's frame services (install_engine_systems does).
void install_publishing(World& world);
// The world's SDK layer; a world without it gets it here when no frame is stepping (a service
// cannot be added mid-frame), and a world that steps without it has got it wrong: that throws.
PublishingSdk& publishing_sdk(World& world);

}  // namespace lt
