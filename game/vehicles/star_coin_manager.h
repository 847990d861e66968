// The star-coin manager of the interface: holds the money icon's animator that the money gates
// pulse through its "isAddScore" parameter.
#pragma once

#include "engine/anim/animator.h"
#include "engine/lt.h"

namespace game {

class StarCoinManager : public lt::Component {
public:
    lt::Ref<lt::Animator> StarImgAnim;

    static void bind(lt::Registry& registry);
};

}  // namespace game
