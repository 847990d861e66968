// The title: any touch loads the level scene recorded in the store.
#pragma once

#include "engine/lt.h"

namespace game {

class TaptoStart : public lt::Component {
public:
    void on_create() override;
    void on_update() override;
    void TapStart();

    static void bind(lt::Registry& registry);
};

}  // namespace game
