// The customer.
#include "game/restaurant/customer.h"

#include <cmath>
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "game/base/missing_reference.h"
#include "game/base/player_record.h"
#include "game/base/ride_park.h"
#include "game/base/store_keys.h"
#include "game/flow/score_manager.h"
#include "game/paths/path_follower.h"

namespace game {

namespace {

constexpr float kWalkSpeed = 3.0f;

}  // namespace

void Customer::on_start() {
    isTouch = false;
    CustomerOrder = 1;
    player = world().find_first<PlayerRecord>();
    choose_menu();
}

// Picks a menu that the open queues can serve. The upper bound of range is exclusive: with queues
// 0 and 1 open the draw gives 1 or 2, and a 2 makes orderType [1, 2]. When queue 0 is closed
// nothing is written.
void Customer::choose_menu() {
    // Outside the ride park the template's menu stays.
    const RidePark* park = world().find_first<RidePark>();
    if (!park) return;
    const bool q0 = park->queue_open(0), q1 = park->queue_open(1), q2 = park->queue_open(2);
    int menu = 0;
    if (q0 && q1 && q2)
        menu = world().random().range(1, 4);
    else if (q0 && q1)
        menu = world().random().range(1, 3);
    else if (q0 && !q1 && !q2)
        menu = 1;
    else
        return;  // the template's menu and kinds stay
    orderMenuNum = menu;
    // The template may bring kinds of its own, which would otherwise stay in front of the drawn
    // ones.
    orderType.clear();
    for (int kind = 1; kind <= menu; ++kind) orderType.push_back(kind);
}

// Looks the follower up by its base type, so either follower class will do. Speed and animation
// are set independently: when one component is missing, the other is still updated.
void Customer::walk(bool walking) {
    if (auto* follower = get_component<PathFollowerBase>())
        follower->speed = walking ? kWalkSpeed : 0.0f;
    else
        note_missing(*this, "PathFollower");
    if (auto* anim = get_component<lt::Animator>())
        anim->set_bool("isWalk", walking);
    else
        note_missing(*this, "Animator");
}

// The customer's own colliders (and those of what it carries) are never somebody ahead of it.
bool Customer::in_queue() const {
    const lt::Object& o = object();
    return o.compare_tag("Customer") || o.compare_tag("Customer2") || o.compare_tag("Customer3");
}

// The order of steps matters: fullness and the queue probe are refreshed first, then the walk is
// chosen from them, and payment comes last, so a customer that fills up pays in the same frame.
void Customer::on_update() {
    if (const lt::Object* hold = holdPoint.get()) {
        // The flag is only ever raised here, so removing an item later does not make the customer
        // hungry again. A capacity of 0 counts as full at once, since 0 children already reach it.
        if (static_cast<std::int64_t>(hold->transform().child_count()) >= CustomerCapacity) CustomerFull = true;
    } else {
        note_missing(*this, "holdPoint");
    }

    if (const lt::Object* probe = pointCheck.get()) {
        if (lt::Physics* physics = lt::physics(world())) {
            // The customer's own object is passed along so that the probe does not report the
            // customer itself. Without physics isTouch keeps its last value.
            isTouch = physics->overlap_any(probe->transform().position(), checkDistance, whatIsCustomer, &object());
        }
    } else {
        note_missing(*this, "pointCheck");
    }

    // Somebody ahead stops even a full customer. While waiting with nobody ahead neither branch
    // runs, and the speed is left to on_trigger_stay.
    if (isTouch)
        walk(false);
    else if (!isWait)
        walk(true);  // full or not
    // Cleared after the choice above, so the release takes effect there from the next frame.
    if (CustomerFull) isWait = false;
    if (CustomerWaitCount > 9) CustomerCancel = true;
    // Comes after the walk choice so that it overrides it: an untagged customer stands still
    // whatever the probe found.
    if (object().tag() == lt::TagTable::kUntagged) walk(false);
    // orderEnd is the once-only guard, because CustomerFull stays true in every later frame.
    if (CustomerFull && orderEnd == 0) pay();
}

// Menu 2 earns kPrice[1], 30, and takes one item each of kinds 1 and 2 from the stock. A menu
// outside 1 to 3 earns nothing, yet orderEnd is still set, so payment is not tried again.
void Customer::pay() {
    static constexpr int kPrice[] = {10, 30, 90};
    const int menu = orderMenuNum;
    if (menu >= 1 && menu <= 3) {
        if (ScoreManager* wallet = ScoreManager::intance.get())
            wallet->inreaseMoney(kPrice[menu - 1]);
        else
            note_missing(*this, "ScoreManager");
        // The stock may go below 0 (served more than was delivered); it saturates, never wraps.
        for (int kind = 0; kind < menu; ++kind)
            keys::order[static_cast<std::size_t>(kind)].add(store(), -1);

        // menu is at least 1 here, so the subtraction cannot wrap; a MoneyValue list that is too
        // short gives null instead of an overrun.
        const std::size_t i = static_cast<std::size_t>(menu - 1);
        const lt::Object* popup_template = i < MoneyValue.size() ? MoneyValue[i].get() : nullptr;
        if (popup_template) {
            lt::Object* popup = world().spawn(popup_template, transform().position() + lt::vec3(0.0f, 1.0f, 0.0f),
                                              lt::identity_rotation());
            // Kept so that on_destroy can remove the popup if the customer goes before the
            // sequence ends.
            popup_ = popup;
            start_sequence(destroy01(popup), "destroy01");
        } else {
            note_missing(*this, "MoneyValue");
        }
    }
    orderEnd = 1;
}

lt::Sequence Customer::destroy01(lt::ObjectRef popup) {
    co_await lt::wait(1.0f);
    // The reference is resolved only after the wait, not when the sequence starts.
    world().destroy(popup.get());
}

void Customer::on_destroy() {
    // The popup's removal is a sequence of this customer and ends with it: a customer that leaves
    // (end of path, off a ride) within the second takes its popup along instead of leaving it.
    world().destroy(popup_.get());
}

void Customer::on_trigger_enter(lt::Collider& other) {
    lt::Object& o = other.object();
    if (o.compare_tag("CustomerEnd")) world().destroy(&object());
    // Queue customers hang under the order point while inside it; on_trigger_leave moves them up
    // again.
    if (o.compare_tag("OrderPoint") && in_queue()) transform().set_parent(&o, true);
}

void Customer::on_trigger_stay(lt::Collider& other) {
    if (!other.object().compare_tag("OrderPoint")) return;
    // Set again at every step inside the point, even for a full customer, and on_update clears it
    // again.
    isWait = true;
    if (CustomerFull) {
        walk(true);
    } else {
        walk(false);
        // Advances by the physics step, not the frame time. Neither the timer nor the count is
        // reset on leaving, so waits at several order points add up.
        elapsed += lt::Time::kFixedStep;
        if (elapsed >= 1.0f) {
            // Keeps the part beyond the whole second: 1.01 leaves 0.01 for the next one.
            elapsed = std::fmod(elapsed, 1.0f);
            CustomerWaitCount = add_clamped(CustomerWaitCount, 1);
        }
    }
    // Must follow the branch above, whose walk(false) would otherwise hold a customer that has
    // given up.
    if (CustomerCancel) walk(true);  // waited long enough: walks on through without paying
}

void Customer::on_trigger_leave(lt::Collider& other) {
    lt::Object& o = other.object();
    // Goes to the order point's own parent, one level up, rather than back to whatever parent it
    // had before entering.
    if (o.compare_tag("OrderPoint") && in_queue()) transform().set_parent(o.transform().parent(), true);
}

void Customer::bind(lt::Registry& registry) {
    registry.add<Customer>("Customer")
        .field("holdPoint", &Customer::holdPoint)
        .field("itemHoldingNo", &Customer::itemHoldingNo)
        .field("CustomerNum", &Customer::CustomerNum)
        .field("Orders", &Customer::Orders)
        .field("CustomerCapacity", &Customer::CustomerCapacity)
        .field("CustomerOrder", &Customer::CustomerOrder)
        .field("CustomerFull", &Customer::CustomerFull)
        .field("CustomerCancel", &Customer::CustomerCancel)
        .field("CustomerFullCount", &Customer::CustomerFullCount)
        .field("CustomerRequest", &Customer::CustomerRequest)
        .field("CustomerRequestStop", &Customer::CustomerRequestStop)
        .field("CustomerCredit", &Customer::CustomerCredit)
        .field("CustomerWaitCount", &Customer::CustomerWaitCount)
        .field("MoneyValue", &Customer::MoneyValue)
        .field("Canvases", &Customer::Canvases)
        .field("canvas01", &Customer::canvas01)
        .field("canvas02", &Customer::canvas02)
        .field("canvas03", &Customer::canvas03)
        .field("orderType", &Customer::orderType)
        .field("orderMenuNum", &Customer::orderMenuNum)
        .field("orderEnd", &Customer::orderEnd)
        .field("MenuObject1", &Customer::MenuObject1)
        .field("MenuObject2", &Customer::MenuObject2)
        .field("MenuObject3", &Customer::MenuObject3)
        .field("pointCheck", &Customer::pointCheck)
        .field("checkDistance", &Customer::checkDistance)
        .field("whatIsCustomer", &Customer::whatIsCustomer)
        .field("isTouch", &Customer::isTouch)
        .field("isWait", &Customer::isWait);
}

}  // namespace game
