// The tween service: records in a table with a free list, advanced once per frame in creation order.
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/world/component.h"
#include "engine/world/object.h"

namespace lt {

// --- Tween handle ---------------------------------------------------------------------------------

Tween& Tween::ease(Ease e) {
    // The handle keeps an id and a generation, not a pointer, and looks the record up on each
    // call. Once the tween has ended, or its slot serves another one, the lookup fails and the
    // call does nothing.
    if (tweens_)
        if (auto* r = tweens_->find(id_, generation_)) r->ease = e;
    return *this;
}

Tween& Tween::delay(float seconds) {
    // Ignored once the tween has started: its begin time is computed from the delay on each pass,
    // so a later change would make a running tween jump. Negative and non-finite delays count as
    // 0.
    if (tweens_)
        if (auto* r = tweens_->find(id_, generation_))
            if (!r->started) r->delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    return *this;
}

Tween& Tween::on_complete(std::function<void()> callback) {
    // Replaces an earlier callback. It runs only when the tween reaches its end, not when it is
    // killed or loses its target or owner.
    if (tweens_)
        if (tweens_->find(id_, generation_)) tweens_->callbacks_[id_] = std::move(callback);
    return *this;
}

Tween& Tween::owned_by(const Component& owner) {
    // The owner is looked up again on each pass; when it is gone the tween ends without its
    // callback.
    if (tweens_)
        if (auto* r = tweens_->find(id_, generation_)) r->owner = Ref<Component>(&owner);
    return *this;
}

void Tween::kill() {
    // Leaves the target where the last step put it and drops the callback uncalled.
    if (tweens_ && tweens_->find(id_, generation_)) tweens_->end(id_);
}

bool Tween::active() const { return tweens_ && tweens_->find(id_, generation_) != nullptr; }

// --- Tweens ---------------------------------------------------------------------------------------

Tweens::Record* Tweens::find(std::uint32_t id, std::uint32_t generation) {
    if (id >= records_.size()) return nullptr;
    Record& r = records_[id];
    return r.live && r.generation == generation ? &r : nullptr;
}

const Tweens::Record* Tweens::find(std::uint32_t id, std::uint32_t generation) const {
    return const_cast<Tweens*>(this)->find(id, generation);
}

Tween Tweens::make(Object& target, Kind kind, vec3 to, float duration) {
    std::uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        // The id indexes both records_ and callbacks_, so the two tables must grow together.
        id = static_cast<std::uint32_t>(records_.size());
        records_.emplace_back();
        callbacks_.emplace_back();
    }
    Record& r = records_[id];
    // Read before the record is reset, so the count survives reuse: a slot last used at generation
    // 3 comes back as 4, and handles holding 3 no longer match.
    const std::uint32_t generation = r.generation + 1;
    r = Record{};
    r.generation = generation;
    r.target = ObjectRef(&target);
    r.start_time = target.world().time().now;
    r.kind = kind;
    r.to = to;
    // A negative or non-finite duration becomes 0, which finishes on the first pass after the
    // delay.
    r.duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    r.live = true;
    callbacks_[id] = nullptr;
    order_.push_back(id);
    ++live_;
    return Tween(this, id, generation);
}

Tween Tweens::move(Object& target, vec3 world_target, float duration) {
    return make(target, Kind::move, world_target, duration);
}

Tween Tweens::local_move(Object& target, vec3 local_target, float duration) {
    return make(target, Kind::local_move, local_target, duration);
}

Tween Tweens::scale(Object& target, vec3 local_scale, float duration) {
    return make(target, Kind::scale, local_scale, duration);
}

Tween Tweens::jump(Object& target, vec3 world_target, float jump_height, int num_jumps, float duration) {
    Tween t = make(target, Kind::jump, world_target, duration);
    // Taken only after make, which may grow records_ and move every record.
    Record& r = records_[t.id_];
    r.jump_height = std::isfinite(jump_height) ? jump_height : 0.0f;
    // With 0 jumps the tween is a plain move to the target.
    r.jumps = std::max(num_jumps, 0);
    return t;
}

// Only marks the record. The id stays in order_ and out of free_ until compact(), so loops over
// order_ can call this, and make() cannot reuse the slot while its old entry is still listed.
void Tweens::end(std::uint32_t id) {
    Record& r = records_[id];
    // Ending twice is harmless; without this test live_ would be counted down again.
    if (!r.live) return;
    r.live = false;
    --live_;
    has_ended_ = true;
    callbacks_[id] = nullptr;
}

// Returns how many tweens ended. Children are taken one level deep; grandchildren keep theirs.
int Tweens::kill(const Object& target, bool include_direct_children) {
    // Serials of the objects whose tweens end: the target and perhaps its children.
    std::uint64_t one = target.serial();
    std::vector<std::uint64_t> many;
    if (include_direct_children) {
        many.reserve(target.transform().child_count() + 1);
        many.push_back(one);
        for (const Object* child : target.transform().children()) many.push_back(child->serial());
    }
    int killed = 0;
    for (const std::uint32_t id : order_) {
        Record& r = records_[id];
        if (!r.live) continue;
        const std::uint64_t s = r.target.serial();
        const bool hit = include_direct_children ? std::find(many.begin(), many.end(), s) != many.end() : s == one;
        if (!hit) continue;
        end(id);
        ++killed;
    }
    return killed;
}

void Tweens::kill_all() {
    for (const std::uint32_t id : order_) end(id);
}

void Tweens::set_capacity(int tweens, int /*sequences*/) {
    // Only reserves memory; it sets no upper limit on the number of tweens.
    if (tweens <= 0) return;
    const auto n = static_cast<std::size_t>(tweens);
    records_.reserve(n);
    callbacks_.reserve(n);
    order_.reserve(n);
    free_.reserve(n);
}

bool Tweens::is_tweening(const Object& target) const {
    const std::uint64_t s = target.serial();
    for (const std::uint32_t id : order_) {
        const Record& r = records_[id];
        if (r.live && r.target.serial() == s) return true;
    }
    return false;
}

void Tweens::apply(Record& r, Object& target, float p) const {
    Transform& tf = target.transform();
    // p can leave 0..1 with the back eases, so the value may pass `to` or fall behind `from` on
    // the way.
    const vec3 at = r.from + (r.to - r.from) * p;
    switch (r.kind) {
        case Kind::move: tf.set_position(at); break;
        case Kind::local_move: tf.set_local_position(at); break;
        case Kind::scale: tf.set_local_scale(at); break;
        case Kind::jump: {
            vec3 pos = at;
            if (r.jumps > 0) {
                // Each hop is a parabola over its share of the progress, peaking at jump_height.
                const float phase = p * static_cast<float>(r.jumps);
                // f is the fraction of the current hop. With 2 jumps, p = 0.25 gives phase 0.5 and
                // 4 * 0.5 * 0.5 = 1, the full height; p = 0.5 gives f = 0, back on the straight
                // path between the hops.
                const float f = phase - std::floor(phase);
                pos.y += r.jump_height * 4.0f * f * (1.0f - f);
            }
            tf.set_position(pos);
            break;
        }
    }
}

void Tweens::after_sequences(World& world, float /*dt*/) {
    // Progress comes from the world's clock rather than from adding up dt, so rounding does not
    // build up over the frames.
    now_ = world.time().now;
    // Only the tweens that exist now: those made by callbacks during the pass wait for the next one.
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t id = order_[i];
        Record& r = records_[id];
        if (!r.live) continue;
        Object* target = world.object_at(r.target.index(), r.target.serial());
        // A tween without an owner skips this test and depends on its target alone.
        const bool owner_gone = !r.owner.is_null() && !world.component_at(r.owner.index(), r.owner.serial());
        if (!target || owner_gone) {
            end(id);
            continue;
        }
        const double begin = r.start_time + static_cast<double>(r.delay);
        if (now_ < begin) continue;
        if (!r.started) {
            r.started = true;
            const Transform& tf = target->transform();
            // The start value is read on the first pass after the delay, not at creation, so a
            // target moved during the delay starts from where it is by then.
            r.from = r.kind == Kind::local_move ? tf.local_position()
                     : r.kind == Kind::scale    ? tf.local_scale()
                                                : tf.position();
        }
        // A duration of 0 always ends here, which keeps the division below from dividing by zero.
        if (now_ >= begin + static_cast<double>(r.duration)) {
            // The end is the target value itself, not the last step of a formula.
            Transform& tf = target->transform();
            switch (r.kind) {
                case Kind::move:
                case Kind::jump: tf.set_position(r.to); break;
                case Kind::local_move: tf.set_local_position(r.to); break;
                case Kind::scale: tf.set_local_scale(r.to); break;
            }
            // Moved out first because end() clears the slot. Ending before the call means the
            // callback finds this tween already inactive, and killing the target's tweens from it
            // cannot touch this one.
            std::function<void()> callback = std::move(callbacks_[id]);
            end(id);
            // May make tweens (the tables can grow: r is not used after this) or kill them.
            if (callback) callback();
            continue;
        }
        // With begin 2, duration 4 and now 3, t is 0.25, which out_quad turns into 1 - 0.75 * 0.75
        // = 0.4375 of the way.
        const float t = static_cast<float>((now_ - begin) / static_cast<double>(r.duration));
        apply(r, *target, lt::ease(r.ease, t));
    }
    // Waits until the loop is over, since it shifts the entries of order_ that the loop indexes.
    compact();
}

void Tweens::scene_unloading(World& world, Scene& scene) {
    for (const std::uint32_t id : order_) {
        Record& r = records_[id];
        if (!r.live) continue;
        Object* target = world.object_at(r.target.index(), r.target.serial());
        // Tweens on objects of other scenes go on; the ones ended here do not run their callbacks.
        if (!target || target->scene() == &scene) end(id);
    }
    compact();
}

// Closes the gaps while keeping creation order, and hands ended ids to free_. With order 5, 2, 7
// and 2 ended, order_ becomes 5, 7 and slot 2 can be reused. Writing in place works because kept
// never passes the entry being read.
void Tweens::compact() {
    if (!has_ended_) return;
    has_ended_ = false;
    std::size_t kept = 0;
    for (const std::uint32_t id : order_) {
        if (records_[id].live) {
            order_[kept++] = id;
        } else {
            free_.push_back(id);
        }
    }
    order_.resize(kept);
}

// --- World access ---------------------------------------------------------------------------------

void install_tween(World& world) {
    // Calling it again keeps the service already there, with its running tweens.
    if (!world.system<Tweens>()) world.add_system(std::make_unique<Tweens>());
}

Tweens* find_tweens(World& world) { return world.system<Tweens>(); }

namespace {

// Null when the service is not installed; the tween_ functions then return an empty handle instead
// of failing, and the log gets one warning rather than one per tween.
Tweens* tweens_for(Object& target) {
    Tweens* t = find_tweens(target.world());
    if (!t)
        target.world().log().warn_once("tween.not_installed",
                                       "tweens are not installed (install_tween); the tween of " +
                                           target.path() + " and later ones are skipped");
    return t;
}

}  // namespace

Tween tween_move(Object& target, vec3 world_target, float duration) {
    Tweens* t = tweens_for(target);
    return t ? t->move(target, world_target, duration) : Tween();
}

Tween tween_local_move(Object& target, vec3 local_target, float duration) {
    Tweens* t = tweens_for(target);
    return t ? t->local_move(target, local_target, duration) : Tween();
}

Tween tween_scale(Object& target, vec3 local_scale, float duration) {
    Tweens* t = tweens_for(target);
    return t ? t->scale(target, local_scale, duration) : Tween();
}

Tween tween_jump(Object& target, vec3 world_target, float jump_height, int num_jumps, float duration) {
    Tweens* t = tweens_for(target);
    return t ? t->jump(target, world_target, jump_height, num_jumps, duration) : Tween();
}

int kill_tweens(const Object& target, bool include_direct_children) {
    // Uses find_tweens, not tweens_for: with no service there is nothing to kill, so it returns 0
    // without a warning.
    Tweens* t = find_tweens(target.world());
    return t ? t->kill(target, include_direct_children) : 0;
}

}  // namespace lt
