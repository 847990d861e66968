// The vehicle agent on every vehicle and clicker: its tier, the slow-down while something on its
// watched layers is close ahead, the items on its hold point, and the delivery of one item to an
// order point of its own type, paid a second later as its popup goes.
#pragma once

#include <vector>

#include "engine/anim/animator.h"
#include "engine/lt.h"
#include "engine/physics/collider.h"

namespace game {

class CarType : public lt::Component {
public:
    int carType = 0;
    lt::ObjectRef holdPoint;
    int itemHoldingNo = 0;
    int EmployeeCapacity = 0;
    bool EmployeeFull = false;
    // Delivery popup per tier: [0] tier 1, [1] tier 2, [2] tier 3.
    std::vector<lt::TemplateRef> MoneyValue1;
    lt::ObjectRef pointCheck;
    float checkDistance = 0.4f;
    lt::LayerMask whatIsEmployee;
    bool isTouch = false;
    bool isCarTouch = false;
    bool isCarTouch2 = false;
    lt::Ref<lt::Animator> anim;

    void on_create() override;
    void on_update() override;
    void on_trigger_enter(lt::Collider& other) override;
    void on_trigger_leave(lt::Collider& other) override;
    void on_destroy() override;
    void prefetch_update(int stage) const override;

    static void bind(lt::Registry& registry);

    // The first path follower on this unit's object (null when there is none), kept at hand.
    lt::Component* follower() const;

private:
    lt::Sequence destroy01(lt::ObjectRef popup, int amount);
    // The items on the hold point that are not already handed over this frame.
    int items_held() const;
    lt::Object* first_item() const;
    bool something_ahead();

    std::vector<lt::ObjectRef> popups_;   // delivery popups still waiting for their payment
    // The follower on this object as last found: components are only ever appended or removed, so the
    // first follower stays the first until it goes (then its handle reads empty and it is looked up
    // again). Stepped every frame by every unit of a fleet, a search of the object's list was a cost.
    mutable lt::Ref<lt::Component> follower_;
};

}  // namespace game
