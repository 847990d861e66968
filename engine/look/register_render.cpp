// The look components' fields.
#include "engine/look/register_render.h"

#include "engine/look/light.h"
#include "engine/look/mesh_renderer.h"
#include "engine/look/path_ribbon.h"
#include "engine/world/registry.h"

namespace lt {

// Describes the look components to the registry: the mesh kinds first, then each component as a
// chain of field names bound to its members. The strings are the keys that scene data uses, so a
// member can be renamed freely, but changing its string breaks existing scenes.
void register_render(Registry& registry) {
    // These numbers repeat the order of MeshKind's enumerators, box being 0 and torus 6; a kind
    // inserted in the middle of the enum shifts the later ones, and this table must shift with it.
    registry.add_enum<MeshKind>("MeshKind", {{"box", 0},
                                             {"rounded_box", 1},
                                             {"cylinder", 2},
                                             {"cone", 3},
                                             {"sphere", 4},
                                             {"plane", 5},
                                             {"torus", 6}});
    registry.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh)
        .field("size", &MeshRenderer::size)
        .field("color", &MeshRenderer::color)
        .field("offset", &MeshRenderer::offset)
        .field("rounding", &MeshRenderer::rounding)
        .field("shadow", &MeshRenderer::shadow);
    registry.add<Light>("Light")
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("ground_ambient", &Light::ground_ambient)
        .field("shadow_strength", &Light::shadow_strength);
    registry.add<PathRibbon>("PathRibbon")
        .field("path", &PathRibbon::path)
        .field("width", &PathRibbon::width)
        .field("thickness", &PathRibbon::thickness)
        .field("lateral", &PathRibbon::lateral)
        .field("lift", &PathRibbon::lift)
        .field("color", &PathRibbon::color);
}

}  // namespace lt
