// A serving tray: the drop target of dragged items, with three slots (one per item kind) and a
// probe that notices items lying on it.
#pragma once

#include <vector>

#include "engine/lt.h"

namespace lt {
class Collider;
}

namespace game {

class Tray : public lt::Component {
public:
    int NumberBackCount = 0;  // +1 two seconds after each trigger entry, -1 at each exit
    bool isNumber = false;    // an item entered; false while the probe finds nothing
    std::vector<lt::ObjectRef> OrderPoints;  // the slots for kinds 1, 2, 3
    lt::ObjectRef orderPoint;                // the last order point the tray entered
    int NumberValue = 0;
    lt::LayerMask whatIsTray;
    lt::ObjectRef TrayCheck;  // centre of the probe
    float TrayCheckRadius = 0.1f;
    lt::vec3 startPos{0.0f};
    bool isDrag = false;  // cleared 2 s after an item was seen on the tray with the finger up

    void on_update() override;
    void on_trigger_enter(lt::Collider& other) override;
    void on_trigger_leave(lt::Collider& other) override;

    static void bind(lt::Registry& registry);

private:
    lt::Sequence waitNumberBack();
    lt::Sequence waitDragEnd();

    std::vector<lt::Collider*> hits_;
};

}  // namespace game
