// The boot scene manager.
#include "game/flow/main_scene_manager.h"

#include "engine/platform/publishing/publishing_sdk.h"

namespace game {

// The listener is added before initialize, so a ready signal raised during that call is not
// missed. It holds a Ref and checks it, since the SDK may answer after this scene's manager is
// gone.
void MainSceneManager::on_create() {
    lt::PublishingSdk& sdk = lt::publishing_sdk(world());
    lt::Ref<MainSceneManager> self(this);
    sdk.add_ready_listener([self] {
        if (MainSceneManager* m = self.get()) m->OnVantorReady();
    });
    sdk.initialize();
}

void MainSceneManager::on_update() { start_sequence(showGeneric(), "showGeneric"); }

// Each object is checked on its own, so a missing logo does not keep the canvas from appearing.
lt::Sequence MainSceneManager::showGeneric() {
    co_await lt::wait(5.0f);
    if (lt::Object* logo = quorlin.get()) logo->set_active(false);
    if (lt::Object* canvas = Canvas.get()) canvas->set_active(true);
}

void MainSceneManager::bind(lt::Registry& registry) {
    registry.add<MainSceneManager>("MainSceneManager")
        .field("quorlin", &MainSceneManager::quorlin)
        .field("Canvas", &MainSceneManager::Canvas)
        .method("OnVantorReady", &MainSceneManager::OnVantorReady);
}

}  // namespace game
