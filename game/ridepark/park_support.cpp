// The ride park's shared helpers.
#include "game/ridepark/park_support.h"

#include <cmath>
#include <string>

#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/flow/money.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"

namespace game::park {

namespace {
// Helpers that accept absent targets: show, gate, charge and play_purchase_sound skip whatever
// pointer or singleton is null, so callers can pass a lookup's result straight in. Nothing
// changeable is kept here: the caller owns the timer that interval_elapsed advances, and
// add_to_key works on the store.
const lt::Color kOpen{1.0f, 1.0f, 1.0f, 1.0f};
const lt::Color kClosed{0.0f, 0.0f, 0.0f, 1.0f};
}  // namespace

bool interval_elapsed(float& elapsed, float interval, float dt) {
    // Written as a negation so that NaN is turned away along with zero and negative intervals.
    if (!(interval > 0.0f)) return false;
    elapsed += dt;
    if (elapsed < interval) return false;
    // At most one firing per call: with interval 0.5, reaching 1.6 returns true once and keeps
    // 0.1, dropping the other whole intervals.
    elapsed = std::fmod(elapsed, interval);
    return true;
}

std::vector<lt::Object*> live_with_tag(lt::World& world, std::string_view tag) {
    std::vector<lt::Object*> found = world.find_with_tag(tag);
    std::erase_if(found, [](const lt::Object* o) { return o->destroy_pending(); });
    return found;
}

void show(lt::Object* object, bool on) {
    if (object) object->set_active(on);
}
void show(lt::Component* component, bool on) {
    if (component) component->object().set_active(on);
}

void gate(lt::Button* button, lt::Text* label, bool open) {
    if (button) button->interactable = open;
    if (label) label->color = open ? kOpen : kClosed;
}

void add_to_key(lt::Store& store, std::string_view key, std::int64_t amount) {
    store.set_int(key, add_clamped(store.get_int(key), amount));
}

void play_purchase_sound() {
    if (SoundManager* sound = SoundManager::instance.get()) sound->playSoundFX(sound->audio6, 0.05f);
}

void charge(int amount) {
    if (ScoreManager* wallet = ScoreManager::intance.get()) wallet->decreaseMoney(amount);
}

}  // namespace game::park
