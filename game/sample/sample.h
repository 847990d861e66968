// The stand-in scene's components: a spawner that releases copies of a template at an interval and
// counts them in the store, and a mover that drives forward and removes itself after a while. They
// keep the engine demonstrable (and the command-line tool testable) with nothing of the game built.
#pragma once

#include "engine/lt.h"

namespace game {

class SampleSpawner : public lt::Component {
public:
    lt::TemplateRef Prefab;
    float interval = 0.5f;
    int maxAlive = 20;
    std::string countKey = "Spawned";

    void on_update() override;

private:
    float elapsed_ = 0.0f;
};

class SampleMover : public lt::Component {
public:
    float speed = 2.0f;
    float lifetime = 3.0f;

    void on_start() override;
    void on_update() override;

private:
    lt::Sequence expire();
};

void register_sample(lt::Registry& registry);

}  // namespace game
