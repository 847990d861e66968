// The director in the level frame: control points, the finish panel, settings and sound buttons.
#include <gtest/gtest.h>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/look/camera.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/avatar/player_controller.h"
#include "game/flow/game_manager.h"
#include "game/flow/sound_manager.h"
#include "game/register_game.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// Loads scene 1 of the flow fixture inside the test process, with the game's types registered. The
// build list is read before load_now because the level is asked for by its index, and one step is
// run so that the tests begin on a scene that has had its first frame. The constructor uses EXPECT
// because the ASSERT macros return from the function, which a constructor does not allow.
struct LevelWorld : lt::test::TestWorld {
    LevelWorld() : TestWorld(lt::GameModule{&register_game_types}) {
        world->scenes().set_assets(std::make_shared<lt::Assets>(std::string(LT_SOURCE_DIR) + "/tests/fixtures/flow"));
        std::string why;
        EXPECT_TRUE(world->scenes().read_build_list(&why)) << why;
        std::vector<std::string> errors;
        EXPECT_TRUE(world->scenes().load_now(1, &errors)) << (errors.empty() ? "" : errors.front());
        step();
    }
    // These helpers look their object up on each call instead of keeping a pointer, so they still
    // give the live object after a test has reloaded the scene.
    GameManager& director() { return *GameManager::intance.get(); }
    PlayerController& player() { return *world->find_first<PlayerController>(); }
    lt::Object* at(const std::string& path) { return world->find_path(path); }
    // A camera is switched by priority: the chosen one has 1 and the one it replaces 0, which is
    // what the tests compare.
    int priority(const std::string& vcam) {
        return at("LevelFrame/Cameras/" + vcam)->get_component<lt::VirtualCamera>()->priority;
    }
};

TEST(Director, ControlPointSwitchesCameraAndSettlesAfterTwoSecondsEvenIfLeftEarly) {
    LevelWorld t;
    t.director().Checkout02();
    EXPECT_EQ(t.priority("vcam3"), 1);
    EXPECT_EQ(t.priority("vcam1"), 0);
    EXPECT_EQ(t.player().playerstate, PlayerState::InControlPoint);
    EXPECT_EQ(t.player().playerstatus, PlayerStatus::OutOrder);
    // Half a second at 60 steps a second, well inside the two seconds that the control point takes
    // to settle.
    t.step(30);
    t.director().OutCheckOut();
    EXPECT_EQ(t.priority("vcam1"), 1);
    EXPECT_EQ(t.player().playerstate, PlayerState::Playing);
    // Leaving gives back the camera and the playing state at once, but the status stays out of
    // order until the wait begun by Checkout02 runs out.
    EXPECT_EQ(t.player().playerstatus, PlayerStatus::OutOrder);
    // With the 30 steps above this makes 130, about 2.17 s after the entry and so past the two
    // seconds.
    t.step(100);  // the pending wait of the entry still ends
    EXPECT_EQ(t.player().playerstatus, PlayerStatus::InOrder);
}

TEST(Director, FinishPanelAppearsAfterOneAndAHalfSecondsWithTheStoredScores) {
    LevelWorld t;
    t.store.set_int("TotalScore", 120);
    t.store.set_int("FinishScore", 40);
    t.store.set_int("FinishScore3X", 120);
    t.store.set_int("Level", 2);
    t.player().playerstate = PlayerState::Finish;
    // 89 steps are about 1.48 s, just short of the 1.5 s delay. The two steps further down make it
    // 91, about 1.52 s, so the panel has to appear between the two checks.
    t.step(89);
    EXPECT_FALSE(t.at("LevelFrame/PanelCanvas/finishUI")->active_self());
    EXPECT_EQ(t.priority("vcam2"), 1) << "the finish camera is live at once";
    t.step(2);
    EXPECT_TRUE(t.at("LevelFrame/PanelCanvas/finishUI")->active_self());
    auto label = [&](const char* name) {
        return t.at(std::string("LevelFrame/PanelCanvas/finishUI/") + name)->get_component<lt::Text>()->text;
    };
    EXPECT_EQ(label("TotalTxt"), "120");
    EXPECT_EQ(label("ScoreTxt"), "40");
    EXPECT_EQ(label("LevelTxt"), "Level 2");
    EXPECT_EQ(label("Multiply3xTxt"), "120");
    // The panel is already open here, so the new total can reach its label only if the text is
    // written again on a later frame.
    t.store.set_int("TotalScore", 150);
    t.step();
    EXPECT_EQ(label("TotalTxt"), "150") << "the labels follow the store while the state lasts";
}

TEST(Director, SettingsToggleAndBothSoundButtonsToggleTheSound) {
    LevelWorld t;
    // One method both opens and closes the panel, so the same call is made twice and the second
    // must undo the first.
    t.director().settingShow();
    EXPECT_TRUE(t.at("LevelFrame/FrameCanvas/allBTN")->active_self());
    t.director().settingShow();
    EXPECT_FALSE(t.at("LevelFrame/FrameCanvas/allBTN")->active_self());

    SoundManager* sound = SoundManager::instance.get();
    ASSERT_NE(sound, nullptr);
    auto* on = t.at("LevelFrame/FrameCanvas/allBTN/SoundRow/SoundOn")->get_component<lt::Button>();
    auto* off = t.at("LevelFrame/FrameCanvas/allBTN/SoundRow/SoundOff")->get_component<lt::Button>();
    // The two calls above left the panel closed. It is opened again because the sound buttons sit
    // inside it.
    t.at("LevelFrame/FrameCanvas/allBTN")->set_active(true);
    // The two make one switch: the button of the other state is the one on show.
    EXPECT_TRUE(off->object().active_self());
    EXPECT_FALSE(on->object().active_self());
    off->click();
    EXPECT_FALSE(sound->sound);
    // The sound flag is read straight after the click, but the buttons are compared after a frame
    // has passed.
    t.step();
    EXPECT_TRUE(on->object().active_self());
    EXPECT_FALSE(off->object().active_self());
    on->click();
    EXPECT_TRUE(sound->sound) << "the on button toggles too";

    // The cast is to a reference, so it throws if the world runs on another audio backend. The
    // null backend keeps a list of what was played, and the test counts its entries.
    auto& backend = dynamic_cast<lt::NullAudioBackend&>(t.world->system<lt::AudioSystem>()->backend());
    const std::size_t before = backend.played().size();
    // The fixture assigns the clip "coin" to audio6, so the last entry shows that the right sound
    // was played as well as that one was.
    sound->playSoundFX(sound->audio6, 0.05f);
    ASSERT_EQ(backend.played().size(), before + 1);
    EXPECT_EQ(backend.played().back().clip, "coin");
    sound->SoundOnOff();
    sound->playSoundFX(sound->audio6, 0.05f);
    EXPECT_EQ(backend.played().size(), before + 1) << "nothing plays with the sound off";
}

TEST(Director, TheFinalPanelReloadsTheLevelOnATap) {
    LevelWorld t;
    t.player().playerstate = PlayerState::Final;
    t.step();
    EXPECT_TRUE(t.at("LevelFrame/PanelCanvas/finalUI")->active_self());
    // Finger down and finger up both come before the step, so a single frame gets the whole tap.
    t.world->input().finger_down(0, {540, 960});
    t.world->input().finger_up(0, {540, 960});
    t.step();
    // A fresh copy of the scene: the record starts over.
    EXPECT_EQ(t.player().playerstate, PlayerState::Prepare);
    EXPECT_FALSE(t.at("LevelFrame/PanelCanvas/finalUI")->active_self());
}

}  // namespace
}  // namespace game
