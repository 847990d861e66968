// The game state director.
#include "game/flow/game_manager.h"

#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/base/manager_support.h"
#include "game/base/store_keys.h"
#include "game/flow/camera_switcher.h"
#include "game/flow/level_spawner.h"
#include "game/flow/sound_manager.h"
#include "game/flow/touch_gate.h"

namespace game {

// Steers a run through the states of the PlayerRecord found at the start. on_update starts play on
// a touch, opens the finish and final panels and asks the level spawner for the level again, while
// the checkout methods move the player in and out of a control point. Both routes switch cameras
// through CameraSwitcher and show or hide objects through set_active, which like set_label ignores
// an empty reference. Numbers shown on labels come from the progress store.
void set_label(const lt::ObjectRef& holder, const std::string& text) {
    if (lt::Object* o = holder.get())
        if (auto* label = o->get_component_in_children<lt::Text>()) label->text = text;
}

void set_active(const lt::ObjectRef& object, bool active) {
    if (lt::Object* o = object.get()) o->set_active(active);
}

namespace {
// A list shorter than expected gives an empty reference, which set_active ignores, so callers need
// no size checks.
lt::ObjectRef entry(const std::vector<lt::ObjectRef>& list, std::size_t i) {
    return i < list.size() ? list[i] : lt::ObjectRef();
}
}  // namespace

void GameManager::on_create() {
    // The first director stays; a second one takes its whole object with it.
    if (intance.get()) {
        world().destroy(&object());
        return;
    }
    intance = this;
}

void GameManager::on_start() {
    // Looked up once. If the scene has no record at this point, on_update goes no further than the
    // slider.
    player = world().find_first<PlayerRecord>();
    // Both buttons get the same toggle, so either one flips the sound whichever is showing.
    for (const lt::ObjectRef* holder : {&soundONBTN, &soundOFFBTN}) {
        lt::Object* o = holder->get();
        auto* button = o ? o->get_component<lt::Button>() : nullptr;
        if (!button) continue;
        button->add_listener([] {
            // The sound manager is looked up at the click, not captured, so the listener does not
            // depend on which of the two starts first.
            if (SoundManager* s = SoundManager::instance.get()) s->SoundOnOff();
        });
    }
    set_label(LvlTxt, std::to_string(keys::Level.get(store())));
}

bool GameManager::ignoreUI() { return pointer_over_ui(world()); }

void GameManager::LevelSliderFill(float fillAmount) {
    if (lt::Object* o = Slider.get())
        if (auto* slider = o->get_component<lt::Slider>()) slider->set_value(fillAmount);
}

void GameManager::settingShow() {
    buttonSettingBo = !buttonSettingBo;
    set_active(allBTN, buttonSettingBo);
}

void GameManager::on_update() {
    // Runs before the player check, so the slider works without a record. Power counts in
    // hundredths: 50 fills it to 0.5.
    if (keys::VaccineCount.get(store()) >= 1) LevelSliderFill(keys::Power.get(store()) / 100.0f);
    PlayerRecord* p = player.get();
    if (!p) return;
    // A touch that lands on the UI does not start the run, so buttons can be used while the state
    // is still Prepare.
    if (first_touch_began(world()) && !ignoreUI() && p->playerstate == PlayerState::Prepare) {
        p->playerstate = PlayerState::Playing;
        set_active(HomeUI, false);
    }
    if (p->playerstate == PlayerState::Finish) {
        if (CameraSwitcher* sw = CameraSwitcher::intance.get()) sw->SwitchPriority(true);
        start_sequence(waitFinishUI(), "waitFinishUI");
    }
    if (p->playerstate == PlayerState::Final) {
        set_active(finalUI, true);
        // The Prepare test stands above this one, so the touch that closes the final state is not
        // also taken as the start of the next run in the same frame.
        if (first_touch_began(world())) {
            p->playerstate = PlayerState::Prepare;
            if (LevelSpawner* spawner = world().find_first<LevelSpawner>()) spawner->CurrentLevel();
        }
    }
}

lt::Sequence GameManager::waitFinishUI() {
    // The store is read after the wait, so the labels show the scores as they stand 1.5 s later,
    // not as they were when the sequence began.
    co_await lt::wait(1.5f);
    set_active(finishUI, true);
    set_label(TotalTxt, std::to_string(keys::TotalScore.get(store())));
    set_label(ScoreTxt, std::to_string(keys::FinishScore.get(store())));
    set_label(LevelTxt, "Level " + std::to_string(keys::Level.get(store())));
    set_label(Multiply3xTxt, std::to_string(keys::FinishScore3X.get(store())));
}

// Here n picks only the camera, by SwitchCam's numbering from 0; the canvases and the checkout
// object are the same for each value. The state changes at once, while the status follows through
// wait01.
void GameManager::enter_checkout(int n) {
    if (CameraSwitcher* sw = CameraSwitcher::intance.get()) sw->SwitchCam(n);
    set_active(entry(Canvases, 0), true);
    set_active(entry(Canvases, 1), true);
    if (PlayerRecord* p = player.get()) p->playerstate = PlayerState::InControlPoint;
    set_active(entry(Checkouts, 0), false);
    start_sequence(wait01(), "wait01");
}

lt::Sequence GameManager::wait01() {
    co_await lt::wait(2.0f);
    // The record is fetched again after the wait, since it may have gone in those two seconds.
    if (PlayerRecord* p = player.get()) p->playerstatus = PlayerStatus::InOrder;
}

void GameManager::OutCheckOut() {
    if (CameraSwitcher* sw = CameraSwitcher::intance.get()) sw->SwitchCam(0);
    // Everything goes on first and the first two go off afterwards; the other way round they would
    // end up visible. With four canvases, 2 and 3 stay shown while 0 and 1 are hidden.
    for (const auto& c : Canvases) set_active(c, true);
    set_active(entry(Checkouts, 0), true);
    set_active(entry(Canvases, 0), false);
    set_active(entry(Canvases, 1), false);
    // Unlike on entering, state and status change together, with no delay.
    if (PlayerRecord* p = player.get()) {
        p->playerstate = PlayerState::Playing;
        p->playerstatus = PlayerStatus::OutOrder;
    }
}

void GameManager::bind(lt::Registry& registry) {
    registry.add<GameManager>("GameManager")
        .field("HomeUI", &GameManager::HomeUI)
        .field("soundONBTN", &GameManager::soundONBTN)
        .field("soundOFFBTN", &GameManager::soundOFFBTN)
        .field("LvlTxt", &GameManager::LvlTxt)
        .field("Slider", &GameManager::Slider)
        .field("allBTN", &GameManager::allBTN)
        .field("buttonSettingBo", &GameManager::buttonSettingBo)
        .field("finishUI", &GameManager::finishUI)
        .field("finalUI", &GameManager::finalUI)
        .field("TotalTxt", &GameManager::TotalTxt)
        .field("ScoreTxt", &GameManager::ScoreTxt)
        .field("LevelTxt", &GameManager::LevelTxt)
        .field("Multiply3xTxt", &GameManager::Multiply3xTxt)
        .field("Canvases", &GameManager::Canvases)
        .field("Checkouts", &GameManager::Checkouts)
        .field("backSong", &GameManager::backSong)
        .field("Get300", &GameManager::Get300)
        .field("hitSmoke", &GameManager::hitSmoke)
        .field("TrailEffect", &GameManager::TrailEffect)
        .method("settingShow", &GameManager::settingShow)
        .method("Checkout01", &GameManager::Checkout01)
        .method("Checkout02", &GameManager::Checkout02)
        .method("Checkout03", &GameManager::Checkout03)
        .method("OutCheckOut", &GameManager::OutCheckOut);
}

}  // namespace game
