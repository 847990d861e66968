// The player state record.
#include "game/base/player_record.h"

namespace game {

// Registers the three state enums by name and number, then the record itself as an abstract type
// without fields.
void PlayerRecord::bind(lt::Registry& registry) {
    registry.add_enum<PlayerState>("PlayerState", {{"Prepare", 0}, {"Playing", 1}, {"InControlPoint", 2},
                                                   {"Died", 3}, {"PreFinish", 4}, {"AfterFinish", 5},
                                                   {"Finish", 6}, {"Final", 7}, {"Ads", 8}});
    registry.add_enum<PlayerStatus>("PlayerStatus", {{"InOrder", 0}, {"OutOrder", 1}});
    // The names run one ahead of the numbers: Level01 is 0 and Level05 is 4.
    registry.add_enum<StageLevel>("StageLevel", {{"Level01", 0}, {"Level02", 1}, {"Level03", 2},
                                                 {"Level04", 3}, {"Level05", 4}});
    registry.add_abstract<PlayerRecord>("PlayerRecord");
}

}  // namespace game
