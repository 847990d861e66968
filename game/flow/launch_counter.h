// Counts the game's starts in the store and makes the first-launch grant.
#pragma once

#include "engine/lt.h"

namespace game {

class LaunchCounter : public lt::Component {
public:
    void on_start() override;

    static void bind(lt::Registry& registry);

private:
    lt::Sequence RequestReviews();
    int launchCount = 0;
};

}  // namespace game
