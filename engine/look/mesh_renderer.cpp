// MeshRenderer.
#include "engine/look/mesh_renderer.h"

#include <glm/gtc/matrix_transform.hpp>

namespace lt {

// Builds the mesh's world matrix, multiplying size in last so that it never scales the offset.
mat4 MeshRenderer::mesh_to_world() const {
    mat4 m = glm::translate(transform().local_to_world(), offset);
    if (mesh == MeshKind::rounded_box || mesh == MeshKind::torus) return m;
    return glm::scale(m, size);
}

}  // namespace lt
