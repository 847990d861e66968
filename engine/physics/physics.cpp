// The physics service: placing colliders, the broad phase, trigger pairs and their callbacks, queries.
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/world/registry.h"
#include "engine/world/scene.h"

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
    const int layer = s.owner->layer();
    s.layer = static_cast<std::uint8_t>(layer >= 0 && layer < LayerTable::kCount ? layer : 0);
    ++registered_[s.layer];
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
        for (std::size_t k = 0; k < order_.size(); ++k) {
            const std::uint32_t id = order_[k];
            const Pair& p = pool_[id];
            if (p.lo == serial || p.hi == serial) {
                const Ref<Collider> other = p.lo == serial ? p.b : p.a;
                if (Collider* o = other.get(); o && o->physics_ == this) --slots_[o->slot_].pairs;
                ended.push_back(p);
                free_pair(id);
            } else {
                order_[kept++] = id;
            }
        }
        order_.resize(kept);
    }

    if (slots_[i].flags & kLoose) erase_value(loose_, i);
    --registered_[slots_[i].layer];
    const auto last = static_cast<std::uint32_t>(slots_.size() - 1);
    if (i != last) {
        const std::uint8_t moved_flags = slots_[last].flags;
        slots_[i] = slots_[last];
        shapes_[i] = shapes_[last];
        slots_[i].collider->slot_ = i;
        if (moved_flags & kLoose) replace_value(loose_, last, i);
        // The layers' lists and grids still name the old slot: searches find it through the loose list.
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
        if (going_away(hearer) || !(hearer.trigger_callbacks() & kTriggerLeave)) return;
        receivers.clear();
        for (Component* comp : hearer.components())
            if (comp != &c && (comp->type().trigger_callbacks & kTriggerLeave)) receivers.emplace_back(comp);
        for (const Ref<Component>& r : receivers) {
            Collider* other = other_ref.get();
            if (!other) return;
            Component* comp = r.get();
            if (!comp || !comp->enabled() || !comp->object().active_in_hierarchy()) continue;
            if (trace_) trace_(kTriggerLeave, *comp, *other);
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

// --- Placement and the grids ----------------------------------------------------------------------

void Physics::place(std::uint32_t i) {
    Slot& s = slots_[i];
    const Collider& c = *s.collider;
    shapes_[i] = c.current_shape();
    s.box = shapes_[i].bounds();
    s.flags = static_cast<std::uint8_t>((s.flags & kLoose) | (c.takes_part() ? kTakesPart : 0) |
                                        (c.is_trigger ? kTrigger : 0));
    const int layer = s.owner->layer();
    const auto now = static_cast<std::uint8_t>(layer >= 0 && layer < LayerTable::kCount ? layer : 0);
    if (now != s.layer) {
        --registered_[s.layer];
        ++registered_[now];
        s.layer = now;
        relayered_ = true;
    }
}

void Physics::mark_loose(std::uint32_t i) {
    if (slots_[i].flags & kLoose) return;
    slots_[i].flags |= kLoose;
    loose_.push_back(i);
}

void Physics::place_loose() {
    for (std::uint32_t i : loose_) place(i);
}

void Physics::sync_transforms() { place_layers(LayerMask::everything().bits); }

void Physics::place_all_of(std::uint32_t layers) {
    // Placing is a walk over colliders, their objects and their parents spread over the heap: each is
    // fetched some colliders ahead (the parent once the object that names it has arrived), so the walk
    // does not wait on them one at a time. Fetching ahead changes nothing but timing; a short list
    // stays in the caches and is walked without it.
    constexpr std::uint32_t kAhead = 24, kParentsAhead = 16, kGrandparentsAhead = 8;
    const auto n = static_cast<std::uint32_t>(slots_.size());
    const bool fetch = World::fetches_ahead(n);
    auto wanted = [&](std::uint32_t k) { return fetch && k < n && ((layers >> slots_[k].layer) & 1u); };
    for (std::uint32_t i = 0; i < n; ++i) {
        if (wanted(i + kAhead)) {
            const Slot& a = slots_[i + kAhead];
            // The shape's fields lie past the component's first line.
            __builtin_prefetch(a.collider);
            __builtin_prefetch(reinterpret_cast<const char*>(a.collider) + 64);
            World::prefetch_object(a.owner);
        }
        if (wanted(i + kParentsAhead)) World::prefetch_object(slots_[i + kParentsAhead].owner->transform().parent());
        if (wanted(i + kGrandparentsAhead))
            if (const Object* parent = slots_[i + kGrandparentsAhead].owner->transform().parent())
                World::prefetch_object(parent->transform().parent());
        if ((layers >> slots_[i].layer) & 1u) place(i);
    }
}

void Physics::place_layers(std::uint32_t layers) {
    relayered_ = false;
    place_all_of(layers);
    // An object that changed layer may wake a layer (its own new one, or one tested with it).
    if (relayered_ && layers != LayerMask::everything().bits) {
        const std::uint32_t more = live_layers() & ~layers;
        place_all_of(more);
        layers |= more;
    }
    // Loose colliders are filed with their layer now; on a layer left unplaced they wait, like the rest
    // of it, for a query that asks for it.
    for (std::uint32_t i : loose_) slots_[i].flags &= static_cast<std::uint8_t>(~kLoose);
    loose_.clear();
    file_by_layer(layers);
    placed_layers_ = layers;
    placed_frame_ = world_.time().frame;
}

std::uint32_t Physics::live_layers() const {
    std::uint32_t present = 0;
    for (int l = 0; l < LayerTable::kCount; ++l)
        if (registered_[static_cast<std::size_t>(l)] > 0) present |= 1u << l;
    std::uint32_t live = queried_ & present;
    const LayerTable& rules = world_.layers();
    for (std::uint32_t bits = present; bits != 0; bits &= bits - 1) {
        const int l = __builtin_ctz(bits);
        if (rules.tested_with(l).bits & present) live |= 1u << l;
    }
    return live;
}

void Physics::wake_layers(std::uint32_t layers) {
    queried_ |= layers;
    std::uint32_t asleep = 0;
    for (std::uint32_t bits = layers & ~placed_layers_; bits != 0; bits &= bits - 1) {
        const int l = __builtin_ctz(bits);
        if (registered_[static_cast<std::size_t>(l)] > 0) asleep |= 1u << l;
    }
    if (asleep == 0) return;
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if ((asleep >> slots_[i].layer) & 1u) place(i);
    std::uint32_t filed = placed_layers_ | asleep;
    file_by_layer(filed);
    placed_layers_ = filed;
}

void Physics::file_by_layer(std::uint32_t layers) {
    for (int l = 0; l < LayerTable::kCount; ++l) {
        Layer& layer = layers_[static_cast<std::size_t>(l)];
        layer.slots.clear();
        layer.taking_part = 0;
        layer.triggers = 0;
        layer.grid_ready = false;
    }
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (!((layers >> s.layer) & 1u)) continue;
        Layer& l = layers_[s.layer];
        l.slots.push_back(i);
        if (s.flags & kTakesPart) {
            ++l.taking_part;
            if (s.flags & kTrigger) ++l.triggers;
        }
    }
}

void Physics::build_grid(Layer& layer) {
    // Entries may name slots emptied or refilled since the layer was filed; those are in the loose list.
    const std::size_t n = layer.slots.size();
    // A cell twice the median shape size: most shapes fit one cell, and the median ignores a ground
    // plane or two. It is chosen again only when the layer's count has changed by an eighth, since it
    // affects speed only, never results.
    const std::size_t diff = n > layer.cell_chosen_for ? n - layer.cell_chosen_for : layer.cell_chosen_for - n;
    if (layer.cell_chosen_for == 0 || diff * 8 > layer.cell_chosen_for) {
        extents_.clear();
        for (std::uint32_t i : layer.slots) {
            if (i >= slots_.size()) continue;
            const vec3 e = slots_[i].box.extent();
            const float m = std::max(e.x, std::max(e.y, e.z));
            if (std::isfinite(m)) extents_.push_back(m);
        }
        layer.cell = 1.0f;
        if (!extents_.empty()) {
            auto mid = extents_.begin() + static_cast<std::ptrdiff_t>(extents_.size() / 2);
            std::nth_element(extents_.begin(), mid, extents_.end());
            if (*mid > 1e-3f) layer.cell = 2.0f * *mid;
        }
        layer.cell_chosen_for = std::max<std::size_t>(n, 1);
    }
    entries_.clear();
    layer.large.clear();
    // The colliders go into their cells in a scrambled order. Units that follow each other along a
    // road were made one after the other, so in creation order a probe ahead of a unit would meet all
    // the units behind it in its cell before one ahead; scrambled, it meets one that touches within a
    // few tries. Only speed depends on the order: the searches put what they report in order.
    std::size_t stride = 0;
    for (std::size_t prime : {7919u, 7927u, 7933u})
        if (n % prime != 0) {
            stride = prime % std::max<std::size_t>(n, 1);
            break;
        }
    for (std::size_t k = 0, at = 0; k < n; ++k, at = at + stride >= n ? at + stride - n : at + stride) {
        const std::uint32_t i = layer.slots[at];
        if (i >= slots_.size()) continue;
        const Aabb& box = slots_[i].box;
        const vec3 e = box.extent();
        if (e.x <= layer.cell && e.y <= layer.cell && e.z <= layer.cell)
            entries_.push_back({i, 0.5f * (box.min + box.max)});
        else
            layer.large.push_back(i);
    }
    layer.grid.build(entries_, layer.cell);
    layer.grid_ready = true;
}

float Physics::cell_size(int layer) const {
    return layer >= 0 && layer < LayerTable::kCount ? layers_[static_cast<std::size_t>(layer)].cell : 0.0f;
}

std::uint32_t Physics::next_stamp() {
    if (++stamp_ == 0) {
        for (Slot& s : slots_) s.stamp = 0;
        stamp_ = 1;
    }
    return stamp_;
}

template <class F>
bool Physics::visit(const Aabb& area, LayerMask mask, F&& f) {
    const std::uint32_t stamp = next_stamp();
    auto consider = [&](std::uint32_t i) {
        // Between placements a list or grid entry may name a slot that has since been emptied or refilled.
        if (i >= slots_.size()) return false;
        Slot& s = slots_[i];
        if (s.stamp == stamp) return false;
        s.stamp = stamp;
        return s.box.overlaps(area) && f(i);
    };
    for (std::uint32_t bits = mask.bits; bits != 0; bits &= bits - 1) {
        Layer& layer = layers_[static_cast<std::size_t>(__builtin_ctz(bits))];
        if (layer.slots.empty()) continue;
        if (!layer.grid_ready) build_grid(layer);
        if (layer.grid.visit_until(area, consider)) return true;
        for (std::size_t k = 0; k < layer.large.size(); ++k)
            if (consider(layer.large[k])) return true;
    }
    for (std::size_t k = 0; k < loose_.size(); ++k)
        if (consider(loose_[k])) return true;
    return false;
}

// --- The fixed step -----------------------------------------------------------------------------

void Physics::fixed_step(World& /*world*/, float dt) {
    integrate_bodies(dt);
    place_layers(live_layers());
    find_pairs();
    order_pairs();
    queue_events();
    deliver();
}

void Physics::before_update(World& world) {
    if (placed_frame_ != world.time().frame) place_layers(live_layers());
}

void Physics::integrate_bodies(float dt) {
    for (Rigidbody* body : bodies_) {
        if (body->is_kinematic || !body->enabled() || !body->object().active_in_hierarchy()) continue;
        if (body->use_gravity) body->velocity += gravity * dt;
        if (body->velocity != vec3(0.0f)) body->transform().translate(body->velocity * dt);
    }
}

void Physics::find_pairs() {
    ++step_;
    tested_ = 0;
    entered_.clear();
    const LayerTable& rules = world_.layers();
    for (int a = 0; a < LayerTable::kCount; ++a) {
        Layer& la = layers_[static_cast<std::size_t>(a)];
        if (la.taking_part == 0) continue;
        const LayerMask with = rules.tested_with(a);
        for (int b = a; b < LayerTable::kCount; ++b) {
            Layer& lb = layers_[static_cast<std::size_t>(b)];
            if (lb.taking_part == 0 || !with.contains(b) || (la.triggers == 0 && lb.triggers == 0)) continue;
            if (a == b) {
                // Within a layer only triggers search: a solid pairs with none of its own kind.
                for (std::uint32_t i : la.slots)
                    if ((slots_[i].flags & (kTakesPart | kTrigger)) == (kTakesPart | kTrigger)) search(i, la, true);
                continue;
            }
            // The layer with fewer colliders searches the other's grid.
            const bool a_searches = la.taking_part <= lb.taking_part;
            Layer& from = a_searches ? la : lb;
            Layer& in = a_searches ? lb : la;
            for (std::uint32_t i : from.slots)
                if (slots_[i].flags & kTakesPart) search(i, in, false);
        }
    }
}

void Physics::search(std::uint32_t i, Layer& in, bool same_layer) {
    if (!in.grid_ready) build_grid(in);
    const Slot& si = slots_[i];
    const Aabb area = si.box;
    const bool i_trigger = (si.flags & kTrigger) != 0;
    const std::uint32_t stamp = next_stamp();
    auto consider = [&](std::uint32_t j) {
        Slot& sj = slots_[j];
        if (sj.stamp == stamp) return false;
        sj.stamp = stamp;
        if (!(sj.flags & kTakesPart) || j == i || sj.owner == si.owner) return false;
        const bool j_trigger = (sj.flags & kTrigger) != 0;
        if (!i_trigger && !j_trigger) return false;
        // Two triggers of one layer: the older one's search reports the pair.
        if (same_layer && j_trigger && sj.serial < si.serial) return false;
        if (!sj.box.overlaps(area)) return false;
        ++tested_;
        if (intersects(shapes_[i], shapes_[j])) found(i, j);
        return false;
    };
    in.grid.visit_until(area, consider);
    for (std::size_t k = 0; k < in.large.size(); ++k) consider(in.large[k]);
}

void Physics::found(std::uint32_t i, std::uint32_t j) {
    Slot& si = slots_[i];
    Slot& sj = slots_[j];
    const bool i_older = si.serial < sj.serial;
    Slot& older = i_older ? si : sj;
    Slot& younger = i_older ? sj : si;
    const std::uint32_t id = table_.find(older.serial, younger.serial);
    if (id != PairTable::kNone) {
        pool_[id].seen = step_;
        return;
    }
    entered_.push_back(new_pair(older.serial, younger.serial, *older.collider, *younger.collider));
    ++older.pairs;
    ++younger.pairs;
}

std::uint32_t Physics::new_pair(std::uint64_t lo, std::uint64_t hi, Collider& a, Collider& b) {
    std::uint32_t id;
    if (!free_pairs_.empty()) {
        id = free_pairs_.back();
        free_pairs_.pop_back();
    } else {
        id = static_cast<std::uint32_t>(pool_.size());
        pool_.emplace_back();
    }
    pool_[id] = Pair{lo, hi, Ref<Collider>(&a), Ref<Collider>(&b), step_, step_};
    table_.insert(lo, hi, id);
    return id;
}

void Physics::free_pair(std::uint32_t id) {
    table_.erase(pool_[id].lo, pool_[id].hi);
    pool_[id] = Pair{};
    free_pairs_.push_back(id);
}

// Keeps the pairs in the order of their serials: the ones that ended drop out, the new ones (sorted
// among themselves) merge in. A step where nothing began or ended leaves the order as it is.
void Physics::order_pairs() {
    left_.clear();
    for (std::uint32_t id : order_)
        if (pool_[id].seen != step_) left_.push_back(id);
    if (left_.empty() && entered_.empty()) return;
    auto by_key = [this](std::uint32_t x, std::uint32_t y) {
        const Pair& p = pool_[x];
        const Pair& q = pool_[y];
        return p.lo != q.lo ? p.lo < q.lo : p.hi < q.hi;
    };
    std::sort(entered_.begin(), entered_.end(), by_key);
    scratch_order_.clear();
    std::size_t e = 0;
    for (std::uint32_t id : order_) {
        if (pool_[id].seen != step_) continue;
        while (e < entered_.size() && by_key(entered_[e], id)) scratch_order_.push_back(entered_[e++]);
        scratch_order_.push_back(id);
    }
    while (e < entered_.size()) scratch_order_.push_back(entered_[e++]);
    order_.swap(scratch_order_);
}

void Physics::queue_events() {
    events_.clear();
    receivers_.clear();
    for (std::uint32_t id : entered_) push_event(Event::enter, pool_[id]);
    for (std::uint32_t id : order_)
        if (pool_[id].born != step_) push_event(Event::stay, pool_[id]);
    for (std::uint32_t id : left_) {
        const Pair& p = pool_[id];
        push_event(Event::leave, p);
        for (const Ref<Collider>* side : {&p.a, &p.b})
            if (Collider* c = side->get(); c && c->physics_ == this && slots_[c->slot_].pairs > 0) --slots_[c->slot_].pairs;
        free_pair(id);
    }
}

void Physics::push_event(Event kind, const Pair& p) {
    Collider* ca = p.a.get();
    Collider* cb = p.b.get();
    if (!ca || !cb) return;
    const TriggerCallbacks callback =
        kind == Event::enter ? kTriggerEnter : kind == Event::stay ? kTriggerStay : kTriggerLeave;
    // Nobody on either side implements it: nothing to snapshot, nothing to call.
    if (!((ca->object().trigger_callbacks() | cb->object().trigger_callbacks()) & callback)) return;
    Pending e{kind, p.a, p.b, 0, 0, 0, 0};
    snapshot_receivers(ca->object(), callback, e.a_begin, e.a_end);
    snapshot_receivers(cb->object(), callback, e.b_begin, e.b_end);
    events_.push_back(e);
}

bool Physics::snapshot_receivers(const Object& object, TriggerCallbacks callback, std::uint32_t& begin,
                                 std::uint32_t& end) {
    begin = static_cast<std::uint32_t>(receivers_.size());
    if (object.trigger_callbacks() & callback)
        for (Component* c : object.components())
            if (c->type().trigger_callbacks & callback) receivers_.emplace_back(c);
    end = static_cast<std::uint32_t>(receivers_.size());
    return end > begin;
}

void Physics::deliver() {
    auto call = [this](Event kind, Component& c, Collider& other) {
        const TriggerCallbacks bit = kind == Event::enter ? kTriggerEnter : kind == Event::stay ? kTriggerStay : kTriggerLeave;
        if (trace_) trace_(bit, c, other);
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
    std::size_t kept = 0;
    for (std::uint32_t id : order_) {
        if (in_scene(pool_[id]))
            free_pair(id);
        else
            order_[kept++] = id;
    }
    order_.resize(kept);
    for (Slot& s : slots_) s.pairs = 0;
    for (std::uint32_t id : order_)
        for (Collider* c : {pool_[id].a.get(), pool_[id].b.get()})
            if (c->physics_ == this) ++slots_[c->slot_].pairs;
}

bool Physics::touching(const Collider& a, const Collider& b) const {
    const std::uint64_t lo = std::min(a.serial(), b.serial());
    const std::uint64_t hi = std::max(a.serial(), b.serial());
    return table_.find(lo, hi) != PairTable::kNone;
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
    if (!(radius >= 0.0f) || mask.bits == 0) return 0;
    wake_layers(mask.bits);
    place_loose();
    const WorldShape probe = WorldShape::sphere(center, radius);
    // The placed shape first: it lies with the others, while the collider and its object are wherever
    // they were allocated.
    visit(probe.bounds(), mask, [&](std::uint32_t i) {
        if (!intersects(shapes_[i], probe)) return false;
        const Slot& s = slots_[i];
        Collider* c = s.collider;
        if (!c->takes_part() || !layer_in(mask, *s.owner)) return false;
        if (triggers == QueryTriggers::ignore && c->is_trigger) return false;
        out.push_back(c);
        return false;
    });
    // Only what was found is put in creation order.
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
    return out.size();
}

bool Physics::overlap_any(vec3 center, float radius, LayerMask mask, const Object* self, QueryTriggers triggers) {
    if (!(radius >= 0.0f) || mask.bits == 0) return false;
    wake_layers(mask.bits);
    place_loose();
    const WorldShape probe = WorldShape::sphere(center, radius);
    return visit(probe.bounds(), mask, [&](std::uint32_t i) {
        if (!intersects(shapes_[i], probe)) return false;
        const Slot& s = slots_[i];
        const Collider* c = s.collider;
        if (!c->takes_part() || !layer_in(mask, *s.owner)) return false;
        if (triggers == QueryTriggers::ignore && c->is_trigger) return false;
        return !self || (s.owner != self && !s.owner->transform().is_child_of(*self));
    });
}

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float max_distance, LayerMask mask,
                                           QueryTriggers triggers) {
    const float len = glm::length(ray.direction);
    if (!(max_distance > 0.0f) || !(len > 1e-12f)) return std::nullopt;
    const Ray r{ray.origin, ray.direction / len};
    wake_layers(mask.bits);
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
    wake_layers(LayerMask::everything().bits);
    place_loose();
    std::vector<std::uint32_t>& found = scratch_slots_;
    found.clear();
    visit(area, LayerMask::everything(), [&](std::uint32_t i) {
        const Slot& s = slots_[i];
        const Collider* c = s.collider;
        if (!c->takes_part() || c->is_trigger) return false;
        if (s.owner == &mover || s.owner->transform().is_child_of(mover)) return false;
        found.push_back(i);
        return false;
    });
    // Creation order, so the push-outs do not depend on how the grid happens to be laid out.
    std::sort(found.begin(), found.end(),
              [&](std::uint32_t a, std::uint32_t b) { return slots_[a].serial < slots_[b].serial; });
    for (std::uint32_t i : found) out.push_back(shapes_[i]);
}

// --- Reaching the service -----------------------------------------------------------------------

Physics* physics(World& world) { return world.system<Physics>(); }

bool overlap_any(World& world, vec3 center, float radius, LayerMask mask, const Object* self,
                 QueryTriggers triggers) {
    if (Physics* p = physics(world)) return p->overlap_any(center, radius, mask, self, triggers);
    world.log().warn_once("physics missing", "physics is not installed: overlap_any finds nothing");
    return false;
}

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
