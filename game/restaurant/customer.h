// A walking customer: queues behind whoever is ahead, waits at an order point (giving up after ten
// seconds), pays for its menu once it is full, and disappears at the end of its path.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "game/base/player_record.h"

namespace lt {
class Collider;
}

namespace game {

class Customer : public lt::Component {
public:
    lt::ObjectRef holdPoint;  // parent of the held items, counted against CustomerCapacity
    int itemHoldingNo = 0;
    int CustomerNum = 0;  // the customer's kind, 1-based: a land point respawns a walker of it
    std::vector<lt::ObjectRef> Orders;
    int CustomerCapacity = 0;
    int CustomerOrder = 0;
    bool CustomerFull = false;    // set once the held items reach the capacity; never cleared
    bool CustomerCancel = false;  // waited ten whole seconds at an order point
    int CustomerFullCount = 0;
    int CustomerRequest = 0;  // queue type 1 to 3, written by the manager at spawn
    int CustomerRequestStop = 0;
    int CustomerCredit = 1;     // ride passes left, lowered by the land point
    int CustomerWaitCount = 0;  // whole seconds waited inside order points
    // Money popups by menu; element 0 is also the rider's popup at income points.
    std::vector<lt::TemplateRef> MoneyValue;
    std::vector<lt::ObjectRef> Canvases;
    lt::ObjectRef canvas01, canvas02, canvas03;
    std::vector<int> orderType;  // item kinds of the menu: [1], [1, 2] or [1, 2, 3]
    int orderMenuNum = 0;        // the menu, 1 to 3
    int orderEnd = 0;            // 1 once the menu is paid
    int MenuObject1 = 0, MenuObject2 = 0, MenuObject3 = 0;
    lt::ObjectRef pointCheck;  // centre of the queue probe, ahead of the customer
    float checkDistance = 0.4f;
    lt::LayerMask whatIsCustomer;
    bool isTouch = false;  // somebody ahead at the last probe
    bool isWait = false;   // set inside an order point; cleared once full

    void on_start() override;
    void on_update() override;
    void on_trigger_enter(lt::Collider& other) override;
    void on_trigger_stay(lt::Collider& other) override;
    void on_trigger_leave(lt::Collider& other) override;
    void on_destroy() override;

    static void bind(lt::Registry& registry);

private:
    void choose_menu();
    void pay();
    // Speed 3 and "isWalk" on, or speed 0 and "isWalk" off.
    void walk(bool walking);
    bool in_queue() const;  // tagged as a queue's customer ("Customer", "Customer2", "Customer3")
    lt::Sequence destroy01(lt::ObjectRef popup);

    float elapsed = 0.0f;  // wait timer
    lt::Ref<PlayerRecord> player;
    lt::ObjectRef popup_;  // the money popup until its removal
};

}  // namespace game
