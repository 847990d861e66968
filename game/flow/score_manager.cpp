// The wallet.
#include "game/flow/score_manager.h"

#include <cmath>

#include "game/flow/money.h"
#include "game/flow/number_text.h"

namespace game {

void ScoreManager::on_create() {
    if (intance.get()) {
        world().destroy(&object());
        return;
    }
    intance = this;
}

void ScoreManager::on_start() { show_full(store().get_int("Money")); }

void ScoreManager::show_full(int money) {
    if (lt::Text* label = scoreText.get()) label->text = money_full_text(money);
}

void ScoreManager::on_update() {
    elapsed += world().time().delta;
    if (elapsed >= 10.0f) {
        elapsed = std::fmod(elapsed, 10.0f);
        store().set_int("moneyM2", store().get_int("moneyM1"));
    }
    if (!scoreText.get()) {
        if (lt::Object* o = world().find("ScoreText")) scoreText = o->get_component<lt::Text>();
    }
    const int money = store().get_int("Money");
    if (lt::Text* label = scoreText.get()) {
        if (money <= 9999)
            label->text = shown_.of(money, money_full_text);
        else if (money <= 999999)
            label->text = shown_.of(money, money_thousands_text);
    }
    if (money < 0) store().set_int("Money", 0);
}

void ScoreManager::inreaseMoney(int value) {
    const int money = add_clamped(store().get_int("Money"), value);
    store().set_int("Money", money);
    store().set_int("moneyM1", add_clamped(store().get_int("moneyM1"), value));
    show_full(money);
}

void ScoreManager::decreaseMoney(int value) {
    const int money = add_clamped(store().get_int("Money"), -static_cast<std::int64_t>(value));
    store().set_int("Money", money);
    show_full(money);
}

}  // namespace game
