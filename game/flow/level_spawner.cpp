// The level component.
#include "game/flow/level_spawner.h"

#include "game/flow/load_scene.h"

namespace game {

void LevelSpawner::on_create() {
    if (store().get_int("Level") == 0) store().set_int("Level", 1);
}

void LevelSpawner::NextLevel() {
    if (lt::Object* loading = Loading.get()) loading->set_active(true);
    start_sequence(waitLoadScene(), "waitLoadScene");
}

lt::Sequence LevelSpawner::waitLoadScene() {
    co_await lt::wait(2.0f);
    if (LoadScene* loader = LoadScene::intance.get()) loader->LoadNextScene();
    if (lt::Object* loading = Loading.get()) loading->set_active(false);
}

void LevelSpawner::CurrentLevel() { world().scenes().reload(); }

void LevelSpawner::ResetLevel() {
    store().delete_all();
    world().scenes().load(1);
}

}  // namespace game
