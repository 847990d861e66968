// The animator's parameters, the motions' gating and curves, and the service that steps them.
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/world/registry.h"

namespace lt {

namespace {
constexpr float kPi = 3.14159265358979323846f;

// 0 at the start and end of a cycle, 1 at its middle, smooth at both ends.
float swell(float phase) {
    // Squaring the sine makes the slope zero at both ends, so one cycle joins the next without a
    // jerk. A phase of 0.25 gives 0.5.
    const float s = std::sin(kPi * phase);
    return s * s;
}

float advance_phase(float phase, float cycles) {
    phase += cycles;
    return phase - std::floor(phase);
}
}  // namespace

// --- Animator -------------------------------------------------------------------------------------

void Animator::set_bool(std::string_view name, bool value) {
    // A linear search by exact name. Appending only after it fails keeps each name in the list
    // once.
    for (auto& [n, v] : bools_) {
        if (n == name) {
            v = value;
            return;
        }
    }
    bools_.emplace_back(std::string(name), value);
}

bool Animator::get_bool(std::string_view name) const {
    for (const auto& [n, v] : bools_)
        if (n == name) return v;
    // A name that was never set reads as false, so a motion gated by it waits.
    return false;
}

// --- Motion ---------------------------------------------------------------------------------------

void Motion::on_create() {
    if (auto* service = world().system<AnimSystem>()) {
        service->add(*this);
    } else {
        log().warn_once("anim.not_installed", "the animation service is not installed (install_anim); the motion on " +
                                                  object().path() + " and others stay still");
    }
}

void Motion::on_start() { resolve_animator(); }

void Motion::on_destroy() {
    // halt() puts back the rest pose, which is recorded only when a motion starts running. Without
    // this check, a motion that never ran would write a pose it never took.
    if (running_) {
        running_ = false;
        halt();
    }
}

// A reference set in `animator` wins; otherwise the nearest Animator is used, from the motion's
// own object up through its parents. The search is marked done before it begins, so a fruitless
// one is not repeated every frame, and a later change of parent does not trigger another.
Animator* Motion::resolve_animator() {
    if (!animator.is_null()) return animator.get();
    if (!searched_) {
        searched_ = true;
        for (Object* o = &object(); o; o = o->transform().parent()) {
            if (auto* a = o->get_component<Animator>()) {
                found_ = a;
                break;
            }
        }
    }
    return found_.get();
}

// Only a hint, so it does not resolve the animator: before the search has run, found_ is null and
// that part is skipped.
void Motion::prefetch_object() const {
    World::prefetch_object(&object());
    const Ref<Animator>& a = animator.is_null() ? found_ : animator;
    if (!a.is_null()) world().prefetch_component_slot(a.index());
}

// Called twice per motion, at different distances. The first call requests the animator itself;
// the later one reads it to learn which object to request, which would stall if the animator had
// not arrived yet.
void Motion::prefetch_animator(bool its_object) const {
    const Ref<Animator>& ref = animator.is_null() ? found_ : animator;
    if (ref.is_null()) return;
    if (const Component* a = world().component_at(ref.index(), ref.serial())) {
        if (its_object)
            World::prefetch_object(&a->object());
        else
            __builtin_prefetch(a);
    }
}

// Decides whether the motion runs this frame. An empty parameter means it runs without a gate; a
// named one needs an Animator that holds it true. The animator's speed scales the time passed to
// run().
void Motion::advance(float dt) {
    Animator* a = resolve_animator();
    float speed = 1.0f;
    bool wanted = parameter.empty();
    if (a) {
        // An inactive animator freezes the motion rather than halting it: running_ and the phase
        // stay as they are, so it later resumes from the same pose.
        if (!a->is_active_and_enabled()) return;
        speed = a->speed;
        if (!wanted) wanted = a->get_bool(parameter);
    } else if (!wanted) {
        log().warn_once(object().path() + "/motion.animator",
                        object().path() + ": " + type().name + " waits for parameter \"" + parameter +
                            "\" but has no Animator on its object or a parent");
    }
    if (wanted) {
        // Read before running_ is set, so run() sees true only on the first step after a stop and
        // records its rest pose then.
        const bool starting = !running_;
        running_ = true;
        run(dt * speed, starting);
    } else if (running_) {
        running_ = false;
        halt();
    }
}

// --- Motions --------------------------------------------------------------------------------------

void SpinMotion::run(float scaled_dt, bool /*started*/) {
    const float l2 = glm::dot(axis, axis);
    // Written as a negated comparison so that a NaN axis is rejected along with one too short to
    // normalise.
    if (!(l2 > 1e-12f)) return;
    const float radians = glm::radians(degrees_per_second * scaled_dt);
    const quat step = glm::angleAxis(radians, axis / std::sqrt(l2));
    // Multiplying on the right turns the object about its own axis. Normalising each step stops
    // rounding errors from building up in the quaternion.
    transform().set_local_rotation(glm::normalize(transform().local_rotation() * step));
}

void BobMotion::run(float scaled_dt, bool started) {
    if (started) {
        rest_ = transform().local_position();
        phase_ = 0.0f;
    }
    phase_ = advance_phase(phase_, scaled_dt * frequency);
    // The offset is added to the rest position, not the current one, so errors do not accumulate,
    // and anything else that moves the object locally meanwhile is overwritten. At frequency 0.5,
    // half a second gives phase 0.25 and half the amplitude.
    transform().set_local_position(rest_ + axis * (amplitude * swell(phase_)));
}

void BobMotion::halt() {
    transform().set_local_position(rest_);
    phase_ = 0.0f;
}

void PulseMotion::run(float scaled_dt, bool started) {
    if (started) {
        rest_ = transform().local_scale();
        phase_ = 0.0f;
    }
    phase_ = advance_phase(phase_, scaled_dt * frequency);
    // Scales all axes by the same factor, keeping the rest proportions: amplitude 0.2 peaks at 1.2
    // times the rest scale in mid-cycle.
    transform().set_local_scale(rest_ * (1.0f + amplitude * swell(phase_)));
}

void PulseMotion::halt() {
    transform().set_local_scale(rest_);
    phase_ = 0.0f;
}

// --- Service and registration ---------------------------------------------------------------------

void AnimSystem::after_sequences(World& world, float dt) {
    bool holes = false;
    // The count is fixed here, so motions added during the walk get their first step in a later
    // pass.
    const std::size_t n = motions_.size();
    // Motions of a large fleet lie far apart, and each step reads its handle's slot, the motion, its
    // object and its animator one after the other. The walk asks for them ahead in stages, each once
    // the stage before has brought what names the next; this changes nothing but timing. A short list
    // stays in the caches and is walked without it.
    constexpr std::size_t kSlotsAhead = 64, kMotionsAhead = 48, kObjectsAhead = 36, kAnimatorsAhead = 24,
                          kAnimatorObjectsAhead = 12;
    auto motion_at = [&](std::size_t k) {
        const Ref<Motion>& r = motions_[k];
        return static_cast<const Motion*>(world.component_at(r.index(), r.serial()));
    };
    const bool fetch = World::fetches_ahead(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Motions may be added during the walk (by a motion's step spawning): read the size now.
        if (fetch) {
            const std::size_t size = motions_.size();
            // Entry 64, for example, has its slot requested at i = 0, its motion at 16, its object
            // at 28, its animator at 40 and the animator's object at 52, before its step at 64.
            if (i + kSlotsAhead < size) world.prefetch_component_slot(motions_[i + kSlotsAhead].index());
            if (i + kMotionsAhead < size)
                if (const Motion* m = motion_at(i + kMotionsAhead)) {
                    __builtin_prefetch(m);
                    __builtin_prefetch(reinterpret_cast<const char*>(m) + 64);
                    __builtin_prefetch(reinterpret_cast<const char*>(m) + 128);
                }
            if (i + kObjectsAhead < size)
                if (const Motion* m = motion_at(i + kObjectsAhead)) m->prefetch_object();
            if (i + kAnimatorsAhead < size)
                if (const Motion* m = motion_at(i + kAnimatorsAhead)) m->prefetch_animator(false);
            if (i + kAnimatorObjectsAhead < size)
                if (const Motion* m = motion_at(i + kAnimatorObjectsAhead)) m->prefetch_animator(true);
        }
        // advance() may add motions and so reallocate the list, which would leave `ref` dangling.
        // It must not be used after that call.
        const Ref<Motion>& ref = motions_[i];
        auto* m = static_cast<Motion*>(world.component_at(ref.index(), ref.serial()));
        if (!m) {
            // Dead entries are only noted here; erasing them now would shift the indexes the walk
            // depends on.
            holes = true;
            continue;
        }
        // A motion is listed from on_create, so it can be met here before it has started.
        if (m->started() && m->is_active_and_enabled()) m->advance(dt);
    }
    if (holes) {
        motions_.erase(std::remove_if(motions_.begin(), motions_.end(),
                                      [&](const Ref<Motion>& r) { return !world.component_at(r.index(), r.serial()); }),
                       motions_.end());
    }
}

namespace {

template <class M>
TypeBuilder<M>& motion_fields(TypeBuilder<M>& builder) {
    // Returns the builder so that each motion can chain its own fields after the shared ones. It
    // takes an lvalue, which is why the callers keep their builders in named variables.
    return builder.template field<Ref<Animator>>("animator", &M::animator)
        .template field<std::string>("parameter", &M::parameter);
}

}  // namespace

void register_anim(Registry& registry) {
    registry.add<Animator>("Animator").field("speed", &Animator::speed);

    auto spin = registry.add<SpinMotion>("SpinMotion");
    motion_fields(spin).field("axis", &SpinMotion::axis).field("degrees_per_second", &SpinMotion::degrees_per_second);

    auto bob = registry.add<BobMotion>("BobMotion");
    motion_fields(bob)
        .field("axis", &BobMotion::axis)
        .field("amplitude", &BobMotion::amplitude)
        .field("frequency", &BobMotion::frequency);

    auto pulse = registry.add<PulseMotion>("PulseMotion");
    motion_fields(pulse).field("amplitude", &PulseMotion::amplitude).field("frequency", &PulseMotion::frequency);
}

void install_anim(World& world) {
    // A repeated call keeps the existing service and its list. Install before creating motions,
    // since they look for the service only in on_create.
    if (!world.system<AnimSystem>()) world.add_system(std::make_unique<AnimSystem>());
}

}  // namespace lt
