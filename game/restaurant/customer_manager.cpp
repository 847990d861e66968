// The customer manager.
#include "game/restaurant/customer_manager.h"

#include <cmath>
#include <cstdint>

#include "engine/anim/animator.h"
#include "game/base/missing_reference.h"
#include "game/base/store_keys.h"
#include "game/paths/path_follower.h"
#include "game/restaurant/customer.h"

namespace game {

namespace {
// Indexed by queue type minus 1; on_update counts by these tags and OutputTime assigns them, so
// both must use the same table.
constexpr const char* kTag[] = {"Customer", "Customer2", "Customer3"};
// The draw does not follow the size of Customers: with five templates a pick of 6 is noted as
// missing and spawns nothing that second.
constexpr int kTemplatesDrawn = 8;
}  // namespace

void CustomerManager::on_update() {
    float* timers[] = {&elapsed, &elapsed2, &elapsed3};
    for (int n = 1; n <= 3; ++n) {
        // Recounted every frame: customers leave by being destroyed anywhere in the scene.
        const auto present = static_cast<std::int64_t>(world().count_with_tag(kTag[n - 1]));
        // The limit comes from the store, not from the CustomerCapacity field. A skipped queue
        // keeps its timer, so one halted at 0.4 resumes from 0.4 when a place frees up.
        if (present >= keys::CustomerCapacity[static_cast<std::size_t>(n - 1)].get(store()) || orderPointType != n) continue;
        float& timer = *timers[n - 1];
        timer += world().time().delta;
        if (timer >= 1.0f) {
            // At most one spawn per frame: after a long frame that brings the timer to 2.3, one
            // customer appears and 0.3 is kept.
            timer = std::fmod(timer, 1.0f);
            OutputTime();
        }
    }
}

void CustomerManager::OutputTime() {
    const int pick = world().random().range(0, kTemplatesDrawn);
    const lt::Object* original =
        static_cast<std::size_t>(pick) < Customers.size() ? Customers[static_cast<std::size_t>(pick)].get() : nullptr;
    if (!original) {
        note_missing(*this, "Customers[" + std::to_string(pick) + "]");
        return;
    }
    lt::Object* copy =
        world().spawn(original, original->transform().position(), original->transform().rotation(), &object());

    if (auto* follower = copy->get_component<PathFollowerBase>()) {
        lt::PathCreator* path = Paths.empty() ? nullptr : Paths[0].get();
        if (!path) note_missing(*this, "Paths[0]");
        // Assigned even when null; the follower's update then returns early and the customer stays
        // where it was spawned.
        follower->followedPath = path;
    } else {
        note_missing(*this, "PathFollower on " + original->name());
    }
    if (auto* anim = copy->get_component<lt::Animator>()) anim->set_bool("isWalk", true);

    if (orderPointType >= 1 && orderPointType <= 3) {
        // This tag makes the copy count towards the capacity and lets Customer::in_queue accept
        // it. For a type outside 1 to 3 the template's tag and request stay.
        copy->set_tag(kTag[orderPointType - 1]);
        if (auto* customer = copy->get_component<Customer>()) customer->CustomerRequest = orderPointType;
    }
}

void CustomerManager::bind(lt::Registry& registry) {
    registry.add<CustomerManager>("CustomerManager")
        .field("Customers", &CustomerManager::Customers)
        .field("Paths", &CustomerManager::Paths)
        .field("CustomerCapacity", &CustomerManager::CustomerCapacity)
        .field("orderPointType", &CustomerManager::orderPointType)
        .method("OutputTime", &CustomerManager::OutputTime);
}

}  // namespace game
