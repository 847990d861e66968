// A tray slot's memory: notes that an item has arrived in it.
#pragma once

#include "engine/lt.h"

namespace lt {
class Collider;
}

namespace game {

class OrderCheck : public lt::Component {
public:
    bool isFull = false;     // an item has been put into the slot or entered it; never cleared
    int orderBackCount = 0;  // set to 1 together with isFull

    // An item has been put into the slot.
    void take_item();

    void on_trigger_enter(lt::Collider& other) override;

    static void bind(lt::Registry& registry);
};

}  // namespace game
