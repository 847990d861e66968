// A scene helper of ours that dresses the walking avatar: it leaves footprints behind it, left and
// right in turn, one per stride, and puffs a little dust at each.
#pragma once

#include "engine/lt.h"
#include "engine/particles/particle_system.h"

namespace game {

class FootprintTrail : public lt::Component {
public:
    float spacing = 0.6f;       // ground distance between two prints
    float side_offset = 0.15f;  // how far each print sits off the walking line
    lt::TemplateRef left_print, right_print;
    lt::Ref<lt::ParticleSystem> dust;  // emits dust_count particles per print
    int dust_count = 3;

    void on_start() override;
    void on_update() override;

    static void bind(lt::Registry& registry);

private:
    lt::vec3 last_print_{0.0f};
    bool right_next_ = false;
};

}  // namespace game
