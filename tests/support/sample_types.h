// Two small component types for scenes of the tests' own (the command-line tool's fixtures and a
// golden picture): a spawner that releases copies of a template at an interval and counts them in a
// store key the scene names, and a mover that drives forward and removes itself after a while. They
// are no part of the game; tests register them beside its types.
#pragma once

#include <string>

#include "engine/lt.h"

namespace lt::test {

class SampleSpawner : public Component {
public:
    TemplateRef Prefab;
    float interval = 0.5f;
    int maxAlive = 20;
    std::string countKey = "Spawned";

    void on_update() override;

private:
    float elapsed_ = 0.0f;
};

class SampleMover : public Component {
public:
    float speed = 2.0f;
    float lifetime = 3.0f;

    void on_start() override;
    void on_update() override;

private:
    Sequence expire();
};

void register_sample_types(Registry& registry);

}  // namespace lt::test
