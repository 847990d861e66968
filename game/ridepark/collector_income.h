// A collector: a production counter beside the clicker road that feeds clickers of its tier.
#pragma once

#include <vector>

#include "engine/lt.h"

namespace lt {
class Collider;
}

namespace game {

// Makes one item of its kind per stored interval, lays the items out on its stand up to its
// capacity (production pauses while full), and hands the top one to a passing clicker of its own
// tier that has a free hold point.
class CollectorIncome : public lt::Component {
public:
    lt::ObjectRef itemStandTransform;
    lt::ObjectRef DressPosTransform, ChangePointTransform;
    std::vector<lt::TemplateRef> Order;  // item template per type: [0] type 1 .. [2] type 3
    int itemHoldingNo = 0;
    int hangerHoldingNo = 0;  // items on the stand
    int collectorCapasity = 0;
    int collectorType = 0;  // 1, 2 or 3: the kind of item and the clicker tier served
    bool isFull = false;

    void on_update() override;
    void on_trigger_enter(lt::Collider& other) override;

    void OutputTime();
    void AddItem(lt::Transform& item);

    static void bind(lt::Registry& registry);

private:
    float elapsed = 0.0f, elapsed2 = 0.0f, elapsed3 = 0.0f;  // production timers of types 1, 2, 3
};

}  // namespace game
