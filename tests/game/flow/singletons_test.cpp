// The per-scene singletons across worlds: what one world registered reads as absent in the next,
// so each new world (a test, a front end's restart) registers its own without anyone resetting the
// static references by hand.
#include <gtest/gtest.h>

#include <functional>

#include "game/flow/camera_switcher.h"
#include "game/flow/game_manager.h"
#include "game/flow/load_scene.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"
#include "game/register_game.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// Takes five singleton components through two worlds in turn, using one loop for all. Singleton
// hides the component's type behind two functions: one adds it to an object, the other reads its
// static reference. The first world registers an instance and is destroyed; the next must then
// read null, accept its own instance and drop a second one.
struct Singleton {
    const char* name;
    std::function<lt::Component*(lt::Object&)> add;
    std::function<lt::Component*()> registered;
};

// Holds the static reference itself and not its present value, so registered() gives the current
// instance at every call, across both worlds.
template <class T>
Singleton singleton(const char* name, lt::Ref<T>& reference) {
    return {name, [](lt::Object& o) -> lt::Component* { return o.add_component<T>(); },
            [&reference]() -> lt::Component* { return reference.get(); }};
}

TEST(SceneSingletons, WhatAnEarlierWorldRegisteredIsAbsentAndTheNewWorldRegistersItsOwn) {
    const Singleton singletons[] = {
        singleton("ScoreManager", ScoreManager::intance),   singleton("GameManager", GameManager::intance),
        singleton("LoadScene", LoadScene::intance),         singleton("CameraSwitcher", CameraSwitcher::intance),
        singleton("SoundManager", SoundManager::instance),
    };
    for (const Singleton& s : singletons) {
        SCOPED_TRACE(s.name);
        {
            // The inner scope ends this world before the next is built. Registration is checked
            // without a step, because it happens as the component is added.
            lt::test::TestWorld first(lt::GameModule{&register_game_types});
            lt::Component* old = s.add(*first.world->create_object("First"));
            ASSERT_EQ(s.registered(), old);
        }
        lt::test::TestWorld next(lt::GameModule{&register_game_types});
        EXPECT_EQ(s.registered(), nullptr) << "the earlier world's instance is gone with it";
        lt::Object* mine = next.world->create_object("Mine");
        lt::Component* own = s.add(*mine);
        // A newcomer that took a stale reference for a living instance would remove itself during
        // this frame.
        next.step();
        EXPECT_EQ(s.registered(), own);
        EXPECT_EQ(next.world->find("Mine"), mine) << "the newcomer was taken for a second instance";
        lt::Component* second = s.add(*next.world->create_object("Second"));
        next.step();
        EXPECT_EQ(s.registered(), own);
        // Only the pointer value is compared: the component went with its object in the step above
        // and must not be dereferenced.
        EXPECT_NE(second, nullptr);
        EXPECT_EQ(next.world->find("Second"), nullptr) << "a second instance in the same world removes itself";
    }
}

}  // namespace
}  // namespace game
