// The physics service: placing colliders, the broad phase, trigger pairs and their callbacks, queries.
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/scene.h"
#include "engine/data/registry.h"

namespace lt {

namespace {

// The object or one of its parents is to be destroyed at the end of this frame.
bool going_away(const Object& object) {
    for (const Object* o = &object; o; o = o->transform().parent())
        if (o->destroy_pending()) return true;
    return false;
}

bool layer_in(LayerMask mask, const Object& o) { return mask.contains(o.layer()); }

// Slab test of a ray against a box, for skipping colliders before the exact test.
bool ray_meets_box(const Aabb& box, const Ray& ray, float max_distance) {
    float t0 = 0.0f;
    float t1 = max_distance;
    for (int i = 0; i < 3; ++i) {
        const float o = ray.origin[i];
        const float d = ray.direction[i];
        if (std::fabs(d) < 1e-12f) {
            if (o < box.min[i] || o > box.max[i]) return false;
            continue;
        }
        float a = (box.min[i] - o) / d;
        float b = (box.max[i] - o) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

void erase_value(std::vector<std::uint32_t>& list, std::uint32_t value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

void replace_value(std::vector<std::uint32_t>& list, std::uint32_t from, std::uint32_t to) {
    std::replace(list.begin(), list.end(), from, to);
}

}  // namespace

// --- Membership ---------------------------------------------------------------------------------

void Physics::add(Collider& c) {
    if (c.physics_) return;
    const auto i = static_cast<std::uint32_t>(slots_.size());
    c.physics_ = this;
    c.slot_ = i;
    Slot s;
    s.collider = &c;
    s.owner = &c.object();
    s.serial = c.serial();
    slots_.push_back(s);
    shapes_.emplace_back();
    place(i);
    mark_loose(i);
}

void Physics::remove(Collider& c) {
    if (c.physics_ != this) return;
    const std::uint32_t i = c.slot_;

    // The pairs this collider was in end now; they are told below, once the collider is out.
    std::vector<Pair> ended;
    if (slots_[i].pairs > 0) {
        const std::uint64_t serial = slots_[i].serial;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < pairs_.size(); ++k) {
            Pair& p = pairs_[k];
            if (p.lo == serial || p.hi == serial) {
                const Ref<Collider> other = p.lo == serial ? p.b : p.a;
                if (Collider* o = other.get(); o && o->physics_ == this) --slots_[o->slot_].pairs;
                ended.push_back(p);
            } else {
                if (kept != k) pairs_[kept] = pairs_[k];
                ++kept;
            }
        }
        pairs_.resize(kept);
    }

    const std::uint8_t flags = slots_[i].flags;
    if (flags & kLoose) erase_value(loose_, i);
    if (flags & kLarge) erase_value(large_, i);
    const auto last = static_cast<std::uint32_t>(slots_.size() - 1);
    if (i != last) {
        const std::uint8_t moved_flags = slots_[last].flags;
        slots_[i] = slots_[last];
        shapes_[i] = shapes_[last];
        slots_[i].collider->slot_ = i;
        if (moved_flags & kLoose) replace_value(loose_, last, i);
        if (moved_flags & kLarge) replace_value(large_, last, i);
        // Its grid entries still name the old slot: searches find it through the loose list.
        mark_loose(i);
    }
    slots_.pop_back();
    shapes_.pop_back();
    c.physics_ = nullptr;
    c.slot_ = Collider::kNoSlot;

    // The destroyed collider still exists during its on_destroy, so the other side gets it as `other`.
    // Its own object hears the leave too when only the collider goes (but not the collider itself).
    std::vector<Ref<Component>> receivers;
    auto tell = [&](Object& hearer, const Ref<Collider>& other_ref) {
        if (going_away(hearer)) return;
        receivers.clear();
        for (Component* comp : hearer.components())
            if (comp != &c) receivers.emplace_back(comp);
        for (const Ref<Component>& r : receivers) {
            Collider* other = other_ref.get();
            if (!other) return;
            Component* comp = r.get();
            if (!comp || !comp->enabled() || !comp->object().active_in_hierarchy()) continue;
            if (trace_ && (comp->type().trigger_callbacks & kTriggerLeave)) trace_(kTriggerLeave, *comp, *other);
            comp->on_trigger_leave(*other);
        }
    };
    for (const Pair& p : ended) {
        for (const Ref<Collider>* side : {&p.a, &p.b}) {
            const Ref<Collider>& other = side == &p.a ? p.b : p.a;
            if (Collider* hearer = side->get()) tell(hearer->object(), other);
        }
    }
}

void Physics::refresh(Collider& c) {
    if (c.physics_ != this) return;
    place(c.slot_);
    mark_loose(c.slot_);
}

void Physics::add(Rigidbody& body) {
    if (body.physics_) return;
    body.physics_ = this;
    body.slot_ = static_cast<std::uint32_t>(bodies_.size());
    bodies_.push_back(&body);
}

void Physics::remove(Rigidbody& body) {
    if (body.physics_ != this) return;
    const std::uint32_t i = body.slot_;
    bodies_[i] = bodies_.back();
    bodies_[i]->slot_ = i;
    bodies_.pop_back();
    body.physics_ = nullptr;
    body.slot_ = Rigidbody::kNoSlot;
}

// --- Placement and the broad phase ----------------------------------------------------------------

void Physics::place(std::uint32_t i) {
    Slot& s = slots_[i];
    const Collider& c = *s.collider;
    shapes_[i] = c.current_shape();
    s.box = shapes_[i].bounds();
    s.flags = static_cast<std::uint8_t>((s.flags & (kLoose | kLarge)) | (c.takes_part() ? kTakesPart : 0) |
                                        (c.is_trigger ? kTrigger : 0));
}

void Physics::mark_loose(std::uint32_t i) {
    if (slots_[i].flags & kLoose) return;
    slots_[i].flags |= kLoose;
    loose_.push_back(i);
}

void Physics::place_loose() {
    for (std::uint32_t i : loose_) place(i);
}

void Physics::sync_transforms() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i) place(i);
    rebuild_grid();
    placed_frame_ = world_.time().frame;
}

void Physics::rebuild_grid() {
    const std::size_t n = slots_.size();
    // A cell twice the median shape size: most shapes fit one cell, and the median ignores a ground
    // plane or two. It is chosen again only when the number of colliders has changed by an eighth,
    // since it affects speed only, never results.
    const std::size_t diff = n > cell_chosen_for_ ? n - cell_chosen_for_ : cell_chosen_for_ - n;
    if (cell_chosen_for_ == 0 || diff * 8 > cell_chosen_for_) {
        extents_.clear();
        for (const Slot& s : slots_) {
            const vec3 e = s.box.extent();
            const float m = std::max(e.x, std::max(e.y, e.z));
            if (std::isfinite(m)) extents_.push_back(m);
        }
        if (!extents_.empty()) {
            auto mid = extents_.begin() + static_cast<std::ptrdiff_t>(extents_.size() / 2);
            std::nth_element(extents_.begin(), mid, extents_.end());
            cell_ = *mid > 1e-3f ? 2.0f * *mid : 1.0f;
        }
        cell_chosen_for_ = std::max<std::size_t>(n, 1);
    }
    entries_.clear();
    large_.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        Slot& s = slots_[i];
        s.flags &= static_cast<std::uint8_t>(~(kLoose | kLarge));
        const vec3 e = s.box.extent();
        if (e.x <= cell_ && e.y <= cell_ && e.z <= cell_) {
            entries_.push_back({i, 0.5f * (s.box.min + s.box.max)});
        } else {
            s.flags |= kLarge;
            large_.push_back(i);
        }
    }
    grid_.build(entries_, cell_);
    loose_.clear();
}

std::uint32_t Physics::next_stamp() {
    if (++stamp_ == 0) {
        for (Slot& s : slots_) s.stamp = 0;
        stamp_ = 1;
    }
    return stamp_;
}

template <class F>
void Physics::visit(const Aabb& area, F&& f) {
    const std::uint32_t stamp = next_stamp();
    auto consider = [&](std::uint32_t i) {
        // Between builds a grid entry may name a slot that has since been emptied or refilled.
        if (i >= slots_.size()) return;
        Slot& s = slots_[i];
        if (s.stamp == stamp) return;
        s.stamp = stamp;
        if (s.box.overlaps(area)) f(i);
    };
    grid_.visit(area, consider);
    for (std::size_t k = 0; k < large_.size(); ++k) consider(large_[k]);
    for (std::size_t k = 0; k < loose_.size(); ++k) consider(loose_[k]);
}

// --- The fixed step -----------------------------------------------------------------------------

void Physics::fixed_step(World& /*world*/, float dt) {
    integrate_bodies(dt);
    sync_transforms();
    find_pairs();
    deliver();
}

void Physics::before_update(World& world) {
    if (placed_frame_ != world.time().frame) sync_transforms();
}

void Physics::integrate_bodies(float dt) {
    for (Rigidbody* body : bodies_) {
        if (body->is_kinematic || !body->enabled() || !body->object().active_in_hierarchy()) continue;
        if (body->use_gravity) body->velocity += gravity * dt;
        if (body->velocity != vec3(0.0f)) body->transform().translate(body->velocity * dt);
    }
}

void Physics::find_pairs() {
    found_.clear();
    for (Slot& s : slots_) s.pairs = 0;
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if ((slots_[i].flags & (kTakesPart | kTrigger)) != (kTakesPart | kTrigger)) continue;
        const Aabb area = slots_[i].box;
        visit(area, [&](std::uint32_t j) {
            if (j == i) return;
            Slot& si = slots_[i];
            Slot& sj = slots_[j];
            if (!(sj.flags & kTakesPart) || sj.owner == si.owner) return;
            // Two triggers: the older one's search reports the pair.
            if ((sj.flags & kTrigger) && sj.serial < si.serial) return;
            if (!intersects(shapes_[i], shapes_[j])) return;
            const bool i_older = si.serial < sj.serial;
            const Slot& older = i_older ? si : sj;
            const Slot& younger = i_older ? sj : si;
            found_.push_back({older.serial, younger.serial, Ref<Collider>(older.collider), Ref<Collider>(younger.collider)});
            ++si.pairs;
            ++sj.pairs;
        });
    }
    auto by_key = [](const Pair& x, const Pair& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; };
    std::sort(found_.begin(), found_.end(), by_key);

    // Compare with the last step's pairs: new ones enter, kept ones stay, missing ones leave.
    events_.clear();
    receivers_.clear();
    std::vector<std::uint8_t>& is_new = scratch_new_;
    is_new.assign(found_.size(), 1);
    std::vector<std::uint32_t>& gone = scratch_gone_;
    gone.clear();
    std::size_t a = 0;
    std::size_t b = 0;
    while (a < pairs_.size() || b < found_.size()) {
        if (b == found_.size() || (a < pairs_.size() && by_key(pairs_[a], found_[b]))) {
            gone.push_back(static_cast<std::uint32_t>(a++));
        } else if (a == pairs_.size() || by_key(found_[b], pairs_[a])) {
            ++b;
        } else {
            is_new[b] = 0;
            ++a;
            ++b;
        }
    }
    auto push = [&](Event kind, const Pair& p) {
        Collider* ca = p.a.get();
        Collider* cb = p.b.get();
        if (!ca || !cb) return;
        Pending e{kind, p.a, p.b, 0, 0, 0, 0};
        snapshot_receivers(ca->object(), e.a_begin, e.a_end);
        snapshot_receivers(cb->object(), e.b_begin, e.b_end);
        events_.push_back(e);
    };
    for (std::size_t k = 0; k < found_.size(); ++k)
        if (is_new[k]) push(Event::enter, found_[k]);
    for (std::size_t k = 0; k < found_.size(); ++k)
        if (!is_new[k]) push(Event::stay, found_[k]);
    for (std::uint32_t k : gone) push(Event::leave, pairs_[k]);
    pairs_.swap(found_);
}

void Physics::snapshot_receivers(const Object& object, std::uint32_t& begin, std::uint32_t& end) {
    begin = static_cast<std::uint32_t>(receivers_.size());
    for (Component* c : object.components()) receivers_.emplace_back(c);
    end = static_cast<std::uint32_t>(receivers_.size());
}

void Physics::deliver() {
    auto call = [this](Event kind, Component& c, Collider& other) {
        const TriggerCallbacks bit = kind == Event::enter ? kTriggerEnter : kind == Event::stay ? kTriggerStay : kTriggerLeave;
        if (trace_ && (c.type().trigger_callbacks & bit)) trace_(bit, c, other);
        switch (kind) {
            case Event::enter: c.on_trigger_enter(other); break;
            case Event::stay: c.on_trigger_stay(other); break;
            case Event::leave: c.on_trigger_leave(other); break;
        }
    };
    auto side = [&](Event kind, std::uint32_t begin, std::uint32_t end, const Ref<Collider>& other_ref) {
        for (std::uint32_t k = begin; k < end; ++k) {
            Collider* other = other_ref.get();
            if (!other) return;
            Component* c = receivers_[k].get();
            if (!c || !c->enabled() || !c->object().active_in_hierarchy()) continue;
            call(kind, *c, *other);
        }
    };
    // Index loop over a list no callback can change (the step is not re-entered).
    for (std::size_t e = 0; e < events_.size(); ++e) {
        const Pending ev = events_[e];
        side(ev.kind, ev.a_begin, ev.a_end, ev.b);
        side(ev.kind, ev.b_begin, ev.b_end, ev.a);
    }
    events_.clear();
    receivers_.clear();
}

void Physics::scene_unloading(World& /*world*/, Scene& scene) {
    auto in_scene = [&](const Pair& p) {
        const Collider* a = p.a.get();
        const Collider* b = p.b.get();
        return !a || !b || a->object().scene() == &scene || b->object().scene() == &scene;
    };
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), in_scene), pairs_.end());
    for (Slot& s : slots_) s.pairs = 0;
    for (const Pair& p : pairs_)
        for (Collider* c : {p.a.get(), p.b.get()})
            if (c->physics_ == this) ++slots_[c->slot_].pairs;
}

bool Physics::touching(const Collider& a, const Collider& b) const {
    const std::uint64_t lo = std::min(a.serial(), b.serial());
    const std::uint64_t hi = std::max(a.serial(), b.serial());
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::make_pair(lo, hi),
                               [](const Pair& p, const std::pair<std::uint64_t, std::uint64_t>& key) {
                                   return p.lo != key.first ? p.lo < key.first : p.hi < key.second;
                               });
    return it != pairs_.end() && it->lo == lo && it->hi == hi;
}

// --- Queries ------------------------------------------------------------------------------------

std::vector<Collider*> Physics::overlap_sphere(vec3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    std::vector<Collider*> out;
    overlap_sphere(center, radius, mask, out, triggers);
    return out;
}

std::size_t Physics::overlap_sphere(vec3 center, float radius, LayerMask mask, std::vector<Collider*>& out,
                                    QueryTriggers triggers) {
    out.clear();
    if (!(radius >= 0.0f)) return 0;
    place_loose();
    const WorldShape probe = WorldShape::sphere(center, radius);
    visit(probe.bounds(), [&](std::uint32_t i) {
        const Slot& s = slots_[i];
        Collider* c = s.collider;
        if (!c->takes_part() || !layer_in(mask, *s.owner)) return;
        if (triggers == QueryTriggers::ignore && c->is_trigger) return;
        if (intersects(shapes_[i], probe)) out.push_back(c);
    });
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
    return out.size();
}

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float max_distance, LayerMask mask,
                                           QueryTriggers triggers) {
    const float len = glm::length(ray.direction);
    if (!(max_distance > 0.0f) || !(len > 1e-12f)) return std::nullopt;
    const Ray r{ray.origin, ray.direction / len};
    place_loose();
    std::optional<RaycastHit> best;
    std::uint64_t best_serial = 0;
    // A ray is asked for once per tap, not per frame per object: a plain walk over the colliders.
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        Collider* c = s.collider;
        if (!c->takes_part() || !layer_in(mask, *s.owner)) continue;
        if (triggers == QueryTriggers::ignore && c->is_trigger) continue;
        const float reach = best ? best->distance : max_distance;
        if (!ray_meets_box(s.box, r, reach)) continue;
        float d;
        vec3 n;
        if (!ray_hit(shapes_[i], r, reach, d, n)) continue;
        if (best && (d > best->distance || (d == best->distance && s.serial > best_serial))) continue;
        best = RaycastHit{c, r.at(d), d, n};
        best_serial = s.serial;
    }
    return best;
}

void Physics::collect_solids(const Aabb& area, const Object& mover, std::vector<WorldShape>& out) {
    out.clear();
    place_loose();
    std::vector<std::uint32_t>& found = scratch_slots_;
    found.clear();
    visit(area, [&](std::uint32_t i) {
        const Slot& s = slots_[i];
        const Collider* c = s.collider;
        if (!c->takes_part() || c->is_trigger) return;
        if (s.owner == &mover || s.owner->transform().is_child_of(mover)) return;
        found.push_back(i);
    });
    // Creation order, so the push-outs do not depend on how the grid happens to be laid out.
    std::sort(found.begin(), found.end(),
              [&](std::uint32_t a, std::uint32_t b) { return slots_[a].serial < slots_[b].serial; });
    for (std::uint32_t i : found) out.push_back(shapes_[i]);
}

// --- Reaching the service -----------------------------------------------------------------------

Physics* physics(World& world) { return world.system<Physics>(); }

std::vector<Collider*> overlap_sphere(World& world, vec3 center, float radius, LayerMask mask,
                                      QueryTriggers triggers) {
    if (Physics* p = physics(world)) return p->overlap_sphere(center, radius, mask, triggers);
    world.log().warn_once("physics missing", "physics is not installed: overlap_sphere finds nothing");
    return {};
}

std::optional<RaycastHit> raycast(World& world, const Ray& ray, float max_distance, LayerMask mask,
                                  QueryTriggers triggers) {
    if (Physics* p = physics(world)) return p->raycast(ray, max_distance, mask, triggers);
    world.log().warn_once("physics missing", "physics is not installed: raycast finds nothing");
    return std::nullopt;
}

void register_physics(Registry& registry) {
    registry.add<Collider>("Collider").field("is_trigger", &Collider::is_trigger).field("center", &Collider::center);
    registry.add<BoxCollider>("BoxCollider").base<Collider>().field("size", &BoxCollider::size);
    registry.add<SphereCollider>("SphereCollider").base<Collider>().field("radius", &SphereCollider::radius);
    registry.add<CharacterController>("CharacterController")
        .base<Collider>()
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height);
    registry.add<Rigidbody>("Rigidbody")
        .field("velocity", &Rigidbody::velocity)
        .field("is_kinematic", &Rigidbody::is_kinematic)
        .field("use_gravity", &Rigidbody::use_gravity);
}

void install_physics(World& world) {
    if (physics(world)) return;
    auto service = std::make_unique<Physics>(world);
    Physics* p = service.get();
    world.add_system(std::move(service));
    // Colliders and bodies made before the service existed join now.
    for (Object* o : world.scene_objects()) {
        if (!o->is_live()) continue;
        for (Component* c : o->components()) {
            if (auto* collider = dynamic_cast<Collider*>(c))
                p->add(*collider);
            else if (auto* body = dynamic_cast<Rigidbody*>(c))
                p->add(*body);
        }
    }
    p->sync_transforms();
}

}  // namespace lt
