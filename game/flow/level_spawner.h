// The level component of each level scene: makes sure a level number exists, and offers next
// level, reload and full reset.
#pragma once

#include "engine/lt.h"

namespace game {

class LevelSpawner : public lt::Component {
public:
    lt::ObjectRef Loading;

    void on_create() override;

    void NextLevel();
    void CurrentLevel();
    void CurrentFirstLevel() { CurrentLevel(); }
    void ResetLevel();

private:
    lt::Sequence waitLoadScene();
};

}  // namespace game
