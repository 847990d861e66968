// Removes its object a set time after it starts: for one-shot effects (the merge puff) that nothing
// else cleans up.
#pragma once

#include "engine/lt.h"

namespace game {

class DestroyAfter : public lt::Component {
public:
    float seconds = 2.0f;

    void on_start() override;

    static void bind(lt::Registry& registry);

private:
    lt::Sequence expire();
};

}  // namespace game
