// Colour walks.
#include "game/effects/color_lerp.h"

#include <algorithm>
#include <string>

#include "game/base/missing_reference.h"

namespace game {

namespace {

// Steps a mesh's colour along a list, one blend per frame. ColorLerpTrailer picks its mesh at the
// start through first_mesh; from then on the shared on_update brings the index into range and runs
// the heating step, the cooling step or both. approach moves the colour and the progress value
// together, and that progress decides when the index moves on.
lt::MeshRenderer* first_mesh(lt::Object& object) {
    if (auto* mesh = object.get_component<lt::MeshRenderer>()) return mesh;
    lt::Transform& t = object.transform();
    for (std::size_t i = 0; i < t.child_count(); ++i)
        if (lt::MeshRenderer* mesh = first_mesh(*t.child(i))) return mesh;
    return nullptr;
}

}  // namespace

void ColorWalk::approach(lt::MeshRenderer& mesh, float rate, float dt) {
    // Clamped so that a long frame lands on the target instead of overshooting it: rate 5 with a
    // frame of 0.5 s gives 2.5, which becomes 1.
    const float f = std::clamp(rate * dt, 0.0f, 1.0f);
    const lt::Color& target = _colors[static_cast<std::size_t>(_index)];
    lt::Color& c = mesh.color;
    c.r += (target.r - c.r) * f;
    c.g += (target.g - c.g) * f;
    c.b += (target.b - c.b) * f;
    c.a += (target.a - c.a) * f;
    // With f at 0.5 the progress runs 0.5, 0.75, 0.875, 0.9375, so the fourth frame passes the 0.9
    // mark that on_update waits for.
    _changer += (1.0f - _changer) * f;
}

void ColorWalk::on_update() {
    lt::MeshRenderer* mesh = mesh_.get();
    if (!mesh) {
        note_missing(*this, "_meshRenderer");
        return;
    }
    // Has to come before the clamp below: an empty list would make last -1, and std::clamp needs
    // its lower bound not above its upper one.
    if (_colors.empty()) {
        note_missing(*this, "_colors");
        return;
    }
    // An index the editor set past either end of the list walks from the nearest entry.
    const int last = static_cast<int>(_colors.size()) - 1;
    _index = std::clamp(_index, 0, last);
    const float dt = world().time().delta;
    if (isHeat) {
        approach(*mesh, _lerpTime, dt);
        if (_changer > 0.9f) {
            // At the last entry the index stays put and only the progress restarts, so the colour
            // keeps closing in on that entry.
            _index = std::min(_index + 1, last);
            _changer = 0.0f;
        }
    }
    // Not an else: with both flags set, cooling runs in the same frame on the index and progress
    // that heating has just left.
    if (isCool) {
        approach(*mesh, cooling_rate(), dt);
        if (_changer > 0.9f) {
            _index = std::max(_index - 1, 0);
            _changer = 0.0f;
        }
    }
}

void ColorLerpTrailer::on_start() {
    mesh_ = first_mesh(object());
    if (!mesh_) {
        const std::string where = object().path() + ": ColorLerpTrailer";
        log().warn_once(where, where + " finds no MeshRenderer on its object or its children; it stays still");
    }
}

void ColorWalk::bind(lt::Registry& registry) {
    registry.add_abstract<ColorWalk>("ColorWalk")
        .field("_colors", &ColorWalk::_colors)
        .field("_index", &ColorWalk::_index)
        .field("_lerpTime", &ColorWalk::_lerpTime)
        .field("_lerpTimeStatic", &ColorWalk::_lerpTimeStatic)
        .field("isHeat", &ColorWalk::isHeat)
        .field("isCool", &ColorWalk::isCool);
}

void ColorLerp::bind(lt::Registry& registry) {
    registry.add<ColorLerp>("ColorLerp")
        .base<ColorWalk>()
        .field("_meshRenderer", &ColorLerp::_meshRenderer, {.required = true});
}

void ColorLerpTrailer::bind(lt::Registry& registry) {
    registry.add<ColorLerpTrailer>("ColorLerpTrailer").base<ColorWalk>();
}

}  // namespace game
