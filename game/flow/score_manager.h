// The wallet: owns the money label, adds and subtracts money in the store, clears a negative
// balance, and takes the ten-second earnings snapshot the managers show as a rate.
#pragma once

#include "engine/anim/animator.h"
#include "engine/lt.h"
#include "engine/ui/graphics.h"
#include "game/flow/number_text.h"

namespace game {

class ScoreManager : public lt::Component {
public:
    static inline lt::Ref<ScoreManager> intance;

    int score = 0;
    int speed = 0;
    lt::Ref<lt::Text> scoreText;
    lt::Ref<lt::Text> moneyinSecText;
    lt::Ref<lt::Animator> ScoreImgAnim;

    void on_create() override;
    void on_start() override;
    void on_update() override;

    void inreaseMoney(int value);
    void decreaseMoney(int value);
    void ResetScore() { score = 0; }

    static void bind(lt::Registry& registry);

private:
    void show_full(int money);
    float elapsed = 0.0f;
    LastText<std::int32_t> shown_;  // the money label's text for the money shown last
};

}  // namespace game
