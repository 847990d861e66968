// The reward count-up at the end of a run: a coin on the finish panel while the tripled finish
// score drains into the accumulated total in steps of 100, one tick of sound per step.
#pragma once

#include <functional>

#include "engine/lt.h"

namespace game {

class CoinsManagerFinish : public lt::Component {
public:
    // The reward coin: an animated UI element with the bool parameter "isCoinUI2".
    lt::TemplateRef CoinPrefab2;

    // `position` is where the reward started (the finish panel's Get300); the coin keeps its
    // template's placement under this object. `onComplete` runs when the count-up is done.
    void StartCoinMoveRewarded(lt::vec3 position, std::function<void()> onComplete);

    static void bind(lt::Registry& registry);

private:
    lt::Sequence waitVacc2(lt::ObjectRef coin, std::function<void()> onComplete);
};

}  // namespace game
