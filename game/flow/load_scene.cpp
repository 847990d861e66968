// The scene loader.
#include "game/flow/load_scene.h"

#include "game/base/store_keys.h"
#include "game/flow/level_index.h"

namespace game {

// The first loader to be created keeps the role. A later one destroys its whole object and returns
// before it can replace intance.
void LoadScene::on_create() {
    if (intance.get()) {
        world().destroy(&object());
        return;
    }
    intance = this;
}

void LoadScene::SaveScene() { keys::ActiveScene.set(store(), world().scenes().active_build_index()); }

// The stored level may lie past the last scene: with six scenes in the build the last index is 5,
// so level 9 opens scene 5.
void LoadScene::LoadScn() {
    start_sequence(LoadNewScene(level_scene_index(world(), keys::Level.get(store()))), "LoadNewScene");
}

void LoadScene::LoadMainScn() { start_sequence(LoadNewScene(level_scene_index(world(), 3)), "LoadNewScene"); }

// The raised level is stored before the load starts, so the scene that opens already reads the new
// number. At INT32_MAX it stays put, since adding 1 would overflow.
void LoadScene::LoadNextScene() {
    const int level = keys::Level.get(store());
    const int next = level < INT32_MAX ? level + 1 : level;
    keys::Level.set(store(), next);
    start_sequence(LoadNewScene(level_scene_index(world(), next)), "LoadNewScene");
}

lt::Sequence LoadScene::LoadNewScene(int sceneBuildIndex) {
    auto op = world().scenes().load_async(sceneBuildIndex);
    // Holds the loaded scene back while the loop below checks once a frame; the loop ends at 90 %
    // or when the load reports that it is done.
    op->allow_activation = false;
    while (!op->is_done() && op->progress() < 0.9f) co_await lt::nextFrame();
    op->allow_activation = true;
}

void LoadScene::bind(lt::Registry& registry) {
    registry.add<LoadScene>("LoadScene")
        .method("SaveScene", &LoadScene::SaveScene)
        .method("LoadScn", &LoadScene::LoadScn)
        .method("LoadMainScn", &LoadScene::LoadMainScn)
        .method("LoadNextScene", &LoadScene::LoadNextScene);
}

}  // namespace game
