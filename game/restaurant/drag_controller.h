// The one-finger dragging of prepared items: a touch on an item tagged "Order" picks it up, moving
// the finger carries it at its depth, lifting the finger (or a second finger) drops it.
#pragma once

#include "engine/lt.h"
#include "game/base/player_record.h"

namespace game {

class DragController : public lt::Component {
public:
    bool dragging = false;  // an item is being carried

    void on_start() override;
    void on_update() override;

    static void bind(lt::Registry& registry);

private:
    float dist = 0.0f;         // item z minus camera z, taken at pick-up
    lt::vec3 offset{0.0f};     // item position minus the finger's world point at pick-up
    lt::ObjectRef toDrag;      // the carried item
    lt::Ref<PlayerRecord> player;
};

}  // namespace game
