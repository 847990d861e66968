// A small vehicle scene built in code: wallet, sound, director, avatar and level component; three
// straight roads; five vehicle templates and two body templates; the bottom bar as real buttons on a
// canvas; gates, queues, scenery; and the fleet manager wired to all of it.
#pragma once

#include <array>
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
#include "game/vehicles/car_manager.h"
#include "game/vehicles/car_type.h"
#include "game/vehicles/vehicle_tiers.h"
#include "tests/support/game_world.h"

namespace game::test {

struct GameWorld : GameTestWorld {
    // The fleet on the road, by tier.
    std::vector<lt::Object*> fleet(int tier) { return live_with_tag(*world, kTierTags[tier - 1]); }
    std::size_t fleet_size() {
        std::size_t n = 0;
        for (int tier = 1; tier <= 5; ++tier) n += fleet(tier).size();
        return n;
    }
    lt::NullAudioBackend& audio() {
        return dynamic_cast<lt::NullAudioBackend&>(world->system<lt::AudioSystem>()->backend());
    }
    void tap(lt::vec2 pixel) {
        world->input().finger_down(0, pixel);
        step();
        world->input().finger_up(0, pixel);
    }
    lt::vec2 centre_of(lt::Button* button) {
        return button->get_component<lt::RectTransform>()->screen_rect()->center();
    }

    // A bottom-bar button with its price label, anchored to the bottom centre of the canvas.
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
        if (label) *label = t;
        return button;
    }
    // A full-screen canvas for the bar.
    lt::Object* ui_canvas() {
        lt::Object* canvas = object("Canvas");
        canvas->set_layer(lt::LayerTable::kUI);
        canvas->add_component<lt::Canvas>();
        canvas->add_component<lt::CanvasScaler>()->match_width_or_height = 0.5f;
        auto* full = canvas->add_component<lt::RectTransform>();
        full->anchor_min = {0, 0};
        full->anchor_max = {1, 1};
        full->size_delta = {0, 0};
        return canvas;
    }
};

// A road of `length` units straight along +X from (0, 0, z).
inline lt::PathCreator* straight_road(GameWorld& t, const std::string& name, float z, float length = 200.0f) {
    auto* p = t.object(name)->add_component<lt::PathCreator>();
    p->anchors = {{0, 0, z}, {length * 0.5f, 0, z}, {length, 0, z}};
    p->rebuild();
    return p;
}

// The services of a vehicle scene: event system, loader and level component, wallet with its rate
// label, sound, the director with its merge puff, the avatar. A fleet manager made before them steps
// before the wallet, as in the level scenes.
struct VehicleSceneWorld : GameWorld, SceneServices {
    int obstacle_layer = 0;
    // The bottom bar, in the order of Menus: add vehicle, merge, income, road, next map; and the
    // price label of each.
    std::array<lt::Button*, 5> menus{};
    std::array<lt::Text*, 5> prices{};
    lt::Object* add_max = nullptr;
    lt::Object* click_hand = nullptr;
    lt::Object* update_ui = nullptr;

    void add_services() {
        obstacle_layer = layer("Obstacle");
        SceneServices::add_services(*this);
    }

    // The bar on a full-screen canvas, with the maximum sign, the tap hint and the closing panel.
    lt::Object* build_bar() {
        lt::Object* canvas = ui_canvas();
        const char* names[5] = {"addCar", "mergeCars", "addIncome", "addRoad", "nextMap"};
        for (int i = 0; i < 5; ++i)
            menus[i] = ui_button(canvas, names[i], {-420.0f + 210.0f * i, 100.0f}, &prices[i]);
        add_max = object("AddMax", &menus[0]->object(), false);
        click_hand = object("ClickHand");
        update_ui = object("UpdateUI", nullptr, false);
        return canvas;
    }
    template <class Manager>
    void wire_bar(Manager& m) {
        for (lt::Button* b : menus) m.Menus.emplace_back(b);
        m.CurrentAddV = prices[0];
        m.CurrentMergeV = prices[1];
        m.CurrentIncomeV = prices[2];
        m.CurrentAddRoadV = prices[3];
        m.CurrentNextMapV = prices[4];
        m.AddMax = add_max;
        m.ClickHand = click_hand;
        m.UpdateUI = update_ui;
    }
};

struct FleetWorld : VehicleSceneWorld {
    lt::Object* cars = nullptr;
    std::array<lt::PathCreator*, 3> roads{};
    std::array<lt::Object*, 5> car_templates{};
    std::array<lt::Object*, 2> bodies{};
    lt::Object* panel = nullptr;
    std::array<lt::Button*, 3> speed_ups{};
    std::array<lt::Text*, 3> speed_up_labels{};
    std::array<lt::Object*, 7> gates{};
    std::array<lt::Object*, 3> queues{};
    std::array<lt::Object*, 3> sceneries{};
    CarManager* manager = nullptr;

    FleetWorld() {
        // The manager steps before the wallet, as in the level scene (see the rate test).
        manager = object("CarManager")->add_component<CarManager>();
        add_services();

        for (int i = 0; i < 3; ++i) roads[i] = straight_road(*this, "Road" + std::to_string(i), 10.0f * i);
        cars = object("Cars");
        for (int tier = 1; tier <= 5; ++tier) car_templates[tier - 1] = vehicle_template(tier);
        for (int i = 0; i < 2; ++i) {
            bodies[i] = make_template("Body" + std::to_string(i + 2));
            bodies[i]->set_tag("Car0" + std::to_string(i + 2));  // must come off on the copy
            built<PathFollower>(*bodies[i]);
        }

        build_bottom_bar();
        for (int i = 0; i < 7; ++i) {
            gates[i] = object("Gate" + std::to_string(i), nullptr, i == 0);
            gates[i]->set_tag("Income");
        }
        for (int i = 0; i < 3; ++i) queues[i] = object("Queue" + std::to_string(i), nullptr, i == 0);
        for (int i = 0; i < 3; ++i) sceneries[i] = object("Scenery" + std::to_string(i), nullptr, i == 0);

        CarManager& m = *manager;
        wire_bar(m);
        m.MainMenu2 = panel;
        for (lt::Button* b : speed_ups) m.MainMenu2Elements.emplace_back(b);
        for (lt::Text* l : speed_up_labels) m.Menus2.emplace_back(l);
        m.CarsParent = cars;
        for (lt::Object* c : car_templates) m.CarPrefab.push_back(lt::TemplateRef{c});
        for (lt::Object* b : bodies) m.CarObjs.push_back(lt::TemplateRef{b});
        for (lt::PathCreator* r : roads) m.Paths.emplace_back(r);
        for (lt::Object* l : sceneries) m.Levels.emplace_back(l);
        for (lt::Object* g : gates) m.MoneyPoints.emplace_back(g);
        for (lt::Object* q : queues) m.Queues.emplace_back(q);
    }

    // A seeded game that is not new, so the scene start spawns nothing by itself.
    void seed_existing_game(int money = 0) {
        store.set_int("FirstTime", 1);
        store.set_int("Money", money);
        store.set_int("addCar", 20);
        store.set_int("mergeCar", 30);
        store.set_int("income", 25);
    }

    // Tier N: tag "Car0N", a follower, the agent, an animator and a solid box; children hold point,
    // check point ahead, and the body model last.
    lt::Object* vehicle_template(int tier) {
        lt::Object* tpl = make_template("Car0" + std::to_string(tier));
        tpl->set_tag(kTierTags[tier - 1]);
        lt::Object* hold = make_template("HoldPoint", tpl);
        lt::Object* probe = make_template("PointCheck", tpl);
        probe->transform().set_local_position({0, 0, 1.5f});
        make_template("Body", tpl);
        built<PathFollower>(*tpl)->speed = 2.0f;
        auto* agent = built<CarType>(*tpl);
        agent->carType = tier;
        agent->holdPoint = hold;
        agent->pointCheck = probe;
        agent->whatIsEmployee.bits = 1u << obstacle_layer;
        built<lt::Animator>(*tpl);
        built<lt::BoxCollider>(*tpl)->size = {1, 1, 2};
        return tpl;
    }

    void build_bottom_bar() {
        lt::Object* canvas = build_bar();
        panel = object("MainMenu2", canvas, false);
        const char* ups[3] = {"SpeedUpFries", "SpeedUpHamburger", "SpeedUpPizza"};
        for (int i = 0; i < 3; ++i) {
            speed_ups[i] = ui_button(panel, ups[i], {-210.0f + 210.0f * i, 600.0f}, &speed_up_labels[i]);
            if (i > 0) speed_ups[i]->object().set_active(false);
        }
    }

    // Puts vehicles on the road now, as the release chain would.
    void put_on_road(int tier, int count) {
        for (int i = 0; i < count; ++i) manager->spawn_vehicle(tier);
    }
};

}  // namespace game::test
