// Procedural low-poly meshes, built on the CPU: boxes, rounded boxes, cylinders, cones, spheres,
// planes, tori and ribbons along a path.
//
// Winding: every triangle (a, b, c) has cross(b - a, c - a) along its outward normal. The game's
// world is left-handed (+X right, +Y up, +Z forward), so those triangles turn clockwise on screen
// when seen from outside; the renderer culls with that in mind.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace lt {

struct MeshVertex {
    vec3 position{0.0f};
    vec3 normal{0.0f, 1.0f, 0.0f};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle

    std::size_t triangle_count() const { return indices.size() / 3; }
    // Appends a quad a-b-c-d (in order around it) with one flat normal, as two triangles.
    void add_quad(vec3 a, vec3 b, vec3 c, vec3 d, vec3 normal);
    void add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    std::uint32_t add_vertex(vec3 position, vec3 normal);
};

// Unit shapes fit the box [-0.5, 0.5]^3 and are scaled by the renderer to their size.
MeshData build_box();
MeshData build_plane();  // the XZ square at y = 0, facing +Y
MeshData build_cylinder(int segments = 16);
MeshData build_cone(int segments = 16);  // apex up
MeshData build_sphere(int segments = 18, int rings = 10);

// Shapes whose proportions a plain scale would distort are built at their real size.
// A box of `size` whose edges are rounded with `radius` (clamped to half the smallest side).
MeshData build_rounded_box(vec3 size, float radius, int corner_segments = 2);
// A ring lying on XZ, as wide as size.x by size.z, its tube size.y thick.
MeshData build_torus(vec3 size, int segments = 24, int tube_segments = 10);

// One sample of a path: where it is and which way it goes (unit tangent).
struct PathSample {
    vec3 position{0.0f};
    vec3 tangent{0.0f, 0.0f, 1.0f};
};
// A flat strip along the samples, `width` wide, facing up (+Y), its centre `lateral` to the right of
// the path; with `thickness` > 0 it is a slab with sides and ends, its top at the path.
MeshData build_ribbon(const std::vector<PathSample>& samples, float width, float thickness, float lateral = 0.0f,
                      bool closed = false);

}  // namespace lt
