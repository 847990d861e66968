// A draggable item's drop check: released over a tray it snaps into the slot for its kind when the
// current order wants that kind and the slot is empty, or flies back home with a short sound.
#pragma once

#include <vector>

#include "engine/lt.h"

namespace lt {
class Collider;
}

namespace game {

class OrderPoint;

class OrderControl : public lt::Component {
public:
    int OrderPosCount = 0;  // 1 once another item was found in the tray probe
    int OrderType = 0;      // the item's kind, 1 to 3; slot index = kind - 1
    lt::LayerMask whatIsTray;
    lt::ObjectRef TrayCheck;  // centre of the tray probe
    float TrayCheckRadius = 0.1f;
    lt::vec3 startPos{0.0f};  // home, the world position at scene start
    bool isDrag = false;
    bool isTarget = false;  // put into a slot, or entered a trigger tagged "OrderPos": not sent home by a filled slot
    // Refusal sound guards for kinds 1, 2, 3: 1 while the sound is held off (1 s).
    int Sound1 = 0;
    int Sound2 = 0;
    int Sound3 = 0;

    void on_start() override;
    void on_update() override;
    void on_trigger_enter(lt::Collider& other) override;
    void on_destroy() override;

    static void bind(lt::Registry& registry);

private:
    void drop_on(lt::Object& tray);
    void send_home();
    void refuse(int kind);
    int* guard(int kind);
    lt::Sequence waitOrderTaken(lt::Ref<OrderPoint> point, int kind);
    lt::Sequence waitSound(int kind);

    std::vector<lt::Collider*> hits_;
};

}  // namespace game
