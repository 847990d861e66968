// The spawn zone: which colliders occupy it, and how two vehicles inside share the one flag.
#include <gtest/gtest.h>

#include "game/vehicles/add_car_col.h"
#include "tests/game/vehicles/fleet_world.h"

namespace game::test {
namespace {

// Places tagged bodies in a trigger box at the origin and watches isAddCar, the single flag that
// the zone sets on the car manager. Bodies must be added or moved first and the world stepped
// afterwards, since contacts are found during physics steps.
struct ZoneWorld : GameWorld {
    CarManager* manager;
    ZoneWorld() {
        manager = object("CarManager")->add_component<CarManager>();
        lt::Object* zone = object("SpawnZone");
        auto* box = zone->add_component<lt::BoxCollider>();
        box->is_trigger = true;
        box->size = {2, 2, 2};
        zone->add_component<AddCarCol>();
    }
    lt::Object* body(const std::string& tag, lt::vec3 at) {
        lt::Object* o = object(tag);
        o->set_tag(tag);
        o->add_component<lt::BoxCollider>();
        o->transform().set_position(at);
        return o;
    }
};

TEST(SpawnZone, OnlyVehiclesOccupyItFromTheirFirstPhysicsStep) {
    for (const char* tag : {"Car01", "Car05", "Player", "Untagged", "Clicker01"}) {
        ZoneWorld t;
        t.body(tag, {0, 0, 0});
        t.step(2);  // at least one physics step
        // Two letters are compared because Clicker01 also begins with C but must not count as a
        // vehicle.
        EXPECT_EQ(t.manager->isAddCar, tag[0] == 'C' && tag[1] == 'a') << tag;
    }
}

TEST(SpawnZone, TheFirstOfTwoVehiclesToLeaveClearsItUntilTheNextStep) {
    ZoneWorld t;
    lt::Object* a = t.body("Car01", {0, 0, 0});
    t.body("Car02", {0.5f, 0, 0});
    t.step(3);
    ASSERT_TRUE(t.manager->isAddCar);
    a->transform().set_position({10, 0, 0});
    bool cleared = false;
    // Stops at the first frame that shows the flag cleared, because the car still inside soon sets
    // it again and a check after a fixed number of frames could miss the gap.
    for (int f = 0; f < 3 && !cleared; ++f) {
        t.step();
        cleared = !t.manager->isAddCar;
    }
    EXPECT_TRUE(cleared) << "the leave clears the flag";
    t.step(3);
    EXPECT_TRUE(t.manager->isAddCar) << "the one still inside sets it again";
}

}  // namespace
}  // namespace game::test
