// The game's test worlds start here: the engine and the game's types installed through the host's
// entry point, an empty scene, and the few helpers every game fixture builds its scene with.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "game/avatar/player_controller.h"
#include "game/base/manager_support.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_spawner.h"
#include "game/flow/load_scene.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"
#include "game/register_game.h"
#include "tests/support/test_world.h"

namespace game::test {

struct GameTestWorld : lt::test::TestWorld {
    GameTestWorld() : TestWorld(lt::GameModule{&register_game_types}) {}

    lt::Object* object(const std::string& name, lt::Object* parent = nullptr, bool active = true) {
        lt::Object* o = world->create_object(name, parent);
        if (!active) o->set_active(false);
        return o;
    }
    // A component made from a template object's data, as a scene load would make it.
    template <class T>
    T* built(lt::Object& tpl) {
        return static_cast<T*>(world->build_component(tpl, world->types().of<T>()));
    }
    int layer(const char* name) { return *world->layers().intern(name); }
    // Steps until the simulated time reaches `seconds` more.
    void run(float seconds) { step(static_cast<int>(seconds * 60.0f + 0.5f)); }
    double now() const { return world->time().now; }
    std::vector<lt::Object*> tagged(const char* tag) { return live_with_tag(*world, tag); }

    // A trigger box at a place.
    lt::Object* trigger(const std::string& name, lt::vec3 at, lt::vec3 size = lt::vec3(1.0f)) {
        lt::Object* o = object(name);
        o->transform().set_position(at);
        auto* box = o->add_component<lt::BoxCollider>();
        box->is_trigger = true;
        box->size = size;
        return o;
    }
};

// The services of a level scene, as the level frame has them: event system, loader and level
// component, the wallet with its rate label, sound, the director with its merge puff, the avatar.
struct SceneServices {
    ScoreManager* wallet = nullptr;
    lt::Text* rate = nullptr;
    SoundManager* sound = nullptr;
    GameManager* director = nullptr;
    PlayerController* player = nullptr;
    lt::Object* loading = nullptr;
    lt::Object* smoke = nullptr;

    // Made in this order, after whatever the fixture made before (a manager made first steps first).
    void add_services(GameTestWorld& t) {
        t.object("EventSystem")->add_component<lt::EventSystem>();
        t.object("LoadScene")->add_component<LoadScene>();
        loading = t.object("Loading", nullptr, false);
        t.object("LevelSpawner")->add_component<LevelSpawner>()->Loading = loading;
        rate = t.object("MoneyRate")->add_component<lt::Text>();
        wallet = t.object("Wallet")->add_component<ScoreManager>();
        wallet->moneyinSecText = rate;
        lt::Object* s = t.object("SoundManager");
        s->add_component<lt::AudioSource>()->play_on_start = false;
        sound = s->add_component<SoundManager>();
        sound->audio6 = "coin";
        smoke = t.make_template("Smoke");
        director = t.object("GameManager")->add_component<GameManager>();
        director->hitSmoke = lt::TemplateRef{smoke};
        player = t.object("Player")->add_component<PlayerController>();
    }
};

}  // namespace game::test
