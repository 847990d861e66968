// The money point.
#include "game/restaurant/money_point.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/tween/tweens.h"
#include "engine/ui/graphics.h"
#include "game/base/missing_reference.h"
#include "game/base/player_record.h"
#include "game/base/store_keys.h"
#include "game/flow/number_text.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"

namespace game {

namespace {

// The step that pays the rest of the price: 50, or what is left of a price that is not a multiple
// of 50, so the count-down lands on 0 instead of passing it.
int next_step(int remaining) { return std::clamp(remaining, 0, MoneyPoint::kStep); }

}  // namespace

// Takes the price still owed from the store, so a point paid in part during an earlier scene
// resumes there. total keeps that starting figure for the progress bar, which therefore measures
// payment since this scene began, not since the first coin.
void MoneyPoint::on_start() {
    player = world().find_first<PlayerRecord>();
    const int stored = keys::money_point(ObjName).get(store());
    show_remaining(stored);
    total = stored;
    // A price below 0 was paid past zero somewhere: it opens like a paid one.
    if (stored <= 0) open();
}

// Money flows only while a collider tagged Player lies in the sphere around waitPoint, isfull is
// set and the wallet covers the next step. The sphere and the trigger volume behind isfull are
// separate tests, and both must pass.
void MoneyPoint::on_update() {
    if (opened_) return;
    const lt::Object* centre = waitPoint.get();
    if (!centre) {
        note_missing(*this, "waitPoint");
        return;
    }
    lt::Physics* physics = lt::physics(world());
    if (!physics) return;
    physics->overlap_sphere(centre->transform().position(), waitPointRadius, whatIsPlayer, found_);
    const float dt = world().time().delta;
    // Every avatar collider in the zone advances the timer: two of them pay twice as fast.
    for (const lt::Collider* c : found_) {
        // OutputTime can open the point partway through this list; the remaining colliders must
        // not advance it further.
        if (opened_) break;
        if (!c->object().compare_tag("Player")) continue;
        // The wallet must cover the whole next step: 50 when 120 is owed, but only 20 when 20 is
        // left. While a test fails, elapsed keeps its partial time.
        if (!isfull || keys::Money.get(store()) < next_step(keys::money_point(ObjName).get(store()))) continue;
        elapsed += dt;
        if (elapsed >= kInterval) {
            // Keeps the excess but drops whole intervals: a 0.12 s frame starting from 0 pays once
            // and leaves about 0.02, so a collider triggers at most one step per frame.
            elapsed = std::fmod(elapsed, kInterval);
            OutputTime();
        }
    }
}

// Does not compare the balance with the step; on_update does that before it calls.
void MoneyPoint::OutputTime() {
    if (opened_) return;  // once opened, nothing more is charged
    // Looked up before the price is written, so a missing wallet leaves the debt unchanged.
    ScoreManager* wallet = ScoreManager::intance.get();
    if (!wallet) {
        note_missing(*this, "ScoreManager.intance");
        return;
    }
    const keys::IntKey price = keys::money_point(ObjName);
    const int remaining = price.get(store());
    const int step = next_step(remaining);
    const int left = remaining - step;
    price.set(store(), left);
    wallet->decreaseMoney(step);

    // Counts in units of kStep, fractions included: a price of 120 adds 1, 1 and 0.4, and 2.4 * 50
    // / 120 fills the bar to exactly 1.
    fillAmount += static_cast<float>(step) / static_cast<float>(kStep);
    if (lt::Object* bar = ScroolBar.get()) {
        if (auto* image = bar->get_component_in_children<lt::Image>())
            image->set_fill_amount(total > 0 ? fillAmount * static_cast<float>(kStep) / static_cast<float>(total) : 1.0f);
        else
            note_missing(*this, "ScroolBar's Image");
    } else {
        note_missing(*this, "ScroolBar");
    }
    show_remaining(left);

    if (left <= 0) {
        open();
        if (SoundManager* sound = SoundManager::instance.get())
            sound->playSoundFX(sound->audio7, 0.2f);
        else
            note_missing(*this, "SoundManager.instance");
    }
}

// Purely visual: neither the wallet nor the stored price changes.
void MoneyPoint::OutputTime2() {
    const lt::Object* coin_template = MoneyObj.get();
    if (!coin_template) {
        note_missing(*this, "MoneyObj");
        return;
    }
    const PlayerRecord* p = player.get();
    if (!p) {
        note_missing(*this, "player");
        return;
    }
    lt::Object* area = world().find("CottonArea1");
    if (!area)
        log().warn_once("MoneyPoint.CottonArea1",
                        object().path() + ": MoneyPoint: no object named CottonArea1; the coin is placed at the scene root");
    lt::Object* coin = world().spawn(coin_template, p->transform().position(), lt::identity_rotation(), area);
    if (!coin) return;
    // The flight ends with the coin, not with the point: a point opened meanwhile still lands it.
    const lt::ObjectRef flying(coin);
    lt::tween_jump(*coin, transform().position(), 1.0f, 1, 0.25f).on_complete([flying] {
        if (lt::Object* c = flying.get()) c->world().destroy(c);
        if (SoundManager* sound = SoundManager::instance.get()) sound->playSoundFX(sound->audio6, 0.5f);
    });
}

void MoneyPoint::on_trigger_enter(lt::Collider& other) {
    if (other.object().compare_tag("Player")) start_sequence(waitPlayer(), "waitPlayer");
}

// Payment stops at once, but elapsed is not reset, so a part interval carries over to the next
// visit.
void MoneyPoint::on_trigger_leave(lt::Collider& other) {
    if (other.object().compare_tag("Player")) isfull = false;
}

// A wait started before the avatar left still sets the flag when it ends.
lt::Sequence MoneyPoint::waitPlayer() {
    co_await lt::wait(kSettle);
    isfull = true;
}

void MoneyPoint::show_remaining(int remaining) {
    const lt::Object* holder = MoneyCountObj.get();
    if (!holder) {
        note_missing(*this, "MoneyCountObj");
        return;
    }
    if (auto* label = holder->get_component_in_children<lt::Text3D>())
        label->text = money_full_text(remaining);
    else
        note_missing(*this, "MoneyCountObj's Text3D");
}

// Sets opened_ first, which blocks further charges. OutputTime still uses this object after open
// returns, so the destroy call must not free it on the spot.
void MoneyPoint::open() {
    opened_ = true;
    world().destroy(&object());
    if (lt::Object* target = OpenObj.get())
        target->set_active(true);
    else
        note_missing(*this, "OpenObj");
}

// Strings are the registered names, odd spellings included. register_money_points repeats this
// list, so a changed field or method has to be changed in both.
void MoneyPoint::bind(lt::Registry& registry) {
    registry.add<MoneyPoint>("MoneyPoint")
        .field("MoneyCountObj", &MoneyPoint::MoneyCountObj)
        .field("OpenObj", &MoneyPoint::OpenObj)
        .field("CloseObj", &MoneyPoint::CloseObj)
        .field("ObjName", &MoneyPoint::ObjName)
        .field("MoneyObj", &MoneyPoint::MoneyObj)
        .field("whatIsPlayer", &MoneyPoint::whatIsPlayer)
        .field("MoneyCount", &MoneyPoint::MoneyCount)
        .field("waitPoint", &MoneyPoint::waitPoint)
        .field("waitPointRadius", &MoneyPoint::waitPointRadius)
        .field("PValue", &MoneyPoint::PValue)
        .field("elapsed", &MoneyPoint::elapsed)
        .field("elapsed2", &MoneyPoint::elapsed2)
        .field("player", &MoneyPoint::player)
        .field("isfull", &MoneyPoint::isfull)
        .field("ScroolBar", &MoneyPoint::ScroolBar)
        .field("fillAmount", &MoneyPoint::fillAmount)
        .field("total", &MoneyPoint::total)
        .method("OutputTime", &MoneyPoint::OutputTime)
        .method("OutputTime2", &MoneyPoint::OutputTime2);
}

}  // namespace game
