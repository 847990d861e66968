// One frame of the game, top to bottom. Every platform calls World::step once per frame.
#include "engine/world/world.h"

#include <algorithm>

#include "engine/world/scene_manager.h"

namespace lt {

namespace {

// Marks the world as stepping for as long as it lives, however the step is left.
class Walking {
public:
    explicit Walking(int& depth) : depth_(depth) { ++depth_; }
    Walking(const Walking&) = delete;
    Walking& operator=(const Walking&) = delete;
    ~Walking() { --depth_; }

private:
    int& depth_;
};

}  // namespace

void World::step(float dt) {
    // The services' list is walked all through the frame: none may be added to it meanwhile.
    const Walking walking(walking_systems_);

    // 1. Advance time.
    time_.delta = dt;
    time_.now += static_cast<double>(dt);
    time_.frame += 1;
    scheduler_.set_clock(time_.now, time_.frame);

    // 2. This frame's touches from what the platform reported since the last frame.
    input_.begin_frame();

    // 3. Fixed physics steps, as many as the accumulated time holds.
    time_.fixed_accumulator += static_cast<double>(dt);
    while (time_.fixed_accumulator >= static_cast<double>(Time::kFixedStep)) {
        time_.fixed_accumulator -= static_cast<double>(Time::kFixedStep);
        service(Service::physics).fixed_step(*this, Time::kFixedStep);  // bodies move, triggers pair up
        for (System* s : unnamed_) s->fixed_step(*this, Time::kFixedStep);
    }

    // 4. Start components that have not started, then let services read this frame's input.
    run_starts();
    service(Service::physics).before_update(*this);     // colliders placed where the starts left them
    service(Service::ui).before_update(*this);          // what this frame's touches hit
    service(Service::camera).before_update(*this);      // the live camera follows its target
    service(Service::publishing).before_update(*this);  // the SDK answers those waiting on it
    for (System* s : unnamed_) s->before_update(*this);

    // 5. The per-frame step of every enabled component of an active object, in creation order.
    run_updates();

    // 6. Sequences whose wait is over, then the services that finish the frame's motion (tween
    // completion callbacks run here).
    scheduler_.resume_waits(time_.now, time_.frame);
    service(Service::ui).after_sequences(*this, dt);         // sliders and column layouts
    service(Service::tweens).after_sequences(*this, dt);
    service(Service::animation).after_sequences(*this, dt);
    service(Service::particles).after_sequences(*this, dt);
    for (System* s : unnamed_) s->after_sequences(*this, dt);

    // 7. Sound, the camera's last move and the picture; then the end-of-frame sequences.
    service(Service::audio).draw(*this);
    service(Service::camera).draw(*this);
    service(Service::drawing).draw(*this);
    for (System* s : unnamed_) s->draw(*this);
    scheduler_.resume_end_of_frame(time_.frame);

    // 8. Destroys asked this frame; then a scene swap if one is due.
    apply_destroys();
    scenes_->advance_background_loads();
    scenes_->apply_pending();
}

void World::run_starts() {
    std::vector<Component*> queue;
    queue.swap(start_queue_);
    std::vector<Ref<Component>> refs;
    refs.reserve(queue.size());
    for (Component* c : queue)
        if (c) refs.emplace_back(c);
    for (const auto& ref : refs) {
        Component* c = ref.get();
        if (!c) continue;
        c->start_queued_ = false;
        if (c->started_) continue;
        // Inactive or disabled: queued again when it is activated or enabled.
        if (!c->enabled_ || !c->object_->active_in_hierarchy_) continue;
        c->started_ = true;
        c->on_start();
    }
}

void World::run_updates() {
    // Components added during this pass have not started, so they wait for the next frame.
    // A large fleet's components and objects lie far apart on the heap and the loop itself does little,
    // so it waits on memory: each component is fetched some entries ahead and its object a few later,
    // once the component (which names it) has arrived. Fetching ahead changes nothing but timing.
    // Then each component asks ahead for what its own step reads, in two stages. A short list stays
    // in the caches and walks without it.
    constexpr std::size_t kComponentsAhead = 32, kObjectsAhead = 24, kStage0Ahead = 16, kStage1Ahead = 8;
    std::size_t n = update_order_.size();
    std::uint64_t compactions = update_order_compactions_;
    const bool fetch = fetches_ahead(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t size = update_order_.size();
        if (fetch) {
            if (i + kComponentsAhead < size && update_order_[i + kComponentsAhead].component) {
                // Its first lines: what a step reads of its own fields usually lies there.
                const char* ahead = reinterpret_cast<const char*>(update_order_[i + kComponentsAhead].component);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
                __builtin_prefetch(ahead + 128);
            }
            if (i + kObjectsAhead < size)
                if (const Component* ahead = update_order_[i + kObjectsAhead].component) World::prefetch_object(ahead->object_);
            if (i + kStage0Ahead < size)
                if (const Component* ahead = update_order_[i + kStage0Ahead].component) ahead->prefetch_update(0);
            if (i + kStage1Ahead < size)
                if (const Component* ahead = update_order_[i + kStage1Ahead].component) ahead->prefetch_update(1);
        }
        const UpdateEntry entry = update_order_[i];
        Component* c = entry.component;
        if (c && c->started_ && c->enabled_ && c->object_->active_in_hierarchy_) c->on_update();
        if (update_order_compactions_ != compactions) {
            // A step unloaded a scene at once, and the list closed up under the loop: what is left of
            // it goes on after this entry, in creation order, each component still stepped once.
            const auto next = std::upper_bound(update_order_.begin(), update_order_.end(), entry.serial,
                                               [](std::uint64_t serial, const UpdateEntry& e) { return serial < e.serial; });
            i = static_cast<std::size_t>(next - update_order_.begin()) - 1;  // wraps to the start before ++i
            n = update_order_.size();
            compactions = update_order_compactions_;
        }
    }
}

}  // namespace lt
