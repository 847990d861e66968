// The physics service: fixed steps that move rigid bodies, place colliders and report trigger pairs,
// and the queries game code asks (sphere overlap, ray cast).
//
// Each fixed step (0.02 s), in this order:
//   1. rigid bodies that are not kinematic add velocity × dt (and gravity when asked) to their position;
//   2. every collider is placed from its object's current transform (see Collider);
//   3. pairs are found where at least one side is a trigger and the shapes touch. Colliders on the same
//      object never pair; a child's collider does pair with its parent's;
//   4. callbacks, on every enabled component of an active object on each side, with the other side's
//      collider: first on_trigger_enter for new pairs, then on_trigger_stay for pairs that also
//      touched at the previous step, then on_trigger_leave for pairs that ended. Within each group
//      pairs go in the order of their colliders' creation (the older collider of a pair, then the
//      younger, decides); for one pair the older collider's object hears first. So a pair gets enter
//      at its first step and stay from the second on, never both in one step.
// A pair ends when the shapes part, or when either collider is disabled or its object deactivated
// (the leave comes at the next step, to whichever side can still hear it). A collider that is to be
// destroyed still counts until the end of the frame; when it really goes, its pairs end at once and
// the other side hears the leave with the dying collider as `other` (it still exists then). The dying
// side hears nothing, unless only the collider goes: then the rest of its object hears it too.
// Unloading a scene ends its pairs silently. Callbacks may destroy, deactivate, spawn or move
// anything: they run from a snapshot taken before the first call, every handle is checked again
// before each call, and what a callback changes is seen at the next step.
//
// Queries see colliders where the physics last placed them: at the last fixed step, or at the start of
// this frame's updates when no step ran this frame, or at an explicit sync_transforms(). Colliders
// created since then, and a character mover that has moved, are seen where they are now.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/intern.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/broad_phase.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shapes.h"

namespace lt {

class Registry;

enum class QueryTriggers : std::uint8_t { include, ignore };

struct RaycastHit {
    Collider* collider = nullptr;
    vec3 point{0.0f};
    float distance = 0.0f;
    vec3 normal{0.0f};
};

class Physics final : public System {
public:
    explicit Physics(World& world) : world_(world) {}

    void fixed_step(World& world, float dt) override;
    void before_update(World& world) override;
    void scene_unloading(World& world, Scene& scene) override;

    // The colliders taking part whose shapes touch the sphere, on objects whose layer is in the mask,
    // oldest first. The second form fills `out` (cleared first) and returns its size, for probes that
    // run every frame.
    std::vector<Collider*> overlap_sphere(vec3 center, float radius, LayerMask mask,
                                          QueryTriggers triggers = QueryTriggers::include);
    std::size_t overlap_sphere(vec3 center, float radius, LayerMask mask, std::vector<Collider*>& out,
                               QueryTriggers triggers = QueryTriggers::include);
    // The nearest collider the ray enters within max_distance (may be infinite); a tie goes to the
    // older collider. Colliders that contain the ray's origin are not hit.
    std::optional<RaycastHit> raycast(const Ray& ray, float max_distance, LayerMask mask,
                                      QueryTriggers triggers = QueryTriggers::include);

    // Places every collider at its object's current transform now.
    void sync_transforms();

    vec3 gravity{0.0f, -9.81f, 0.0f};

    std::size_t collider_count() const { return slots_.size(); }
    std::size_t pair_count() const { return pairs_.size(); }
    // True when the two colliders formed a trigger pair at the last step.
    bool touching(const Collider& a, const Collider& b) const;
    float cell_size() const { return grid_.cell_size(); }

    // Hears every trigger callback made to a component that implements it, as it is made (for
    // recording a run); an empty function stops it.
    using TriggerTrace = std::function<void(TriggerCallbacks callback, Component& receiver, Collider& other)>;
    void set_trigger_trace(TriggerTrace trace) { trace_ = std::move(trace); }

    // --- For colliders, bodies and the mover ------------------------------------------------------
    void add(Collider& collider);
    void remove(Collider& collider);
    // Places one collider at its object's current transform (the mover, after a move).
    void refresh(Collider& collider);
    void add(Rigidbody& body);
    void remove(Rigidbody& body);
    // The placed shapes of solid colliders taking part whose bounds touch the area, leaving out the
    // colliders of `mover` and of its children.
    void collect_solids(const Aabb& area, const Object& mover, std::vector<WorldShape>& out);
    const WorldShape& placed_shape(const Collider& collider) const { return shapes_[collider.slot_]; }

private:
    enum : std::uint8_t { kTakesPart = 1, kTrigger = 2, kLoose = 4, kLarge = 8 };
    struct Slot {
        Aabb box;
        Collider* collider = nullptr;
        Object* owner = nullptr;
        std::uint64_t serial = 0;
        std::uint32_t stamp = 0;
        std::uint32_t pairs = 0;  // pairs this collider is in now
        std::uint8_t flags = 0;
    };
    struct Pair {
        std::uint64_t lo = 0, hi = 0;  // the two colliders' creation serials, older first
        Ref<Collider> a, b;            // a is the older
    };
    enum class Event : std::uint8_t { enter, stay, leave };
    struct Pending {
        Event kind;
        Ref<Collider> a, b;
        std::uint32_t a_begin, a_end, b_begin, b_end;  // receivers of each side
    };

    void place(std::uint32_t slot);
    void mark_loose(std::uint32_t slot);
    // Colliders that joined or moved since the grid was built are taken where they are now.
    void place_loose();
    void rebuild_grid();
    void integrate_bodies(float dt);
    void find_pairs();
    void deliver();
    void snapshot_receivers(const Object& object, std::uint32_t& begin, std::uint32_t& end);
    std::uint32_t next_stamp();
    // Calls f(slot) once for every slot whose placed bounds touch the area.
    template <class F>
    void visit(const Aabb& area, F&& f);

    World& world_;
    std::vector<Slot> slots_;
    std::vector<WorldShape> shapes_;  // by slot
    std::vector<Rigidbody*> bodies_;
    HashGrid grid_;
    std::vector<HashGrid::Entry> entries_;  // scratch for the grid build
    std::vector<std::uint32_t> large_;      // slots too big for the grid
    std::vector<std::uint32_t> loose_;      // slots placed since the grid was built
    std::vector<float> extents_;            // scratch for choosing the cell size
    std::size_t cell_chosen_for_ = 0;       // collider count when the cell size was last chosen
    float cell_ = 1.0f;
    std::uint32_t stamp_ = 0;

    std::vector<Pair> pairs_;  // the pairs of the last step, by (lo, hi)
    std::vector<Pair> found_;  // scratch
    std::vector<std::uint8_t> scratch_new_;
    std::vector<std::uint32_t> scratch_gone_;
    std::vector<std::uint32_t> scratch_slots_;
    std::vector<Pending> events_;
    std::vector<Ref<Component>> receivers_;
    std::uint64_t placed_frame_ = ~std::uint64_t{0};
    TriggerTrace trace_;
};

// The world's physics, or null when it was not installed.
Physics* physics(World& world);

// The same queries through the world; without physics they find nothing (logged once).
std::vector<Collider*> overlap_sphere(World& world, vec3 center, float radius, LayerMask mask,
                                      QueryTriggers triggers = QueryTriggers::include);
std::optional<RaycastHit> raycast(World& world, const Ray& ray, float max_distance, LayerMask mask,
                                  QueryTriggers triggers = QueryTriggers::include);

// Registers Collider, BoxCollider, SphereCollider, CharacterController and Rigidbody.
void register_physics(Registry& registry);
// Adds the physics service to the world (once) and takes in the colliders and bodies already live.
void install_physics(World& world);

}  // namespace lt
