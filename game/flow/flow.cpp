// Registration of the game flow components.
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
        .field("coinsManagerFinish", &LevelSpawner::coinsManagerFinish)
        .method("NextLevel", &LevelSpawner::NextLevel)
        .method("RewardNextLevel", &LevelSpawner::RewardNextLevel)
        .method("CurrentLevel", &LevelSpawner::CurrentLevel)
        .method("CurrentFirstLevel", &LevelSpawner::CurrentFirstLevel)
        .method("ResetLevel", &LevelSpawner::ResetLevel);
    registry.add<CoinsManagerFinish>("CoinsManagerFinish").field("CoinPrefab2", &CoinsManagerFinish::CoinPrefab2);
    registry.add<LaunchCounter>("LaunchCounter");
    registry.add<CameraSwitcher>("CameraSwitcher")
        .field("vcam1", &CameraSwitcher::vcam1)
        .field("vcam2", &CameraSwitcher::vcam2)
        .field("vcam3", &CameraSwitcher::vcam3)
        .field("vcam4", &CameraSwitcher::vcam4);
    registry.add<ScoreManager>("ScoreManager")
        .field("score", &ScoreManager::score)
        .field("speed", &ScoreManager::speed)
        .field("scoreText", &ScoreManager::scoreText)
        .field("moneyinSecText", &ScoreManager::moneyinSecText)
        .field("ScoreImgAnim", &ScoreManager::ScoreImgAnim)
        .method("ResetScore", &ScoreManager::ResetScore);
    registry.add<SoundManager>("SoundManager")
        .field("sound", &SoundManager::sound)
        .field("audio1", &SoundManager::audio1)
        .field("audio2", &SoundManager::audio2)
        .field("audio3", &SoundManager::audio3)
        .field("audio4", &SoundManager::audio4)
        .field("audio5", &SoundManager::audio5)
        .field("audio6", &SoundManager::audio6)
        .field("audio7", &SoundManager::audio7)
        .field("audio8", &SoundManager::audio8)
        .method("SoundOnOff", &SoundManager::SoundOnOff);
    registry.add<IgnoreGameUI>("IgnoreGameUI");
    registry.add<GameManager>("GameManager")
        .field("HomeUI", &GameManager::HomeUI)
        .field("soundONBTN", &GameManager::soundONBTN)
        .field("soundOFFBTN", &GameManager::soundOFFBTN)
        .field("LvlTxt", &GameManager::LvlTxt)
        .field("Slider", &GameManager::Slider)
        .field("allBTN", &GameManager::allBTN)
        .field("buttonSettingBo", &GameManager::buttonSettingBo)
        .field("finishUI", &GameManager::finishUI)
        .field("finalUI", &GameManager::finalUI)
        .field("TotalTxt", &GameManager::TotalTxt)
        .field("ScoreTxt", &GameManager::ScoreTxt)
        .field("LevelTxt", &GameManager::LevelTxt)
        .field("Multiply3xTxt", &GameManager::Multiply3xTxt)
        .field("Canvases", &GameManager::Canvases)
        .field("Checkouts", &GameManager::Checkouts)
        .field("backSong", &GameManager::backSong)
        .field("Get300", &GameManager::Get300)
        .field("hitSmoke", &GameManager::hitSmoke)
        .field("TrailEffect", &GameManager::TrailEffect)
        .method("settingShow", &GameManager::settingShow)
        .method("Checkout01", &GameManager::Checkout01)
        .method("Checkout02", &GameManager::Checkout02)
        .method("Checkout03", &GameManager::Checkout03)
        .method("OutCheckOut", &GameManager::OutCheckOut);
    register_game_settings(registry);
}

}  // namespace game
