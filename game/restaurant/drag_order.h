// A dragged item's own tray probe: bookkeeping only, nothing outside itself changes.
#pragma once

#include <vector>

#include "engine/lt.h"

namespace lt {
class Collider;
}

namespace game {

class DragOrder : public lt::Component {
public:
    int OrderPosCount = 0;  // 1 once the probe found an item
    lt::LayerMask whatIsTray;
    lt::ObjectRef TrayCheck;  // centre of the probe
    float TrayCheckRadius = 0.1f;
    lt::vec3 startPos{0.0f};  // its local position at scene start
    bool isDrag = false;      // cleared 1 s after the probe found an item with no single finger down

    void on_start() override;
    void on_update() override;
    void on_destroy() override;

    static void bind(lt::Registry& registry);

private:
    lt::Sequence waitDragEnd();

    std::vector<lt::Collider*> hits_;
};

}  // namespace game
