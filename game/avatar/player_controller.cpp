// The avatar component.
#include "game/avatar/player_controller.h"

namespace game {

void register_avatar(lt::Registry& registry) {
    registry.add_enum<PlayerState>("PlayerState", {{"Prepare", 0}, {"Playing", 1}, {"InControlPoint", 2},
                                                   {"Died", 3}, {"PreFinish", 4}, {"AfterFinish", 5},
                                                   {"Finish", 6}, {"Final", 7}, {"Ads", 8}});
    registry.add_enum<PlayerStatus>("PlayerStatus", {{"InOrder", 0}, {"OutOrder", 1}});
    registry.add_enum<StageLevel>("StageLevel", {{"Level01", 0}, {"Level02", 1}, {"Level03", 2},
                                                 {"Level04", 3}, {"Level05", 4}});
    registry.add<PlayerController>("PlayerController")
        .field("playerstate", &PlayerController::playerstate)
        .field("playerstatus", &PlayerController::playerstatus)
        .field("stageLevel", &PlayerController::stageLevel);
}

}  // namespace game
