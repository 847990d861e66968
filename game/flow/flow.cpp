// Registration of the game flow components.
#include "game/flow/flow.h"

#include "game/flow/camera_switcher.h"
#include "game/flow/launch_counter.h"
#include "game/flow/level_spawner.h"
#include "game/flow/load_scene.h"
#include "game/flow/main_scene_manager.h"
#include "game/flow/tapto_start.h"

namespace game {

void register_flow(lt::Registry& registry) {
    registry.add<MainSceneManager>("MainSceneManager")
        .field("quorlin", &MainSceneManager::quorlin)
        .field("Canvas", &MainSceneManager::Canvas)
        .method("OnVantorReady", &MainSceneManager::OnVantorReady);
    registry.add<TaptoStart>("TaptoStart").method("TapStart", &TaptoStart::TapStart);
    registry.add<LoadScene>("LoadScene")
        .method("SaveScene", &LoadScene::SaveScene)
        .method("LoadScn", &LoadScene::LoadScn)
        .method("LoadMainScn", &LoadScene::LoadMainScn)
        .method("LoadNextScene", &LoadScene::LoadNextScene);
    registry.add<LevelSpawner>("LevelSpawner")
        .field("Loading", &LevelSpawner::Loading)
        .method("NextLevel", &LevelSpawner::NextLevel)
        .method("CurrentLevel", &LevelSpawner::CurrentLevel)
        .method("CurrentFirstLevel", &LevelSpawner::CurrentFirstLevel)
        .method("ResetLevel", &LevelSpawner::ResetLevel);
    registry.add<LaunchCounter>("LaunchCounter");
    registry.add<CameraSwitcher>("CameraSwitcher")
        .field("vcam1", &CameraSwitcher::vcam1)
        .field("vcam2", &CameraSwitcher::vcam2)
        .field("vcam3", &CameraSwitcher::vcam3)
        .field("vcam4", &CameraSwitcher::vcam4);
}

}  // namespace game
