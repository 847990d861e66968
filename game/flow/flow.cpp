// The subsystem's types, in the order they register (bases first); each type's bind, beside its
// class, registers its name, fields and operations.
#include "game/flow/flow.h"

#include "game/flow/camera_switcher.h"
#include "game/flow/coins_manager_finish.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_settings.h"
#include "game/flow/launch_counter.h"
#include "game/flow/level_spawner.h"
#include "game/flow/load_scene.h"
#include "game/flow/main_scene_manager.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"
#include "game/flow/tapto_start.h"
#include "game/flow/touch_gate.h"

namespace game {

void register_flow(lt::Registry& registry) {
    MainSceneManager::bind(registry);
    TaptoStart::bind(registry);
    LoadScene::bind(registry);
    LevelSpawner::bind(registry);
    CoinsManagerFinish::bind(registry);
    LaunchCounter::bind(registry);
    CameraSwitcher::bind(registry);
    ScoreManager::bind(registry);
    SoundManager::bind(registry);
    IgnoreGameUI::bind(registry);
    GameManager::bind(registry);
    register_game_settings(registry);
}

}  // namespace game
