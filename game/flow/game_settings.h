// The player's settings in the level frame: the sound, music and vibration switches, kept in the
// store across launches; "Start over" behind a confirmation; and, where the platform offers it,
// carrying the progress to a file and back.
//
// The settings are the player's choices on this device, not progress: starting over and importing
// a save keep them, and an exported save leaves them out. Each is an integer key of the table
// (game/base/store_keys.h), 1 on and 0 off, on when absent; no seeding of a new game touches them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/lt.h"
#include "engine/ui/stack_layout.h"
#include "game/base/store_keys.h"

namespace game {

inline constexpr std::string_view kSettingSound = keys::SettingSound.name;
inline constexpr std::string_view kSettingMusic = keys::SettingMusic.name;
inline constexpr std::string_view kSettingVibrate = keys::SettingVibrate.name;

bool is_setting_key(std::string_view key);
bool setting_on(const lt::Store& store, const keys::IntKey& key);

// The progress as a save file (engine/store/save_file.h), the settings left out.
std::string export_progress(const lt::Store& store);
// Replaces the progress with a save file's: every key goes, the settings stay as they are (a save's
// own settings keys are not taken). A file that cannot be read changes nothing: false, and *why
// names `name` and says what is wrong.
bool import_progress(lt::Store& store, const std::string& text, const std::string& name, std::string* why);

// The short buzz of a purchase or a merge, where the device has a motor and the player wants it.
void vibrate_for_purchase(lt::World& world);

class GameSettings : public lt::Component {
public:
    // The switches. The sound's are the director's two buttons (soundONBTN shown while the sound is
    // off, soundOFFBTN while it is on); music and vibration have a pair each the same way.
    lt::ObjectRef music_on, music_off;
    lt::ObjectRef vibrate_on, vibrate_off;
    // Rows shown only where the device has the feature: the vibration switch, the export and
    // import buttons, and "Save replay". The panel's StackLayout closes the gap of a hidden row.
    lt::ObjectRef vibrate_row, transfer_rows, replay_row;
    lt::Ref<lt::StackLayout> panel;
    lt::ObjectRef start_over_panel;  // "Start over? Your progress will be lost." with Yes and No

    void on_create() override;
    void on_start() override;
    void on_update() override;

    void music_on_off();
    void vibrate_on_off();
    void ask_start_over();
    void cancel_start_over();
    // The level component's reset (every key deleted, level 1 loaded), the settings kept.
    void start_over();
    void export_progress();
    void import_progress();
    // The replay of this session, handed to the player (the page downloads it).
    void save_replay();

private:
    void apply_stored();
    void show_switches();
};

void register_game_settings(lt::Registry& registry);

}  // namespace game
