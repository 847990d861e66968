// The settings panel of the level frame: switches that show their state and are kept across a
// relaunch, the purchase buzz, the rows a device lacks, and "Start over" behind its question.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphics.h"
#include "engine/ui/press.h"
#include "engine/ui/stack_layout.h"
#include "engine/world/device.h"
#include "game/flow/game_settings.h"
#include "game/flow/purchase.h"
#include "game/flow/sound_manager.h"
#include "game/register_game.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// Presses the settings panel's buttons as a player would and compares the stored value, the button
// on show and what reaches the audio backend or the motor. SettingsWorld fills the store and the
// device first and loads the level afterwards, so the level's start code meets them as a launch
// would. The tests then open the panel, press a row through tap() and read the result back.
// Because the panel's rows count as shown only while the panel is open, it has to be opened, by a
// tap or directly, before a switch is read or pressed.
const std::string kPanel = "LevelFrame/FrameCanvas/allBTN";

// The flow fixture's level (the level frame over a plain ground). `before` sets up the store and the
// device as a launch finds them.
struct SettingsWorld : lt::test::TestWorld {
    explicit SettingsWorld(const std::function<void(lt::Store&, lt::Device&)>& before = {})
        : TestWorld(lt::GameModule{&register_game_types}) {
        // Has to run before load_now: the scene's components read the stored settings and the
        // device's outputs when they start, so later changes would miss that. An empty function,
        // the default, is skipped.
        if (before) before(store, *world->system<lt::Device>());
        world->scenes().set_assets(std::make_shared<lt::Assets>(std::string(LT_SOURCE_DIR) + "/tests/fixtures/flow"));
        std::string why;
        EXPECT_TRUE(world->scenes().read_build_list(&why)) << why;
        std::vector<std::string> errors;
        // Build index 1 is the level. The empty() test keeps front() from being called on an empty
        // list when the load fails without an error text.
        EXPECT_TRUE(world->scenes().load_now(1, &errors)) << (errors.empty() ? "" : errors.front());
        step();
    }
    // A missing path is recorded as a failure and reads as hidden, so the test goes on without a
    // null dereference. The hierarchy counts: a button that is itself active under a closed panel
    // is not shown.
    bool shown(const std::string& path) {
        const lt::Object* o = world->find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->active_in_hierarchy();
    }
    // A finger on the object, as a player's; false (and the reason) when it could not be pressed.
    testing::AssertionResult tap(const std::string& path) {
        std::string why;
        if (lt::press(*world, path, &why) != lt::PressResult::tapped) return testing::AssertionFailure() << path << ": " << why;
        // Two frames let the press take effect before the caller looks. After a failed press no
        // frame is run.
        step(2);
        return testing::AssertionSuccess();
    }
    // The cast is to a reference, so a backend of another type throws std::bad_cast instead of
    // yielding null.
    lt::NullAudioBackend& out() { return dynamic_cast<lt::NullAudioBackend&>(world->system<lt::AudioSystem>()->backend()); }
    // Looked up through the static reference on every call, since a scene reload replaces the
    // instance.
    bool sound() { return SoundManager::instance.get()->sound; }
    // Which button of each switch is on show: "On" while the setting is on.
    std::string switch_state(const std::string& row, const std::string& name) {
        // The button on show is named after what it does, not after the state: SoundOff is visible
        // while the sound is on. Exactly one of the pair must be visible, so equal flags give a
        // text that matches neither "On" nor "Off".
        const bool on = shown(kPanel + "/" + row + "/" + name + "Off");
        const bool off = shown(kPanel + "/" + row + "/" + name + "On");
        return on == off ? "both or neither" : on ? "On" : "Off";
    }
};

// One launch: what the store holds beforehand and what must be on afterwards. An absent value
// leaves the key unwritten, which differs from a stored 0: absent means on, 0 means off.
struct Launch {
    const char* name;
    std::optional<int> sound, music;  // stored, or absent
    bool sound_on, music_on;
};

TEST(Settings, ALaunchAppliesTheStoredChoicesAndTheSwitchesShowThem) {
    const Launch cases[] = {
        {"a new player: nothing stored", std::nullopt, std::nullopt, true, true},
        {"sound off, music on", 0, 1, false, true},
        {"music off", std::nullopt, 0, true, false},
        {"both off", 0, 0, false, false},
    };
    for (const Launch& c : cases) {
        // A fresh world per case, so no choice carries over from the case before.
        SettingsWorld t([&](lt::Store& s, lt::Device&) {
            if (c.sound) s.set_int(kSettingSound, *c.sound);
            if (c.music) s.set_int(kSettingMusic, *c.music);
        });
        // Opened directly, without the settings button, because this test is about the state found
        // at launch. The step that follows lets the rows bring their buttons up to date.
        t.world->find_path(kPanel)->set_active(true);
        t.step();
        EXPECT_EQ(t.sound(), c.sound_on) << c.name;
        EXPECT_EQ(t.switch_state("SoundRow", "Sound"), c.sound_on ? "On" : "Off") << c.name;
        EXPECT_EQ(t.switch_state("MusicRow", "Music"), c.music_on ? "On" : "Off") << c.name;
        ASSERT_NE(t.out().music(), nullptr) << c.name << ": the level's song plays, heard or not";
        // Music switched off means volume 0 with the song still playing, so the volume is compared
        // and not the clip.
        EXPECT_EQ(t.out().music_volume() > 0.0f, c.music_on) << c.name;
        EXPECT_EQ(t.store.find(kSettingSound).has_value(), c.sound.has_value()) << c.name << ": a launch writes nothing";
    }
}

TEST(Settings, TheSwitchesChangeWhatIsHeardAndTheChoiceOutlivesTheScene) {
    SettingsWorld t;
    ASSERT_TRUE(t.tap("LevelFrame/FrameCanvas/settingShow"));
    ASSERT_TRUE(t.tap(kPanel + "/SoundRow/SoundOff"));
    EXPECT_FALSE(t.sound());
    // The default of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(t.store.get_int(kSettingSound, -1), 0);
    EXPECT_EQ(t.switch_state("SoundRow", "Sound"), "Off");
    // Counted beforehand so that sounds already played, by the taps for instance, do not matter;
    // only the purchase must add none.
    const std::size_t played = t.out().played().size();
    play_purchase_sound();
    EXPECT_EQ(t.out().played().size(), played) << "no effect plays with the sound off";

    ASSERT_TRUE(t.tap(kPanel + "/MusicRow/MusicOff"));
    EXPECT_EQ(t.store.get_int(kSettingMusic, -1), 0);
    EXPECT_FLOAT_EQ(t.out().music_volume(), 0.0f);
    EXPECT_EQ(t.switch_state("MusicRow", "Music"), "Off");

    // The level reloads (the final panel's tap does this): the scene's flag starts on, the choice stays.
    t.world->scenes().reload();
    t.step();
    EXPECT_FALSE(t.sound()) << "the stored choice, not the scene's default";
    EXPECT_FLOAT_EQ(t.out().music_volume(), 0.0f);

    // The reloaded scene starts with its panel closed, so it is opened again before its switches
    // can be pressed.
    t.world->find_path(kPanel)->set_active(true);
    t.step();
    ASSERT_TRUE(t.tap(kPanel + "/SoundRow/SoundOn"));
    ASSERT_TRUE(t.tap(kPanel + "/MusicRow/MusicOn"));
    EXPECT_TRUE(t.sound());
    EXPECT_EQ(t.store.get_int(kSettingSound, -1), 1);
    EXPECT_FLOAT_EQ(t.out().music_volume(), 0.25f) << "the song's own volume";
    // One start for the first load and one for the reload. Both MusicOff and MusicOn were pressed
    // in between and added none.
    EXPECT_EQ(t.out().music_starts(), 2) << "once per scene: switching never restarts it";
}

// What the device offers. An output function left unset stands for a missing ability, and the
// matching rows must then be hidden.
struct DeviceCase {
    const char* name;
    bool motor, transfer;
};

TEST(Settings, RowsForWhatTheDeviceLacksAreHiddenAndThePanelClosesUp) {
    const DeviceCase cases[] = {
        {"desktop: neither", false, false},
        {"a phone without a motor", false, true},
        {"a phone with one", true, true},
    };
    // The cases run from fewest rows to most (none extra, then transfer, then transfer and
    // vibration), so each panel must be taller than the one before. Changing their order would
    // break that comparison.
    float previous_height = 0.0f;
    for (const DeviceCase& c : cases) {
        SettingsWorld t([&](lt::Store&, lt::Device& d) {
            // The functions do nothing: that they are set is enough for the rows to show.
            if (c.motor) d.vibrate_output = [](int) {};
            if (c.transfer) d.export_output = d.import_output = [] {};
        });
        t.world->find_path(kPanel)->set_active(true);
        t.step();
        EXPECT_EQ(t.shown(kPanel + "/VibrateRow"), c.motor) << c.name;
        EXPECT_EQ(t.shown(kPanel + "/TransferRows"), c.transfer) << c.name;
        EXPECT_TRUE(t.shown(kPanel + "/StartOver")) << c.name;
        // Every shown row inside the panel, none on top of another.
        const auto panel = t.world->find_path(kPanel)->get_component<lt::RectTransform>()->screen_rect();
        ASSERT_TRUE(panel);
        // Holds the lower edge of the last row checked, beginning at the panel's top; y grows
        // downwards. The list below must therefore name the rows from top to bottom, and each
        // shown row must start strictly below the previous one.
        float below = panel->min.y;
        for (const char* row : {"SoundRow", "MusicRow", "VibrateRow", "StartOver", "TransferRows"}) {
            const lt::Object* o = t.world->find_path(kPanel + "/" + row);
            // Hidden rows are passed over and leave `below` unchanged, so the next shown row is
            // measured against the last visible one.
            if (!o->active_self()) continue;
            const auto r = o->get_component<lt::RectTransform>()->screen_rect();
            EXPECT_GT(r->min.y, below) << c.name << ": " << row;
            below = r->max.y;
        }
        EXPECT_LT(below, panel->max.y) << c.name << ": the last row inside the panel";
        EXPECT_GT(panel->size().y, previous_height) << c.name << ": more rows, a taller panel";
        previous_height = panel->size().y;
    }
}

// One purchase: whether a motor exists, the stored vibration choice if there is one, and the
// pulses expected. With nothing stored, vibration is on.
struct BuzzCase {
    const char* name;
    bool motor;
    std::optional<int> stored;
    int pulses;  // that reach the motor
};

TEST(Settings, PurchasesBuzzWhereTheDeviceHasAMotorAndThePlayerWantsIt) {
    const BuzzCase cases[] = {
        {"a new player's phone", true, std::nullopt, 1},
        {"vibration switched off", true, 0, 0},
        {"no motor", false, std::nullopt, 0},
    };
    for (const BuzzCase& c : cases) {
        // Declared before the world because the device's function holds references to both; this
        // way they outlive it.
        int pulses = 0, last_ms = 0;
        SettingsWorld t([&](lt::Store& s, lt::Device& d) {
            if (c.motor) d.vibrate_output = [&](int ms) { ++pulses, last_ms = ms; };
            if (c.stored) s.set_int(kSettingVibrate, *c.stored);
        });
        play_purchase_sound();
        EXPECT_EQ(pulses, c.pulses) << c.name;
        // Without a pulse last_ms keeps its initial 0, so the length is checked only when one
        // came.
        if (pulses) {
            EXPECT_GT(last_ms, 0) << c.name;
        }
    }
    // The switch: off is silent, on gives one pulse to say so.
    int pulses = 0;
    SettingsWorld t([&](lt::Store&, lt::Device& d) { d.vibrate_output = [&](int) { ++pulses; }; });
    t.world->find_path(kPanel)->set_active(true);
    t.step();
    ASSERT_TRUE(t.tap(kPanel + "/VibrateRow/VibrateOff"));
    EXPECT_EQ(t.store.get_int(kSettingVibrate, -1), 0);
    play_purchase_sound();
    // Covers two things at once: neither switching off nor the purchase after it gave a pulse.
    EXPECT_EQ(pulses, 0);
    ASSERT_TRUE(t.tap(kPanel + "/VibrateRow/VibrateOn"));
    // No purchase follows the tap, so this single pulse comes from the switch itself.
    EXPECT_EQ(pulses, 1);
}

TEST(Settings, StartOverAsksFirstThenClearsTheProgressAndKeepsTheChoices) {
    // Progress of both kinds, int and float, beside two choices set to 0. A new player has sound
    // and vibration on, so a 0 that survives shows the choice was kept and not merely reset to its
    // default.
    SettingsWorld t([](lt::Store& s, lt::Device&) {
        s.set_int("Level", 3);
        s.set_int("Money", 123456);
        s.set_int("FirstTime", 1);
        s.set_float("speedC01", 1.5f);
        s.set_int(kSettingSound, 0);
        s.set_int(kSettingVibrate, 0);
    });
    ASSERT_TRUE(t.tap("LevelFrame/FrameCanvas/settingShow"));
    ASSERT_TRUE(t.tap(kPanel + "/StartOver"));
    EXPECT_TRUE(t.shown("LevelFrame/PanelCanvas/StartOverConfirm"));
    const std::string question = t.world->find_path("LevelFrame/PanelCanvas/StartOverConfirm/Box/Question")
                                     ->get_component<lt::Text>()
                                     ->text;
    EXPECT_EQ(question, "Start over? Your progress will be lost.");

    std::string why;
    // The button is still there but lies under the question, so the press reaches it without
    // effect; did_nothing is the expected result, not tapped.
    EXPECT_EQ(lt::press(*t.world, "LevelFrame/FrameCanvas/allBTN/StartOver", &why), lt::PressResult::did_nothing)
        << "the question covers the panel";
    ASSERT_TRUE(t.tap("LevelFrame/PanelCanvas/StartOverConfirm/Box/No"));
    EXPECT_FALSE(t.shown("LevelFrame/PanelCanvas/StartOverConfirm"));
    EXPECT_EQ(t.store.get_int("Money"), 123456) << "No changes nothing";

    // Level 1 is already loaded, so its index alone could not show that a reset happened; the
    // count of scene swaps does.
    const std::uint64_t swaps = t.world->scenes().swaps();
    // Pressed again without reopening the panel: answering No closes just the question.
    ASSERT_TRUE(t.tap(kPanel + "/StartOver"));
    ASSERT_TRUE(t.tap("LevelFrame/PanelCanvas/StartOverConfirm/Box/Yes"));
    EXPECT_GT(t.world->scenes().swaps(), swaps);
    EXPECT_EQ(t.world->scenes().active_build_index(), 1) << "the game's reset loads level 1";
    EXPECT_EQ(t.store.get_int("Money"), 0);
    // find() is used because get_int's 0 for Money could also be a stored zero; here the key
    // itself must be gone.
    EXPECT_EQ(t.store.find("speedC01"), std::nullopt);
    EXPECT_EQ(t.store.get_int("Level"), 1) << "written again by the new level's own start";
    EXPECT_EQ(t.store.get_int(kSettingSound, -1), 0) << "the player's choices stay";
    EXPECT_EQ(t.store.get_int(kSettingVibrate, -1), 0);
    EXPECT_FALSE(t.sound()) << "and the new level follows them";
    EXPECT_FALSE(t.shown("LevelFrame/PanelCanvas/StartOverConfirm"));
}

}  // namespace
}  // namespace game
