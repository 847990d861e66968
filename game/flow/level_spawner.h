// The level component of each level scene: makes sure a level number exists, and offers next
// level, the rewarded next level at the end of a run, reload and full reset.
#pragma once

#include "engine/lt.h"

namespace game {

class CoinsManagerFinish;

class LevelSpawner : public lt::Component {
public:
    lt::ObjectRef Loading;
    lt::Ref<CoinsManagerFinish> coinsManagerFinish;

    void on_create() override;

    void NextLevel();
    // Pays three times the run score, counts the tripled finish score up into the total and moves
    // to the next level 4 s later. The reward is paid once: a second press while it runs does nothing.
    void RewardNextLevel();
    void CurrentLevel();
    void CurrentFirstLevel() { CurrentLevel(); }
    void ResetLevel();

    static void bind(lt::Registry& registry);

private:
    lt::Sequence waitLoadScene(float seconds);
    lt::Sequence wait();
    bool rewarded = false;
};

}  // namespace game
