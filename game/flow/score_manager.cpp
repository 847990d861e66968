// The wallet.
#include "game/flow/score_manager.h"

#include <cmath>

#include "game/base/money.h"
#include "game/base/store_keys.h"
#include "game/flow/number_text.h"

namespace game {

// The first wallet created stays in charge; a later one destroys its own object without touching
// intance.
void ScoreManager::on_create() {
    if (intance.get()) {
        world().destroy(&object());
        return;
    }
    intance = this;
}

// Shows the full form whatever the size. The next update shortens it where needed: $12400 becomes
// $12.4 K.
void ScoreManager::on_start() { show_full(keys::Money.get(store())); }

void ScoreManager::show_full(int money) {
    if (lt::Text* label = scoreText.get()) label->text = money_full_text(money);
}

void ScoreManager::on_update() {
    elapsed += world().time().delta;
    if (elapsed >= 10.0f) {
        // Keeps the remainder so the ten-second beat does not drift: 10.3 leaves 0.3. A single
        // step of 25 s makes one copy and leaves 5.
        elapsed = std::fmod(elapsed, 10.0f);
        keys::moneyM2.set(store(), keys::moneyM1.get(store()));
    }
    // Looked up by name while the reference is empty, and tried again each frame until a label is
    // found.
    if (!scoreText.get()) {
        if (lt::Object* o = world().find("ScoreText")) scoreText = o->get_component<lt::Text>();
    }
    const int money = keys::Money.get(store());
    // Both forms can share shown_ because the amount alone decides which is used. Above 999 999
    // neither branch writes, and the label keeps its last text.
    if (lt::Text* label = scoreText.get()) {
        if (money <= 9999)
            label->text = shown_.of(money, money_full_text);
        else if (money <= 999999)
            label->text = shown_.of(money, money_thousands_text);
    }
    // Comes after the label is set, so a balance of -60 is shown as $-60 in this update before the
    // store is put back to 0.
    if (money < 0) keys::Money.set(store(), 0);
}

void ScoreManager::inreaseMoney(int value) { show_full(earn(store(), value)); }

void ScoreManager::decreaseMoney(int value) { show_full(spend(store(), value)); }

void ScoreManager::bind(lt::Registry& registry) {
    registry.add<ScoreManager>("ScoreManager")
        .field("score", &ScoreManager::score)
        .field("speed", &ScoreManager::speed)
        .field("scoreText", &ScoreManager::scoreText)
        .field("moneyinSecText", &ScoreManager::moneyinSecText)
        .field("ScoreImgAnim", &ScoreManager::ScoreImgAnim)
        .method("ResetScore", &ScoreManager::ResetScore);
}

}  // namespace game
