// Tweens: moves, local moves, scales and jumps of an object's transform to a target over a duration,
// with an ease and a completion callback; and killing the tweens of a target.
//
// Timing. The tween pass runs in the frame's after_sequences hook, after the sequences. A tween made
// at world time t0 takes its start value in the first pass after it is made (a tween made by a
// completion callback: the next frame's pass), then follows the ease, and ends in the first pass
// whose time is at least t0 + delay + duration: the same frame a wait(delay + duration) started
// alongside it resumes. Ending writes exactly the target value, then runs the callback.
//
// Order and overlap. Tweens are advanced in the order they were made; several tweens on the same
// target all run, and the one made last writes last. Completion callbacks run inside the pass, in
// that order; they may make or kill tweens (made ones start next pass; killed ones never complete).
//
// Ends without a callback: kill (of the tween, its target or its owner), a destroyed target, a
// destroyed owner (see Tween::owned_by), and the unloading of the target's scene. Tweens keep
// running on inactive objects.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/tween/ease.h"
#include "engine/world/world.h"

namespace lt {

class Tweens;

// A handle to one tween and the builder of its options. An empty handle (no tween system, or a tween
// that has ended) accepts every call and does nothing.
class Tween {
public:
    Tween() = default;

    // Options, best set in the statement that makes the tween (before its first pass).
    Tween& ease(Ease e);
    // Seconds to wait before starting; the start value is taken when the wait is over.
    Tween& delay(float seconds);
    Tween& on_complete(std::function<void()> callback);
    // The tween ends, without its callback, once the owner is destroyed: for callbacks that use it.
    Tween& owned_by(const Component& owner);

    // Stops where it is, without the callback.
    void kill();
    // Still running or waiting for its delay.
    bool active() const;
    explicit operator bool() const { return active(); }

private:
    friend class Tweens;
    Tween(Tweens* tweens, std::uint32_t id, std::uint32_t generation)
        : tweens_(tweens), id_(id), generation_(generation) {}
    Tweens* tweens_ = nullptr;
    std::uint32_t id_ = 0;
    std::uint32_t generation_ = 0;
};

class Tweens final : public System {
public:
    Service service() const override { return Service::tweens; }
    Tweens() = default;

    // World position to a world target.
    Tween move(Object& target, vec3 world_target, float duration);
    // Local position (relative to the parent) to a local target.
    Tween local_move(Object& target, vec3 local_target, float duration);
    // Local scale to a target.
    Tween scale(Object& target, vec3 local_scale, float duration);
    // World position to a world target in num_jumps hops rising jump_height above the straight line
    // (world +Y). The ease shapes the whole jump: progress along the line and the hops' phase.
    // num_jumps below 1 moves in a straight line.
    Tween jump(Object& target, vec3 world_target, float jump_height, int num_jumps, float duration);

    // Ends every tween of the target, and with include_direct_children those of its direct children
    // too (not deeper), without callbacks. Returns how many ended.
    int kill(const Object& target, bool include_direct_children = false);
    void kill_all();

    // Makes room for that many tweens up front. There are no tween sequences here (a jump is one
    // tween), so the second figure is accepted for the callers' sake and unused.
    void set_capacity(int tweens, int sequences);

    // Tweens running or waiting for their delay.
    std::size_t running() const { return live_; }
    bool is_tweening(const Object& target) const;

    void after_sequences(World& world, float dt) override;
    void scene_unloading(World& world, Scene& scene) override;

private:
    friend class Tween;
    enum class Kind : std::uint8_t { move, local_move, scale, jump };
    struct Record {
        ObjectRef target;
        Ref<Component> owner;
        double start_time = 0.0;  // world time when made
        vec3 from{0.0f};
        vec3 to{0.0f};
        float delay = 0.0f;
        float duration = 0.0f;
        float jump_height = 0.0f;
        std::int32_t jumps = 0;
        std::uint32_t generation = 0;
        Kind kind = Kind::move;
        Ease ease = kDefaultEase;
        bool live = false;
        bool started = false;
    };

    Tween make(Object& target, Kind kind, vec3 to, float duration);
    Record* find(std::uint32_t id, std::uint32_t generation);
    const Record* find(std::uint32_t id, std::uint32_t generation) const;
    void end(std::uint32_t id);
    void apply(Record& r, Object& target, float progress) const;
    void compact();

    std::vector<Record> records_;
    std::vector<std::function<void()>> callbacks_;  // by record, apart from the hot data
    std::vector<std::uint32_t> free_;               // records whose slot can be reused
    std::vector<std::uint32_t> order_;              // live (and newly ended) records, in order made
    std::size_t live_ = 0;
    bool has_ended_ = false;
    double now_ = 0.0;
};

// Adds the tween service to the world's frame.
void install_tween(World& world);
// The world's tween service, or null when it is not installed.
Tweens* find_tweens(World& world);

// Shorthands on the target's world. Without a tween service they log once and return an empty
// handle, so the callback never runs.
Tween tween_move(Object& target, vec3 world_target, float duration);
Tween tween_local_move(Object& target, vec3 local_target, float duration);
Tween tween_scale(Object& target, vec3 local_scale, float duration);
Tween tween_jump(Object& target, vec3 world_target, float jump_height, int num_jumps, float duration);
int kill_tweens(const Object& target, bool include_direct_children = false);

}  // namespace lt
