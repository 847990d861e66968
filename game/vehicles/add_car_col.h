// The spawn zone over the start of the road: while a vehicle is inside, the fleet manager holds
// back queued vehicles, so a new one is never spawned into one just released.
#pragma once

#include "engine/lt.h"

namespace game {

class AddCarCol : public lt::Component {
public:
    void on_trigger_enter(lt::Collider& other) override;
    void on_trigger_stay(lt::Collider& other) override;
    void on_trigger_leave(lt::Collider& other) override;

    static void bind(lt::Registry& registry);

private:
    void mark(lt::Collider& other, bool occupied);
};

}  // namespace game
