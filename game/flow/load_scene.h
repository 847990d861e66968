// The scene loader of each scene: background loads by build index, activation held back until
// the load reaches 90 %.
#pragma once

#include "engine/lt.h"

namespace game {

class LoadScene : public lt::Component {
public:
    static inline lt::Ref<LoadScene> intance;

    void on_create() override;

    void SaveScene();
    void LoadScn();
    void LoadMainScn();
    void LoadNextScene();
    lt::Sequence LoadNewScene(int sceneBuildIndex);

    static void bind(lt::Registry& registry);
};

}  // namespace game
