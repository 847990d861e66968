// The physics service: fixed steps that move rigid bodies, place colliders and report trigger pairs,
// and the queries game code asks (sphere overlap, ray cast).
//
// Each fixed step (0.02 s), in this order:
//   1. rigid bodies that are not kinematic add velocity × dt (and gravity when asked) to their position;
//   2. every collider is placed from its object's current transform (see Collider);
//   3. pairs are found where at least one side is a trigger, the two objects' layers are tested
//      against each other (the layer table's collision rules: with none, every layer tests every
//      layer) and the shapes touch. Colliders on the same object never pair; a child's collider does
//      pair with its parent's;
//   4. callbacks, on the enabled components of an active object on each side that implement them,
//      with the other side's collider: first on_trigger_enter for new pairs, then on_trigger_stay for
//      pairs that also touched at the previous step, then on_trigger_leave for pairs that ended.
//      Within each group pairs go in the order of their colliders' creation (the older collider of a
//      pair, then the younger, decides); for one pair the older collider's object hears first. So a
//      pair gets enter at its first step and stay from the second on, never both in one step.
// A pair ends when the shapes part, or when either collider is disabled or its object deactivated
// (the leave comes at the next step, to whichever side can still hear it). A collider that is to be
// destroyed still counts until the end of the frame; when it really goes, its pairs end at once and
// the other side hears the leave with the dying collider as `other` (it still exists then). The dying
// side hears nothing, unless only the collider goes: then the rest of its object hears it too.
// Unloading a scene ends its pairs silently. Callbacks may destroy, deactivate, spawn or move
// anything: they run from a snapshot taken before the first call, every handle is checked again
// before each call, and what a callback changes is seen at the next step.
//
// The pairs persist from step to step: a step looks up each pair it finds among the last step's, so
// what it costs follows the colliders placed and the pairs that touch, and the callbacks of a step are
// put in order without sorting all pairs. Each layer has its own grid, so a layer is searched only
// for the layers it is tested with, and only from the side with fewer colliders.
//
// Queries see colliders where the physics last placed them: at the last fixed step, or at the start of
// this frame's updates when no step ran this frame, or at an explicit sync_transforms(). Colliders
// created since then, and a character mover that has moved, are seen where they are now. An object
// whose layer changes is searched under its new layer from the next placement on. A layer whose
// colliders can pair with nothing (no layer it is tested with has colliders) and that no query has
// asked for is not placed at all: the first query that asks for it places it where it stands then,
// and from then on it is placed with the others.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/intern.h"
#include "engine/core/math.h"
#include "engine/physics/broad_phase.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shapes.h"
#include "engine/world/world.h"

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
    Service service() const override { return Service::physics; }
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
    // Whether any collider taking part touches the sphere on a layer in the mask, leaving out the
    // colliders of `self` and of the objects below it (a probe's own unit). It stops at the first one
    // it finds and sorts nothing: for probes that only ask whether something is there.
    bool overlap_any(vec3 center, float radius, LayerMask mask, const Object* self = nullptr,
                     QueryTriggers triggers = QueryTriggers::include);
    // The nearest collider the ray enters within max_distance (may be infinite); a tie goes to the
    // older collider. Colliders that contain the ray's origin are not hit.
    std::optional<RaycastHit> raycast(const Ray& ray, float max_distance, LayerMask mask,
                                      QueryTriggers triggers = QueryTriggers::include);

    // Places every collider at its object's current transform now.
    void sync_transforms();
    // The layers placed at the last placement, as a mask.
    LayerMask placed_layers() const { return {placed_layers_}; }

    vec3 gravity{0.0f, -9.81f, 0.0f};

    std::size_t collider_count() const { return slots_.size(); }
    std::size_t pair_count() const { return order_.size(); }
    // Shape tests the last step made to find its pairs (after the grids and the layers ruled out the
    // rest): what finding the pairs cost.
    std::size_t pairs_tested() const { return tested_; }
    // True when the two colliders formed a trigger pair at the last step.
    bool touching(const Collider& a, const Collider& b) const;
    // The cell of the grid of a layer, as last chosen (0 before its first search).
    float cell_size(int layer = LayerTable::kDefault) const;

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
    enum : std::uint8_t { kTakesPart = 1, kTrigger = 2, kLoose = 4 };
    struct Slot {
        Aabb box;
        Collider* collider = nullptr;
        Object* owner = nullptr;
        std::uint64_t serial = 0;
        std::uint32_t stamp = 0;
        std::uint32_t pairs = 0;  // pairs this collider is in now
        std::uint8_t flags = 0;
        std::uint8_t layer = 0;   // its object's layer when it was placed
    };
    // The colliders of one layer as placed, and its grid, built when a search first needs it.
    struct Layer {
        std::vector<std::uint32_t> slots;  // every collider of the layer, taking part or not
        std::uint32_t taking_part = 0;
        std::uint32_t triggers = 0;        // of those taking part
        HashGrid grid;
        std::vector<std::uint32_t> large;  // too big for the grid's cells
        bool grid_ready = false;
        float cell = 0.0f;
        std::size_t cell_chosen_for = 0;   // colliders when the cell was last chosen
    };
    struct Pair {
        std::uint64_t lo = 0, hi = 0;  // the two colliders' creation serials, older first
        Ref<Collider> a, b;            // a is the older
        std::uint32_t seen = 0;        // the step that last found it
        std::uint32_t born = 0;        // the step that found it first
    };
    enum class Event : std::uint8_t { enter, stay, leave };
    struct Pending {
        Event kind;
        Ref<Collider> a, b;
        std::uint32_t a_begin, a_end, b_begin, b_end;  // receivers of each side
    };

    void place(std::uint32_t slot);
    // Places every collider whose layer is in the mask.
    void place_all_of(std::uint32_t layers);
    // Places the colliders of the layers in the mask (all of them with everything()), files them by
    // layer and notes the frame.
    void place_layers(std::uint32_t layers);
    // The layers that can pair with some layer that has colliders, and those queries asked for.
    std::uint32_t live_layers() const;
    // Before a query on these layers: the ones not placed yet are placed now.
    void wake_layers(std::uint32_t layers);
    void mark_loose(std::uint32_t slot);
    // Colliders that joined or moved since the last placement are taken where they are now.
    void place_loose();
    void file_by_layer(std::uint32_t layers);
    void build_grid(Layer& layer);
    void integrate_bodies(float dt);
    void find_pairs();
    void search(std::uint32_t searcher, Layer& in, bool same_layer);
    void found(std::uint32_t i, std::uint32_t j);
    void order_pairs();
    void queue_events();
    void deliver();
    bool snapshot_receivers(const Object& object, TriggerCallbacks callback, std::uint32_t& begin, std::uint32_t& end);
    void push_event(Event kind, const Pair& pair);
    std::uint32_t new_pair(std::uint64_t lo, std::uint64_t hi, Collider& a, Collider& b);
    void free_pair(std::uint32_t id);
    std::uint32_t next_stamp();
    // Calls f(slot) once for every slot on a layer of the mask whose placed bounds touch the area,
    // until f returns true; says whether it did.
    template <class F>
    bool visit(const Aabb& area, LayerMask mask, F&& f);

    World& world_;
    std::vector<Slot> slots_;
    std::vector<WorldShape> shapes_;  // by slot
    std::vector<Rigidbody*> bodies_;
    std::vector<Layer> layers_ = std::vector<Layer>(LayerTable::kCount);
    std::vector<HashGrid::Entry> entries_;  // scratch for a grid build
    std::vector<std::uint32_t> loose_;      // slots placed since the last placement of all
    std::vector<float> extents_;            // scratch for choosing a cell size
    std::uint32_t stamp_ = 0;
    std::vector<std::uint32_t> registered_ = std::vector<std::uint32_t>(LayerTable::kCount, 0);  // colliders by layer
    std::uint32_t queried_ = 0;        // layers some query has asked for
    std::uint32_t placed_layers_ = 0;  // layers placed at the last placement
    bool relayered_ = false;           // a placement found an object on another layer than before

    // The pairs: records (a free list reuses them), found by their serials, kept in order by them.
    std::vector<Pair> pool_;
    std::vector<std::uint32_t> free_pairs_;
    PairTable table_;
    std::vector<std::uint32_t> order_;    // the pairs touching now, by (lo, hi)
    std::vector<std::uint32_t> entered_;  // found first this step
    std::vector<std::uint32_t> left_;     // gone this step, by (lo, hi)
    std::vector<std::uint32_t> scratch_order_;
    std::vector<std::uint32_t> scratch_slots_;
    std::uint32_t step_ = 0;
    std::size_t tested_ = 0;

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
bool overlap_any(World& world, vec3 center, float radius, LayerMask mask, const Object* self = nullptr,
                 QueryTriggers triggers = QueryTriggers::include);

// Registers Collider, BoxCollider, SphereCollider, CharacterController and Rigidbody.
void register_physics(Registry& registry);
// Adds the physics service to the world (once) and takes in the colliders and bodies already live.
void install_physics(World& world);

}  // namespace lt
