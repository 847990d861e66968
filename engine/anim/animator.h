// The animator and the procedural motions it drives.
//
// An Animator holds named bool parameters and a playback speed. Motions are small components that a
// scene puts on the object they move; each takes its animator from its `animator` field, or else the
// first Animator on its own object or the nearest parent that has one (looked up when it starts).
// A motion with a `parameter` name runs only while that bool is true; with none it always runs.
// Every motion's rate is multiplied by the animator's speed, and a disabled animator holds its
// motions still. A motion without any animator runs at speed 1 when it has no parameter, and not at
// all when it has one (logged once).
//
//   SpinMotion  turns the object about a local axis:   axis (vec3, default 0 1 0),
//               degrees_per_second (default 90). It multiplies the current local rotation, so it
//               adds to whatever else turns the object, and stops where it is when it stops.
//   BobMotion   lifts the local position off its rest and back, once per cycle (a sin^2 curve):
//               axis (vec3, default 0 1 0), amplitude (default 0.1), frequency (cycles per second,
//               default 2).
//   PulseMotion grows the local scale by a factor and back, once per cycle (sin^2):
//               amplitude (fraction of the rest scale, default 0.2), frequency (default 4).
// Bob and pulse own their channel only while they run: the rest is the value the channel has when
// the motion starts running (its parameter turns true); when it stops, the channel is set back to
// exactly that rest, and the phase starts again from 0 next time. They suit a visual child whose
// local placement nothing else drives meanwhile.
//
// Motions are stepped by the animation service (install_anim) in the frame's after_sequences hook,
// after every per-frame step and sequence, in creation order, so they show the parameters as this
// frame left them. Install it after the tween service so motions also see this frame's tweens.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/world/component.h"
#include "engine/world/world.h"

namespace lt {

class Registry;

class Animator : public Component {
public:
    float speed = 1.0f;  // registered field "speed": playback speed

    // Parameters are made on first set; an unknown name reads false.
    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;

private:
    std::vector<std::pair<std::string, bool>> bools_;
};

// The common part of the motions: which animator and which parameter gate them.
class Motion : public Component {
public:
    Ref<Animator> animator;  // registered field "animator", may be null
    std::string parameter;   // registered field "parameter", may be empty

    void on_create() override;
    void on_start() override;
    void on_destroy() override;

    // One frame of motion, from the animation service.
    void advance(float dt);
    // Asks the memory for what advance() will read: the object and the animator's slot first, then
    // the animator, then the animator's object (each once the one before has arrived).
    void prefetch_object() const;
    void prefetch_animator(bool its_object) const;

protected:
    // Runs while the motion is running (scaled_dt already multiplied by the speed); started is true on
    // the first frame of a run.
    virtual void run(float scaled_dt, bool started) = 0;
    // The motion stops running (its parameter turned false).
    virtual void halt() {}

private:
    Animator* resolve_animator();
    Ref<Animator> found_;
    bool searched_ = false;
    bool running_ = false;
};

class SpinMotion final : public Motion {
public:
    vec3 axis{0.0f, 1.0f, 0.0f};
    float degrees_per_second = 90.0f;

protected:
    void run(float scaled_dt, bool started) override;
};

class BobMotion final : public Motion {
public:
    vec3 axis{0.0f, 1.0f, 0.0f};
    float amplitude = 0.1f;
    float frequency = 2.0f;

protected:
    void run(float scaled_dt, bool started) override;
    void halt() override;

private:
    vec3 rest_{0.0f};
    float phase_ = 0.0f;
};

class PulseMotion final : public Motion {
public:
    float amplitude = 0.2f;
    float frequency = 4.0f;

protected:
    void run(float scaled_dt, bool started) override;
    void halt() override;

private:
    vec3 rest_{1.0f};
    float phase_ = 0.0f;
};

// Steps every motion once per frame.
class AnimSystem final : public System {
public:
    Service service() const override { return Service::animation; }
    void add(Motion& motion) { motions_.emplace_back(&motion); }
    std::size_t motion_count() const { return motions_.size(); }
    void after_sequences(World& world, float dt) override;

private:
    std::vector<Ref<Motion>> motions_;  // creation order; emptied handles are dropped when stepped
};

// Registers Animator, SpinMotion, BobMotion and PulseMotion.
void register_anim(Registry& registry);
// Adds the animation service to the world's frame.
void install_anim(World& world);

}  // namespace lt
