// A footprint that flattens away over its lifetime and then removes itself.
#pragma once

#include "engine/lt.h"

namespace game {

class FootPrint : public lt::Component {
public:
    float Lifetime = 2.0f;  // seconds

    void on_start() override;
    void on_update() override;

    static void bind(lt::Registry& registry);

private:
    float mark = 0.0f;  // game time of birth
    lt::vec3 OrigSize{1.0f};
};

}  // namespace game
