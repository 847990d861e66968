// Footprints and dust behind the walking avatar.
#include "game/avatar/footprint_trail.h"

#include "engine/path/bezier_path.h"
#include "game/base/missing_reference.h"

namespace game {

// Measures the ground distance from the last print and, once it reaches the spacing, spawns a
// print to one side, emits dust and measures again from the current position. Start seeds that
// position, so the first stride is not measured from the world origin.
void FootprintTrail::on_start() { last_print_ = transform().position(); }

void FootprintTrail::on_update() {
    // The negated test also stops a NaN spacing. Past it, a stride that reaches the spacing is
    // longer than zero and can be divided by its length.
    if (!(spacing > 0.0f)) return;
    const lt::vec3 here = transform().position();
    lt::vec3 stride = here - last_print_;
    stride.y = 0.0f;
    const float length = glm::length(stride);
    if (length < spacing) return;

    const lt::vec3 heading = stride / length;
    // A heading of (0, 0, 1) gives (1, 0, 0) here, so a positive side lies to the right.
    const lt::vec3 right = glm::cross(lt::vec3(0.0f, 1.0f, 0.0f), heading);
    const float side = right_next_ ? side_offset : -side_offset;
    const lt::TemplateRef& print = right_next_ ? right_print : left_print;
    if (const lt::Object* original = print.get())
        world().spawn(original, here + right * side, lt::look_rotation(heading));
    else
        note_missing(*this, right_next_ ? "right_print" : "left_print");
    if (lt::ParticleSystem* puff = dust.get()) puff->emit(dust_count);
    // Moves on even when the template is missing; otherwise the dust would be emitted again on
    // every following frame.
    last_print_ = here;
    right_next_ = !right_next_;
}

void FootprintTrail::bind(lt::Registry& registry) {
    registry.add<FootprintTrail>("FootprintTrail")
        .field("spacing", &FootprintTrail::spacing)
        .field("side_offset", &FootprintTrail::side_offset)
        .field("left_print", &FootprintTrail::left_print)
        .field("right_print", &FootprintTrail::right_print)
        .field("dust", &FootprintTrail::dust)
        .field("dust_count", &FootprintTrail::dust_count);
}

}  // namespace game
