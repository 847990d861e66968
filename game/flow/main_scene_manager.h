// The boot scene: starts the publishing SDK and shows the studio logo for five seconds before the
// main canvas.
#pragma once

#include "engine/lt.h"

namespace game {

class MainSceneManager : public lt::Component {
public:
    lt::ObjectRef quorlin;
    lt::ObjectRef Canvas;

    void on_create() override;
    void on_update() override;
    void OnVantorReady() {}

    static void bind(lt::Registry& registry);

private:
    lt::Sequence showGeneric();
};

}  // namespace game
