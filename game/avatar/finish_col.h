// The finish line: when the truck crosses it, the run's scores are written and the run ends
// (the final state on the last levels).
#pragma once

#include "engine/lt.h"

namespace game {

class PlayerController;

class FinishCol : public lt::Component {
public:
    // From this stored "Level" on, the finish is the final one.
    static constexpr int kFinalLevel = 19;

    void on_start() override;
    void on_trigger_enter(lt::Collider& other) override;

    static void bind(lt::Registry& registry);

private:
    lt::Ref<PlayerController> player;
};

}  // namespace game
