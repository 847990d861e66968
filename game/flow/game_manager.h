// The game state director: turns the first game tap into play, shows the finish and final panels,
// reloads the level on a tap at the end, and switches to a ride's camera and menus at its control
// point. It also holds scene-wide references other components use.
#pragma once

#include <vector>

#include "engine/lt.h"
#include "game/base/player_record.h"

namespace game {

class GameManager : public lt::Component {
public:
    static inline lt::Ref<GameManager> intance;

    lt::ObjectRef HomeUI;
    lt::ObjectRef soundONBTN, soundOFFBTN;
    lt::ObjectRef LvlTxt;
    lt::ObjectRef Slider;
    lt::ObjectRef allBTN;
    bool buttonSettingBo = false;
    lt::ObjectRef finishUI, finalUI;
    lt::ObjectRef TotalTxt, ScoreTxt, LevelTxt, Multiply3xTxt;
    std::vector<lt::ObjectRef> Canvases;
    std::vector<lt::ObjectRef> Checkouts;
    lt::ObjectRef backSong;
    lt::ObjectRef Get300;
    lt::TemplateRef hitSmoke;
    lt::TemplateRef TrailEffect;

    void on_create() override;
    void on_start() override;
    void on_update() override;

    bool ignoreUI();
    void LevelSliderFill(float fillAmount);
    void settingShow();
    void Checkout01() { enter_checkout(1); }
    void Checkout02() { enter_checkout(2); }
    void Checkout03() { enter_checkout(3); }
    void OutCheckOut();

    static void bind(lt::Registry& registry);

private:
    void enter_checkout(int n);
    lt::Sequence waitFinishUI();
    lt::Sequence wait01();

    lt::Ref<PlayerRecord> player;
};

// Sets the text of the label on an object (or on its first child that has one).
void set_label(const lt::ObjectRef& holder, const std::string& text);
void set_active(const lt::ObjectRef& object, bool active);

}  // namespace game
