// The player's settings.
#include "game/flow/game_settings.h"

#include <optional>
#include <utility>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/store/save_file.h"
#include "engine/world/device.h"
#include "game/base/missing_reference.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_spawner.h"
#include "game/flow/sound_manager.h"

namespace game {
namespace {

// Long enough to feel on a phone, short enough not to be in the way of the next tap.
constexpr int kPurchasePulseMs = 25;

using Kept = std::vector<std::pair<std::string_view, lt::StoreValue>>;

// Collects the settings rows that are present in the store. A setting that was never written gets
// no entry, so put_back leaves it absent and it goes on reading as its default. The names are
// views into the keys table, while the values must outlive the delete_all that follows in both
// callers.
Kept settings_of(const lt::Store& store) {
    Kept kept;
    for (const keys::IntKey& key : keys::Settings)
        if (const auto v = store.find(key.name)) kept.emplace_back(key.name, *v);
    return kept;
}

// The second half of the pair with settings_of, run once the store has been emptied. It writes
// only the kept rows and leaves whatever else is in the store by then, such as freshly imported
// progress.
void put_back(lt::Store& store, const Kept& kept) {
    for (const auto& [name, value] : kept) keys::put_row(store, name, value);
}

// Reads through setting_on, so the first flip of an absent key, which counts as on, writes 0. A
// stored 0 becomes 1, and any other stored value becomes 0.
void flip(lt::Store& store, const keys::IntKey& key) { key.set(store, setting_on(store, key) ? 0 : 1); }

}  // namespace

bool is_setting_key(std::string_view key) {
    for (const keys::IntKey& k : keys::Settings)
        if (key == k.name) return true;
    return false;
}

bool setting_on(const lt::Store& store, const keys::IntKey& key) { return key.get(store) != 0; }

std::string export_progress(const lt::Store& store) { return lt::SaveFile::encode(store, is_setting_key); }

bool import_progress(lt::Store& store, const std::string& text, const std::string& name, std::string* why) {
    // The whole text is decoded before the store is touched, so a failed decode can return with
    // the progress still in place.
    const auto rows = lt::SaveFile::decode(text, name, why);
    if (!rows) return false;
    // Must come before delete_all, which takes the settings rows along with the progress.
    const Kept kept = settings_of(store);
    store.delete_all();
    for (const auto& [key, value] : *rows) {
        // put_back alone would not be enough to keep the file's settings out: a setting absent on
        // this device has no kept row to overwrite the one from the file.
        if (!is_setting_key(key)) keys::put_row(store, key, value);
    }
    put_back(store, kept);
    return true;
}

void vibrate_for_purchase(lt::World& world) {
    // The switch is checked here, so callers can ask for a pulse without looking at the setting
    // themselves.
    if (!setting_on(world.store(), keys::SettingVibrate)) return;
    if (lt::Device* device = world.system<lt::Device>()) device->vibrate(kPurchasePulseMs);
}

void GameSettings::on_create() { apply_stored(); }

// Pushes the stored choices out to the sound flag and the music mute, and writes nothing to the
// store. That makes it harmless to run twice, once at creation and once at start; a service that
// is not there is passed over.
void GameSettings::apply_stored() {
    // The game's own sound flag starts each scene on; the player's choice is kept in the store. At
    // creation already, so that nothing of the scene's first frame plays against it.
    if (SoundManager* sound = SoundManager::instance.get()) sound->sound = setting_on(store(), keys::SettingSound);
    if (auto* audio = world().system<lt::AudioSystem>()) audio->set_music_muted(!setting_on(store(), keys::SettingMusic));
}

void GameSettings::on_start() {
    apply_stored();  // a sound service created after this component has registered by now
    const lt::Device* device = world().system<lt::Device>();
    // A world without a Device hides all three rows, since the null check comes first in each
    // condition.
    set_active(vibrate_row, device && device->can_vibrate());
    set_active(transfer_rows, device && device->can_transfer_progress());
    set_active(replay_row, device && device->can_save_replay());
    // The rows are switched on or off before this, because the layout has to see which of them are
    // hidden to close their gaps.
    if (lt::StackLayout* stack = panel.get()) stack->arrange();
    show_switches();
}

// Copies the live sound flag to the store only on a frame where the two differ: flag off with 1
// stored writes 0. apply_stored has to run before the first update, or the flag's starting value
// would be written over the player's choice.
void GameSettings::on_update() {
    // Either sound button toggles the game's flag; the store follows it, whoever toggled it.
    if (SoundManager* sound = SoundManager::instance.get(); sound && sound->sound != setting_on(store(), keys::SettingSound))
        keys::SettingSound.set(store(), sound->sound ? 1 : 0);
    // Redrawn every frame because the sound flag can be toggled from outside this component.
    show_switches();
}

void GameSettings::show_switches() {
    // Each switch shows its state on the one button that changes it.
    if (const GameManager* director = GameManager::intance.get()) {
        const SoundManager* sound = SoundManager::instance.get();
        // The live flag wins over the store, so the buttons match what is heard; the stored
        // setting stands in only where there is no sound manager.
        const bool on = sound ? sound->sound : setting_on(store(), keys::SettingSound);
        set_active(director->soundOFFBTN, on);
        set_active(director->soundONBTN, !on);
    }
    const bool music = setting_on(store(), keys::SettingMusic), vibrate = setting_on(store(), keys::SettingVibrate);
    set_active(music_off, music);
    set_active(music_on, !music);
    set_active(vibrate_off, vibrate);
    set_active(vibrate_on, !vibrate);
}

void GameSettings::music_on_off() {
    flip(store(), keys::SettingMusic);
    // Read again after the flip: a stored 1 has just become 0, so the setting is off and the mute
    // is set to true.
    if (auto* audio = world().system<lt::AudioSystem>()) audio->set_music_muted(!setting_on(store(), keys::SettingMusic));
    show_switches();
}

// The flip has to come first, because vibrate_for_purchase checks the setting itself: going from 0
// to 1 gives a pulse, going from 1 to 0 gives none.
void GameSettings::vibrate_on_off() {
    flip(store(), keys::SettingVibrate);
    // Turned on, it says so the way it will speak.
    vibrate_for_purchase(world());
    show_switches();
}

// Only opens the confirmation. Nothing is deleted until start_over runs.
void GameSettings::ask_start_over() {
    if (!start_over_panel.get()) note_missing(*this, "start_over_panel");
    set_active(start_over_panel, true);
}

void GameSettings::cancel_start_over() { set_active(start_over_panel, false); }

void GameSettings::start_over() {
    LevelSpawner* spawner = world().find_first<LevelSpawner>();
    // Leaves before the store is touched, so a scene without a spawner loses no progress.
    if (!spawner) {
        const std::string where = object().path() + ": GameSettings.start_over";
        log().warn_once(where, where + ": the scene has no LevelSpawner to reset the game; nothing was deleted");
        return;
    }
    // Taken before ResetLevel, whose delete_all makes no exception for settings.
    const Kept kept = settings_of(store());
    spawner->ResetLevel();
    put_back(store(), kept);
}

// The device carries out the export, not the free function of the same name, which this member
// hides inside the class. Without a Device the button does nothing.
void GameSettings::export_progress() {
    if (lt::Device* device = world().system<lt::Device>()) device->export_progress();
}

void GameSettings::import_progress() {
    if (lt::Device* device = world().system<lt::Device>()) device->import_progress();
}

void GameSettings::save_replay() {
    if (lt::Device* device = world().system<lt::Device>()) device->save_replay();
}

// The sound switch has no fields here because its two buttons are fields of GameManager, which
// show_switches reaches through intance.
void register_game_settings(lt::Registry& registry) {
    registry.add<GameSettings>("GameSettings")
        .field("music_on", &GameSettings::music_on)
        .field("music_off", &GameSettings::music_off)
        .field("vibrate_on", &GameSettings::vibrate_on)
        .field("vibrate_off", &GameSettings::vibrate_off)
        .field("vibrate_row", &GameSettings::vibrate_row)
        .field("transfer_rows", &GameSettings::transfer_rows)
        .field("replay_row", &GameSettings::replay_row)
        .field("panel", &GameSettings::panel)
        .field("start_over_panel", &GameSettings::start_over_panel)
        .method("music_on_off", &GameSettings::music_on_off)
        .method("vibrate_on_off", &GameSettings::vibrate_on_off)
        .method("ask_start_over", &GameSettings::ask_start_over)
        .method("cancel_start_over", &GameSettings::cancel_start_over)
        .method("start_over", &GameSettings::start_over)
        .method("export_progress", &GameSettings::export_progress)
        .method("import_progress", &GameSettings::import_progress)
        .method("save_replay", &GameSettings::save_replay);
}

}  // namespace game
