// The finish line.
#include "game/avatar/finish_col.h"

#include <cstdint>

#include "game/avatar/player_controller.h"
#include "game/base/missing_reference.h"
#include "game/base/money.h"
#include "game/base/store_keys.h"
#include "game/flow/score_manager.h"

namespace game {

void FinishCol::on_start() { player = world().find_first<PlayerController>(); }

// The current state is not looked at: a truck crossing twice writes the scores again.
void FinishCol::on_trigger_enter(lt::Collider& other) {
    if (!other.object().compare_tag("Truck")) return;
    // Without a score manager the stored scores keep their old values, but the run still ends
    // below.
    if (const ScoreManager* wallet = ScoreManager::intance.get()) {
        keys::FinishScore.set(store(), wallet->score);
        // Widened before multiplying: three times 1,000,000,000 does not fit a 32-bit int.
        keys::FinishScore3X.set(store(), add_clamped(0, std::int64_t{3} * wallet->score));
    } else {
        note_missing(*this, "ScoreManager.intance");
    }
    PlayerController* p = player.get();
    if (!p) {
        note_missing(*this, "player");
        return;
    }
    // Read from the store at the crossing: level 18 gives Finish, 19 and above give Final.
    p->playerstate = keys::Level.get(store()) >= kFinalLevel ? PlayerState::Final : PlayerState::Finish;
}

void FinishCol::bind(lt::Registry& registry) {
    registry.add<FinishCol>("FinishCol").field("player", &FinishCol::player);
}

}  // namespace game
