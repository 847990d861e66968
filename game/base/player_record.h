// The player state record every subsystem steers by: where the run stands, whether the avatar is
// busy at a control point, and the map's stage. The avatar component holds it; the director, the
// managers and the followers find it as the first PlayerRecord in the scene, without building on
// the avatar.
#pragma once

#include "engine/lt.h"

namespace game {

enum class PlayerState { Prepare = 0, Playing = 1, InControlPoint = 2, Died = 3, PreFinish = 4,
                         AfterFinish = 5, Finish = 6, Final = 7, Ads = 8 };
enum class PlayerStatus { InOrder = 0, OutOrder = 1 };
enum class StageLevel { Level01 = 0, Level02 = 1, Level03 = 2, Level04 = 3, Level05 = 4 };

class PlayerRecord : public lt::Component {
public:
    PlayerState playerstate = PlayerState::Prepare;
    PlayerStatus playerstatus = PlayerStatus::OutOrder;
    StageLevel stageLevel = StageLevel::Level01;

    // The three enumerations and this abstract type; the avatar registers the fields with its own.
    static void bind(lt::Registry& registry);
};

}  // namespace game
