// The employee manager.
#include "game/restaurant/employee_manager.h"

#include "game/base/missing_reference.h"
#include "game/base/store_keys.h"
#include "game/paths/path_follower.h"

namespace game {

void EmployeeManager::on_start() {
    // "FirstTime" is one flag shared by every seeder: whichever starts first on an empty store seeds.
    if (keys::FirstTime.get(store()) != 0) return;
    const lt::Object* original = Emplooyes.empty() ? nullptr : Emplooyes[0].get();
    if (!original) {
        // Nothing was placed, so the flag stays 0 and another seeder still seeds the new game.
        note_missing(*this, "Emplooyes[0]");
        return;
    }
    lt::Object* copy =
        world().spawn(original, original->transform().position(), original->transform().rotation(), &object());
    if (auto* follower = copy->get_component<PathFollowerBase>()) {
        lt::PathCreator* path = Paths.empty() ? nullptr : Paths[0].get();
        if (!path) note_missing(*this, "Paths[0]");
        follower->followedPath = path;
    } else {
        note_missing(*this, "PathFollower on " + original->name());
    }
    keys::FirstTime.set(store(), 1);
}

void EmployeeManager::bind(lt::Registry& registry) {
    registry.add<EmployeeManager>("EmployeeManager")
        .field("Emplooyes", &EmployeeManager::Emplooyes)
        .field("Paths", &EmployeeManager::Paths);
}

}  // namespace game
