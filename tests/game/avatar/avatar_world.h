// A small level for the avatar tests: the walking avatar (record, mover, body, follower, walker,
// animator, hold point), the stick on a screen canvas, and on request the director with its four
// cameras and the wallet. Fingers are driven one frame per call.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/look/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "game/avatar/dynamic_joystick.h"
#include "game/avatar/player_controller.h"
#include "game/avatar/player_rotation.h"
#include "game/flow/camera_switcher.h"
#include "game/flow/game_manager.h"
#include "game/flow/score_manager.h"
#include "game/paths/path_follower.h"
#include "game/register_game.h"
#include "tests/support/test_world.h"

namespace game::test {

struct AvatarWorld : lt::test::TestWorld {
    lt::Object* avatar = nullptr;
    PlayerController* pc = nullptr;
    PlayerRotation* walker = nullptr;
    lt::CharacterController* mover = nullptr;
    lt::Rigidbody* body = nullptr;
    PathFollower* follower = nullptr;
    lt::Animator* animator = nullptr;
    lt::Object* hold = nullptr;
    lt::Object* stick_area = nullptr;
    DynamicJoystick* stick = nullptr;
    lt::RectTransform* base = nullptr;

    // base_size: the stick base's width and height in canvas units (scale 1 on the default screen).
    explicit AvatarWorld(float base_size = 200.0f) : TestWorld(lt::GameModule{&register_game_types}) {
        world->create_object("EventSystem")->add_component<lt::EventSystem>();

        lt::Object* canvas = world->create_object("StickCanvas");
        canvas->add_component<lt::Canvas>();
        canvas->add_component<lt::CanvasScaler>();
        stick_area = world->create_object("Stick", canvas);
        auto* area = stick_area->add_component<lt::RectTransform>();
        area->anchor_min = {0, 0};
        area->anchor_max = {1, 1};
        area->size_delta = {0, 0};
        stick_area->add_component<lt::Image>()->color = {1, 1, 1, 0};
        stick = stick_area->add_component<DynamicJoystick>();
        lt::Object* base_object = world->create_object("Base", stick_area);
        base = base_object->add_component<lt::RectTransform>();
        base->size_delta = {base_size, base_size};
        base_object->add_component<lt::Image>();
        lt::Object* knob = world->create_object("Knob", base_object);
        knob->add_component<lt::RectTransform>()->size_delta = {80, 80};
        knob->add_component<lt::Image>();
        stick->background = base;
        stick->handle = knob->get_component<lt::RectTransform>();

        avatar = world->create_object("Avatar");
        avatar->set_tag("Player");
        avatar->set_layer(*world->layers().intern("Player"));
        body = avatar->add_component<lt::Rigidbody>();
        mover = avatar->add_component<lt::CharacterController>();
        mover->center = {0, 1, 0};
        follower = avatar->add_component<PathFollower>();
        pc = avatar->add_component<PlayerController>();
        walker = avatar->add_component<PlayerRotation>();
        walker->joyStick = stick;
        walker->controller = mover;
        hold = world->create_object("HoldPoint", avatar);
        walker->HoldPoint = hold;
        lt::Object* visual = world->create_object("Body", avatar);
        animator = visual->add_component<lt::Animator>();
    }

    // The director with its four cameras and a background-music object.
    GameManager* add_director() {
        lt::Object* cams = world->create_object("Cameras");
        auto* sw = world->create_object("CameraSwitcher")->add_component<CameraSwitcher>();
        lt::Ref<lt::VirtualCamera>* slots[] = {&sw->vcam1, &sw->vcam2, &sw->vcam3, &sw->vcam4};
        for (int i = 0; i < 4; ++i) {
            auto* v = world->create_object("vcam" + std::to_string(i + 1), cams)->add_component<lt::VirtualCamera>();
            v->priority = i == 0 ? 1 : 0;
            *slots[i] = v;
        }
        auto* director = world->create_object("GameManager")->add_component<GameManager>();
        director->backSong = world->create_object("BackSong");
        return director;
    }
    // Which of vcam1..vcam4 has priority 1 (0 when none or several).
    int live_camera() const {
        CameraSwitcher* sw = CameraSwitcher::intance.get();
        if (!sw) return 0;
        const lt::Ref<lt::VirtualCamera> cams[] = {sw->vcam1, sw->vcam2, sw->vcam3, sw->vcam4};
        int live = 0;
        for (int i = 0; i < 4; ++i)
            if (cams[i].get()->priority == 1) live = live ? -1 : i + 1;
        return live < 0 ? 0 : live;
    }
    ScoreManager* add_wallet(int score = 0) {
        auto* wallet = world->create_object("Wallet")->add_component<ScoreManager>();
        wallet->score = score;
        return wallet;
    }

    // One finger, one frame per call; positions in screen pixels.
    void down(lt::vec2 p) {
        world->input().finger_down(0, p);
        step();
    }
    void move(lt::vec2 p) {
        world->input().finger_move(0, p);
        step();
    }
    void up(lt::vec2 p) {
        world->input().finger_up(0, p);
        step();
    }
    // Starts play and pushes the stick from `at` by `by` pixels (screen y grows downwards).
    void push(lt::vec2 at, lt::vec2 by) {
        down(at);
        move(at + by);
    }
    int warnings_containing(const std::string& part) const {
        int n = 0;
        for (const auto& line : world->log().lines())
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }
};

}  // namespace game::test
