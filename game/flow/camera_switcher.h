// Chooses the live camera among four virtual cameras by setting their priorities.
#pragma once

#include "engine/lt.h"
#include "engine/look/camera.h"

namespace game {

class CameraSwitcher : public lt::Component {
public:
    static inline lt::Ref<CameraSwitcher> intance;
    lt::Ref<lt::VirtualCamera> vcam1, vcam2, vcam3, vcam4;

    void on_create() override;
    void SwitchCam(int pro);
    void SwitchPriority(bool maincam);

    static void bind(lt::Registry& registry);
};

}  // namespace game
