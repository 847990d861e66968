// The reward count-up.
#include "game/flow/coins_manager_finish.h"

#include <utility>

#include "engine/anim/animator.h"
#include "game/base/missing_reference.h"
#include "game/base/store_keys.h"
#include "game/flow/game_manager.h"
#include "game/flow/sound_manager.h"

namespace game {
namespace {

constexpr int kStep = 100;
// Below this nothing is moved: the count-up ends at once.
constexpr int kSmallest = 30;

void set_coin_anim(const lt::ObjectRef& coin, bool on) {
    if (lt::Object* c = coin.get())
        if (auto* anim = c->get_component_in_children<lt::Animator>()) anim->set_bool("isCoinUI2", on);
}

}  // namespace

void CoinsManagerFinish::StartCoinMoveRewarded(lt::vec3 /*position*/, std::function<void()> onComplete) {
    lt::Object* coin = nullptr;
    if (const lt::Object* original = CoinPrefab2.get())
        coin = world().spawn(original, &object());
    else
        note_missing(*this, "CoinPrefab2");
    if (GameManager* director = GameManager::intance.get())
        set_active(director->ScoreTxt, false);
    else
        note_missing(*this, "GameManager.intance");
    start_sequence(waitVacc2(lt::ObjectRef(coin), std::move(onComplete)), "waitVacc2");
}

// One step every 0.1 s, the first in the starting frame. The last step moves exactly what is left,
// so the whole tripled score ends up in the total.
lt::Sequence CoinsManagerFinish::waitVacc2(lt::ObjectRef coin, std::function<void()> onComplete) {
    lt::Store& s = store();
    while (keys::FinishScore3X.get(s) >= kSmallest) {
        keys::FinishScore3X.add(s, -kStep);
        keys::TotalScore.add(s, kStep);
        set_coin_anim(coin, true);
        if (const int left = keys::FinishScore3X.get(s); left < kStep) {
            keys::TotalScore.add(s, left);
            keys::FinishScore3X.set(s, 0);
        }
        if (SoundManager* sound = SoundManager::instance.get()) sound->playSoundFX(sound->audio2, 0.3f);
        co_await lt::wait(0.1f);
    }
    if (onComplete) onComplete();
    set_coin_anim(coin, false);
    if (lt::Object* c = coin.get()) world().destroy(c);
}

void CoinsManagerFinish::bind(lt::Registry& registry) {
    registry.add<CoinsManagerFinish>("CoinsManagerFinish").field("CoinPrefab2", &CoinsManagerFinish::CoinPrefab2);
}

}  // namespace game
