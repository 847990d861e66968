// A small ride park built in code for the ride park's tests.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/path/path_creator.h"
#include "engine/physics/collider.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "game/avatar/player_controller.h"
#include "game/base/manager_support.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_spawner.h"
#include "game/flow/load_scene.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"
#include "game/paths/path_follower.h"
#include "game/register_game.h"
#include "game/restaurant/capsule.h"
#include "game/ridepark/clicker_manager.h"
#include "game/vehicles/car_type.h"
#include "tests/support/game_world.h"

namespace game::test {

// The engine, the game's types and an empty scene; helpers shared by the park's tests.
struct ParkBase : GameTestWorld {
    ScoreManager* add_wallet() { return object("Wallet")->add_component<ScoreManager>(); }

    // Sets the object inside the trigger at `at` for a few frames, then far away again: one pass.
    // The mover may be destroyed while inside (a rider getting off): it is looked up again.
    void pass(lt::Object& mover, lt::vec3 at) {
        const lt::ObjectRef ref(&mover);
        mover.transform().set_position(at);
        step(3);
        if (lt::Object* still = ref.get()) still->transform().set_position({500.0f, 500.0f, 500.0f});
        step(3);
    }
};

// A road of `length` units straight along +X from (0, 0, z).
inline lt::PathCreator* park_road(ParkBase& t, const std::string& name, float z, float length = 300.0f) {
    auto* p = t.object(name)->add_component<lt::PathCreator>();
    p->anchors = {{0, 0, z}, {length * 0.5f, 0, z}, {length, 0, z}};
    p->rebuild();
    return p;
}

// The world direction a capsule faces, as the angle about the vertical axis in degrees (0 = +Z).
inline float heading(const lt::Object& o) {
    const lt::vec3 f = o.transform().local_rotation() * lt::vec3(0, 0, 1);
    float deg = std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
    if (deg < -0.01f) deg += 360.0f;
    return deg;
}

// Wallet, sound, director, avatar and level component; three roads; three hubs with animators and
// capsule templates; a clicker template and two body templates; the ride buttons with price labels
// on a canvas; hints, queues, rides and money points; and the manager wired to all of it.
struct ParkWorld : ParkBase, SceneServices {
    lt::Object* clickers = nullptr;
    std::array<lt::PathCreator*, 3> roads{};
    std::array<lt::Object*, 3> hubs{};
    std::array<lt::Object*, 3> capsules{};  // capsule templates per ride
    lt::Object* clicker_template = nullptr;
    std::array<lt::Object*, 2> bodies{};
    std::array<lt::Button*, 5> menus{};
    std::array<lt::Text*, 3> prices{};  // add, ticket, speed
    lt::Text* next_map_label = nullptr;
    lt::Object* add_max = nullptr;
    lt::Object* click_hand = nullptr;
    lt::Object* come_here = nullptr;
    lt::Object* look_order = nullptr;
    lt::Object* update_ui = nullptr;
    lt::Object* panel = nullptr;
    std::array<lt::Object*, 3> queues{};
    std::array<lt::Object*, 3> rides{};
    std::array<lt::Object*, 3> money_points{};
    std::array<lt::Object*, 3> sceneries{};
    ClickerManager* manager = nullptr;

    ParkWorld() {
        manager = object("ClickerManager")->add_component<ClickerManager>();
        add_services(*this);
        smoke->set_tag("Smoke");

        for (int i = 0; i < 3; ++i) roads[i] = park_road(*this, "Road" + std::to_string(i), 10.0f * i);
        clickers = object("Clickers");
        clicker_template = clicker(1);
        for (int i = 0; i < 2; ++i) {
            bodies[i] = make_template("Body" + std::to_string(i + 2));
            bodies[i]->set_tag("Clicker0" + std::to_string(i + 2));  // must come off on the copy
            built<PathFollower>(*bodies[i]);
        }
        for (int i = 0; i < 3; ++i) {
            hubs[i] = object("Luna0" + std::to_string(i + 1) + "Parent");
            hubs[i]->transform().set_position({50.0f * static_cast<float>(i + 1), 0.0f, 40.0f});
            hubs[i]->add_component<lt::Animator>();
            capsules[i] = capsule_template(i + 1);
        }
        build_bar();
        click_hand = object("ClickHand", nullptr, false);
        come_here = object("ComeHere", nullptr, false);
        look_order = object("LookOrder", nullptr, false);
        update_ui = object("UpdateUI", nullptr, false);
        for (int i = 0; i < 3; ++i) {
            queues[i] = object("Queue" + std::to_string(i), nullptr, i == 0);
            rides[i] = object("Luna" + std::to_string(i + 1), nullptr, false);
            money_points[i] = object("MoneyP" + std::to_string(i), nullptr, false);
            sceneries[i] = object("Scenery" + std::to_string(i), nullptr, i == 0);
        }

        ClickerManager& m = *manager;
        for (lt::Button* b : menus) m.Menus.emplace_back(b);
        m.CurrentAddV = prices[0];
        m.CurrentPriceV = prices[1];
        m.CurrentSpeedV = prices[2];
        m.CurrentNextMapV = next_map_label;
        m.AddMax = add_max;
        m.ClickHand = click_hand;
        m.ComeHere = come_here;
        m.LookOrder = look_order;
        m.UpdateUI = update_ui;
        m.MainMenu2 = panel;
        m.CParent = clickers;
        m.Luna01Parent = hubs[0];
        m.Luna02Parent = hubs[1];
        m.Luna03Parent = hubs[2];
        m.Luna01Prefab = {lt::TemplateRef{capsules[0]}};
        m.Luna02Prefab = {lt::TemplateRef{capsules[1]}};
        m.Luna03Prefab = {lt::TemplateRef{capsules[2]}};
        m.CPrefab = {lt::TemplateRef{clicker_template}};
        for (lt::Object* b : bodies) m.CObjs.push_back(lt::TemplateRef{b});
        for (lt::PathCreator* r : roads) m.Paths.emplace_back(r);
        for (lt::Object* l : sceneries) m.Levels.emplace_back(l);
        for (lt::Object* q : queues) m.Queues.emplace_back(q);
        for (lt::Object* r : rides) m.Lunas.emplace_back(r);
        for (lt::Object* p : money_points) m.MoneyP.emplace_back(p);
    }

    // A game seeded before, so the scene start spawns nothing by itself.
    void seed_existing_game(int money = 0) {
        store.set_int("FirstTime", 1);
        store.set_int("Money", money);
        store.set_int("addC", 5);
        for (const char* key : {"priceC01", "priceC02", "priceC03"}) store.set_int(key, 1);
        for (const char* key : {"speedC01", "speedC02", "speedC03"}) store.set_float(key, 0.5f);
        store.set_int("Price01", 250);
        store.set_int("Price02", 10);
        store.set_int("Price03", 500);
        store.set_int("Speed01", 300);
        store.set_int("Speed02", 50);
        store.set_int("Speed03", 1000);
        for (const char* key : {"Checkout01", "Checkout02", "Checkout03"}) store.set_float(key, 5.0f);
    }

    // Ride N's seat: tagged "Capsule" ("Capsule2" on ride 3, whose seats turn on their own), with
    // its model as first child; ride 3's seats carry an animator.
    lt::Object* capsule_template(int ride) {
        lt::Object* tpl = make_template("Capsule" + std::to_string(ride));
        tpl->set_tag(ride == 3 ? "Capsule2" : "Capsule");
        make_template("Model", tpl);
        built<Capsule>(*tpl);
        if (ride == 3) built<lt::Animator>(*tpl);
        return tpl;
    }

    // A clicker of a tier: tag, follower, agent with hold and check points, solid box, body last.
    lt::Object* clicker(int tier) {
        lt::Object* tpl = make_template("Clicker0" + std::to_string(tier));
        tpl->set_tag("Clicker0" + std::to_string(tier));
        tpl->transform().set_position({0.0f, 0.0f, -5.0f});
        lt::Object* hold = make_template("HoldPoint", tpl);
        hold->transform().set_local_position({0.0f, 1.0f, 0.0f});
        lt::Object* probe = make_template("PointCheck", tpl);
        probe->transform().set_local_position({0.0f, 0.0f, 1.5f});
        make_template("Body", tpl);
        built<PathFollower>(*tpl)->speed = 2.0f;
        auto* agent = built<CarType>(*tpl);
        agent->carType = tier;
        agent->holdPoint = hold;
        agent->pointCheck = probe;
        built<lt::BoxCollider>(*tpl)->size = {1, 1, 2};
        return tpl;
    }

    lt::Button* ui_button(lt::Object* parent, const std::string& name, lt::vec2 position, lt::Text** label) {
        lt::Object* o = object(name, parent);
        o->set_layer(lt::LayerTable::kUI);
        auto* rect = o->add_component<lt::RectTransform>();
        rect->anchor_min = rect->anchor_max = {0.5f, 0.0f};
        rect->anchored_position = position;
        rect->size_delta = {190, 160};
        o->add_component<lt::Image>();
        auto* button = o->add_component<lt::Button>();
        lt::Object* text = object("Price", o);
        auto* t = text->add_component<lt::Text>();
        t->raycast_target = false;
        t->text = "scene text";
        if (label) *label = t;
        return button;
    }

    void build_bar() {
        lt::Object* canvas = object("Canvas");
        canvas->set_layer(lt::LayerTable::kUI);
        canvas->add_component<lt::Canvas>();
        canvas->add_component<lt::CanvasScaler>()->match_width_or_height = 0.5f;
        auto* full = canvas->add_component<lt::RectTransform>();
        full->anchor_min = {0, 0};
        full->anchor_max = {1, 1};
        full->size_delta = {0, 0};
        const char* names[5] = {"addClicker", "increasePrice", "increaseSpeed", "addRoad", "nextMap"};
        lt::Text* labels[5] = {};
        for (int i = 0; i < 5; ++i) menus[i] = ui_button(canvas, names[i], {-420.0f + 210.0f * i, 100.0f}, &labels[i]);
        for (int i = 0; i < 3; ++i) prices[i] = labels[i];
        next_map_label = labels[4];
        add_max = object("AddMax", &menus[0]->object(), false);
        panel = object("MainMenu2", canvas, false);
    }

    lt::Animator* hub_anim(int ride) { return hubs[ride - 1]->get_component<lt::Animator>(); }
    std::vector<lt::Object*> on_hub(int ride) {
        std::vector<lt::Object*> out;
        for (lt::Object* c : hubs[ride - 1]->transform().children())
            if (!c->destroy_pending()) out.push_back(c);
        return out;
    }
    lt::NullAudioBackend& audio() {
        return dynamic_cast<lt::NullAudioBackend&>(world->system<lt::AudioSystem>()->backend());
    }
    // Puts a clicker of a tier on the road now, as a merge or the scene would.
    lt::Object* put_clicker(int tier) {
        lt::Object* tpl = tier == 1 ? clicker_template : clicker(tier);
        lt::Object* c = world->spawn(tpl);
        c->transform().set_parent(clickers, true);
        c->get_component<PathFollower>()->followedPath = roads[0];
        return c;
    }
    void tap(lt::vec2 pixel) {
        world->input().finger_down(0, pixel);
        step();
        world->input().finger_up(0, pixel);
    }
    lt::vec2 centre_of(lt::Button* button) {
        return button->get_component<lt::RectTransform>()->screen_rect()->center();
    }
    // Stands the avatar at the control point of a ride, as its trigger does.
    void at_ride(int ride) {
        manager->currentLuna = ride;
        player->playerstatus = PlayerStatus::InOrder;
    }
};

}  // namespace game::test
