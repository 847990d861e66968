// The five-stage vehicle scene built in code: the services of a vehicle scene, five straight roads
// (one per tier), five vehicle templates whose only child is the body, four merge bodies each with
// a child for the trail, the bottom bar, fifteen gates, five sceneries, the camera, and the
// five-stage fleet manager wired to all of it.
#pragma once

#include <array>
#include <string>

#include "engine/look/camera.h"
#include "game/vehicles/car_manager2.h"
#include "tests/game/vehicles/fleet_world.h"

namespace game::test {

struct Fleet2World : VehicleSceneWorld {
    lt::Object* cars = nullptr;
    lt::Object* trail = nullptr;
    std::array<lt::PathCreator*, 5> roads{};
    std::array<lt::Object*, 5> car_templates{};
    std::array<lt::Object*, 4> bodies{};
    std::array<lt::Object*, 15> gates{};
    std::array<lt::Object*, 5> sceneries{};
    lt::VirtualCamera* cam = nullptr;
    CarManager2* manager = nullptr;

    Fleet2World() {
        manager = object("CarManager2")->add_component<CarManager2>();
        add_services();
        trail = make_template("Trail");
        director->TrailEffect = lt::TemplateRef{trail};

        for (int i = 0; i < 5; ++i) roads[i] = straight_road(*this, "Road" + std::to_string(i), 10.0f * i);
        cars = object("Cars");
        for (int tier = 1; tier <= 5; ++tier) {
            lt::Object* tpl = make_template("Car0" + std::to_string(tier));
            tpl->set_tag(kTierTags[tier - 1]);
            make_template("Body", tpl);
            built<PathFollower>(*tpl)->speed = 2.0f;
            built<CarType>(*tpl)->carType = tier;
            car_templates[tier - 1] = tpl;
        }
        for (int i = 0; i < 4; ++i) {
            bodies[i] = make_template("Body" + std::to_string(i + 2));
            bodies[i]->set_tag(kTierTags[i + 1]);  // must come off on the copy
            built<PathFollower>(*bodies[i]);
            make_template("Mount", bodies[i]);
        }

        build_bar();
        menus[3]->object().set_active(false);
        menus[4]->object().set_active(false);
        for (int i = 0; i < 15; ++i) {
            gates[i] = object("Gate" + std::to_string(i), nullptr, i == 0);
            gates[i]->set_tag("Income");
        }
        for (int i = 0; i < 5; ++i) sceneries[i] = object("Scenery" + std::to_string(i), nullptr, i == 0);
        cam = object("cam01")->add_component<lt::VirtualCamera>();
        cam->field_of_view = 45.0f;

        CarManager2& m = *manager;
        wire_bar(m);
        m.cam01 = cam;
        m.CarsParent = cars;
        for (lt::Object* c : car_templates) m.CarPrefab.push_back(lt::TemplateRef{c});
        for (lt::Object* b : bodies) m.CarObjs.push_back(lt::TemplateRef{b});
        for (lt::PathCreator* r : roads) m.Paths.emplace_back(r);
        for (lt::Object* l : sceneries) m.Levels.emplace_back(l);
        for (lt::Object* g : gates) m.MoneyPoints.emplace_back(g);
    }

    // A seeded game that is not new, so the scene start spawns nothing by itself.
    void seed_existing_game(int money = 0) {
        store.set_int("FirstTime", 1);
        store.set_int("Money", money);
        store.set_int("addCar", 5);
        store.set_int("mergeCar", 10);
        store.set_int("income", 25);
    }
    // Puts vehicles on their tier's road now, as the release chain would.
    void put_on_road(int tier, int count) {
        for (int i = 0; i < count; ++i) manager->spawn_vehicle(tier, roads[tier - 1]);
    }
};

}  // namespace game::test
