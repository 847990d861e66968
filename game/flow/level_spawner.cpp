// The level component.
#include "game/flow/level_spawner.h"

#include <cstdint>

#include "game/base/missing_reference.h"
#include "game/base/money.h"
#include "game/base/store_keys.h"
#include "game/flow/coins_manager_finish.h"
#include "game/flow/game_manager.h"
#include "game/flow/load_scene.h"
#include "game/flow/score_manager.h"

namespace game {
namespace {

// Switches the animation flag on the wallet's icon, and does nothing if the wallet or the icon is
// missing. RewardNextLevel's callback turns it on and wait() turns it off.
void set_money_icon(bool on) {
    if (const ScoreManager* wallet = ScoreManager::intance.get())
        if (lt::Animator* icon = wallet->ScoreImgAnim.get()) icon->set_bool("isAddScore", on);
}

}  // namespace

// Only a level of 0 is replaced, so a level already reached is kept.
void LevelSpawner::on_create() {
    if (keys::Level.get(store()) == 0) keys::Level.set(store(), 1);
}

void LevelSpawner::NextLevel() {
    if (lt::Object* loading = Loading.get()) loading->set_active(true);
    start_sequence(waitLoadScene(2.0f), "waitLoadScene");
}

void LevelSpawner::RewardNextLevel() {
    if (rewarded) return;
    // Set before the payment and not cleared again by this component, so another press can neither
    // pay twice nor start a second level change.
    rewarded = true;
    // The product is formed in 64 bits and then clamped: a score of 1 000 000 000 makes 3 000 000
    // 000, which is paid as 2 147 483 647.
    if (ScoreManager* wallet = ScoreManager::intance.get())
        wallet->inreaseMoney(add_clamped(0, std::int64_t{3} * wallet->score));
    else
        note_missing(*this, "ScoreManager.intance");
    // Keeps its default value when there is no director or no Get300 object; the coins then start
    // from there.
    lt::vec3 from{};
    if (const GameManager* director = GameManager::intance.get())
        if (const lt::Object* get300 = director->Get300.get()) from = get300->transform().position();
    if (CoinsManagerFinish* coins = coinsManagerFinish.get()) {
        // The callback holds a Ref and checks it when called, because this component may be gone
        // by the time the coins report back.
        const lt::Ref<LevelSpawner> self(this);
        coins->StartCoinMoveRewarded(from, [self] {
            LevelSpawner* spawner = self.get();
            if (!spawner) return;
            set_money_icon(true);
            spawner->start_sequence(spawner->wait(), "wait");
        });
    } else {
        note_missing(*this, "coinsManagerFinish");
    }
    // Started whether or not the coin animation could run, so a missing coinsManagerFinish does
    // not hold the player on this level.
    start_sequence(waitLoadScene(4.0f), "waitLoadScene");
}

lt::Sequence LevelSpawner::wait() {
    co_await lt::wait(0.1f);
    set_money_icon(false);
}

// The level number is raised by LoadNextScene, not here. Without a LoadScene the level stays as it
// was, and Loading is still hidden so that it does not remain over the scene.
lt::Sequence LevelSpawner::waitLoadScene(float seconds) {
    co_await lt::wait(seconds);
    if (LoadScene* loader = LoadScene::intance.get()) loader->LoadNextScene();
    if (lt::Object* loading = Loading.get()) loading->set_active(false);
}

void LevelSpawner::CurrentLevel() { world().scenes().reload(); }

// Deletes every key, the settings included. GameSettings::start_over wraps this call to keep them;
// a direct call does not.
void LevelSpawner::ResetLevel() {
    store().delete_all();
    world().scenes().load(1);
}

void LevelSpawner::bind(lt::Registry& registry) {
    registry.add<LevelSpawner>("LevelSpawner")
        .field("Loading", &LevelSpawner::Loading)
        .field("coinsManagerFinish", &LevelSpawner::coinsManagerFinish)
        .method("NextLevel", &LevelSpawner::NextLevel)
        .method("RewardNextLevel", &LevelSpawner::RewardNextLevel)
        .method("CurrentLevel", &LevelSpawner::CurrentLevel)
        .method("CurrentFirstLevel", &LevelSpawner::CurrentFirstLevel)
        .method("ResetLevel", &LevelSpawner::ResetLevel);
}

}  // namespace game
