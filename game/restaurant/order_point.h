// The head of a queue: waiting customers become its children, vehicles deliver to it by its type,
// and a free ride seat passing through takes its first waiting customer as a rider.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "engine/ui/graphics.h"

namespace game {

class OrderPoint : public lt::Component {
public:
    lt::ObjectRef itemStandTransform;
    std::vector<lt::ObjectRef> Order;
    std::vector<lt::ObjectRef> OrderImages;
    std::vector<lt::ObjectRef> OrderImagesBacks;
    lt::ObjectRef Tray;  // the last tray that entered the trigger volume
    int OrderPointNum = 0;
    lt::Ref<lt::Text3D> orderText;
    int itemHoldingNo = 0;
    int hangerHoldingNo = 0;  // items taken by AddItem
    int collectorCapasity = 0;
    int orderPointType = 0;  // item kind 1 to 3 served here; the vehicles deliver by it
    int LunaType = 0;        // ride 1 to 3 whose seats pass here: how a seated rider is posed
    bool isFull = false;
    bool orderReady = false;
    // True while the current order still wants kind 1, 2, 3; the drop check clears them.
    bool order1 = false;
    bool order2 = false;
    bool order3 = false;

    void on_trigger_enter(lt::Collider& other) override;

    // Lays an item out on the stand, in rows of three, while the count allows.
    void AddItem(lt::Transform& item);

    static void bind(lt::Registry& registry);

private:
    void seat(lt::Object& seat);
};

}  // namespace game
