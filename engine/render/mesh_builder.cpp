// Procedural meshes.
#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lt {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The unit vector along x, y or z for i = 0, 1 or 2.
vec3 axis(int i) {
    vec3 v(0.0f);
    v[i] = 1.0f;
    return v;
}

}  // namespace

std::uint32_t MeshData::add_vertex(vec3 position, vec3 normal) {
    vertices.push_back({position, normal});
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

// Triangles are given in any order and turned so that they face the way their vertex normals
// point: the generators then only say which vertices belong together.
void MeshData::add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const MeshVertex &va = vertices[a], &vb = vertices[b], &vc = vertices[c];
    // The cross product points to the side from which a, b, c run counter-clockwise. If that is
    // against the summed normals, swapping two corners turns the triangle over. A triangle without
    // area gives 0 and keeps its order.
    const vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
    if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0.0f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

// The corners must follow the outline of the quad, since it is split along the diagonal from a to
// c. It gets four vertices of its own, so its flat normal is not shared with neighbouring faces.
void MeshData::add_quad(vec3 a, vec3 b, vec3 c, vec3 d, vec3 normal) {
    const std::uint32_t i = add_vertex(a, normal), j = add_vertex(b, normal), k = add_vertex(c, normal),
                        l = add_vertex(d, normal);
    add_triangle(i, j, k);
    add_triangle(i, k, l);
}

MeshData build_box() {
    MeshData m;
    for (int a = 0; a < 3; ++a)
        for (float s : {1.0f, -1.0f}) {
            // c is the middle of the face, and u and v are half edges along the other two axes.
            // For a = 0 and s = 1 the face lies at x = 0.5 and spans y and z from -0.5 to 0.5.
            const vec3 n = axis(a) * s, u = axis((a + 1) % 3) * 0.5f, v = axis((a + 2) % 3) * 0.5f, c = n * 0.5f;
            m.add_quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    return m;
}

MeshData build_plane() {
    MeshData m;
    // Half edges along x and z, giving a unit square at y = 0 that faces up.
    const vec3 u(0.5f, 0, 0), v(0, 0, 0.5f);
    m.add_quad(-u - v, u - v, u + v, -u + v, vec3(0, 1, 0));
    return m;
}

MeshData build_cylinder(int segments) {
    // Fewer than three segments would enclose no volume.
    segments = std::max(segments, 3);
    MeshData m;
    // The <= repeats the first column at the end of the circle, so the side triangles need no
    // wrap-around of their indices.
    for (int i = 0; i <= segments; ++i) {
        const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const vec3 n(std::cos(t), 0.0f, std::sin(t));
        m.add_vertex(n * 0.5f + vec3(0, -0.5f, 0), n);
        m.add_vertex(n * 0.5f + vec3(0, 0.5f, 0), n);
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
        // Each column adds its bottom vertex and then its top one, so bottoms have even indices
        // and tops odd ones.
        const std::uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        m.add_triangle(b0, t0, t1);
        m.add_triangle(b0, t1, b1);
    }
    for (float y : {0.5f, -0.5f}) {
        const vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
        // The caps do not reuse the side's vertices: their normals point straight up or down,
        // which keeps the rim a hard edge. Each cap is a fan around this centre, with the rim
        // vertices right behind it.
        const std::uint32_t centre = m.add_vertex(vec3(0, y, 0), n);
        for (int i = 0; i <= segments; ++i) {
            const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            m.add_vertex(vec3(0.5f * std::cos(t), y, 0.5f * std::sin(t)), n);
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i)
            m.add_triangle(centre, centre + 1 + i, centre + 2 + i);
    }
    return m;
}

MeshData build_cone(int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    // The side falls from radius 0.5 at the base to 0 over a height of 1, so its normal rises by
    // 0.5 for each unit outward. The angle turns that direction around the axis.
    auto side_normal = [](float t) { return glm::normalize(vec3(std::cos(t), 0.5f, std::sin(t))); };
    for (int i = 0; i < segments; ++i) {
        const float t0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float t1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const std::uint32_t a = m.add_vertex(vec3(0.5f * std::cos(t0), -0.5f, 0.5f * std::sin(t0)), side_normal(t0));
        const std::uint32_t b = m.add_vertex(vec3(0.5f * std::cos(t1), -0.5f, 0.5f * std::sin(t1)), side_normal(t1));
        // The apex gets the normal of the middle of its face, so each face shades evenly at the tip.
        const std::uint32_t c = m.add_vertex(vec3(0, 0.5f, 0), side_normal(0.5f * (t0 + t1)));
        m.add_triangle(a, b, c);
    }
    const vec3 down(0, -1, 0);
    // The base has its own vertices with a downward normal and is a fan like the cylinder's caps.
    const std::uint32_t centre = m.add_vertex(vec3(0, -0.5f, 0), down);
    for (int i = 0; i <= segments; ++i) {
        const float t = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        m.add_vertex(vec3(0.5f * std::cos(t), -0.5f, 0.5f * std::sin(t)), down);
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i)
        m.add_triangle(centre, centre + 1 + i, centre + 2 + i);
    return m;
}

MeshData build_sphere(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        // Latitude runs from -90 degrees at row 0 to +90 at the last row; with rings = 4 the rows
        // lie at -90, -45, 0, 45 and 90.
        const float lat = kPi * (static_cast<float>(r) / static_cast<float>(rings) - 0.5f);
        for (int s = 0; s <= segments; ++s) {
            const float lon = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const vec3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            // The radius is 0.5, so the unit normal, halved, is the position.
            m.add_vertex(n * 0.5f, n);
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            // In row 0 a and b are both the south pole, so a, b, d would have no area; at the top
            // the same holds for c and d. That leaves 2 * segments * (rings - 1) triangles.
            if (r != 0) m.add_triangle(a, b, d);  // the poles' rows collapse to a point
            if (r + 1 != static_cast<std::uint32_t>(rings)) m.add_triangle(a, d, c);
        }
    return m;
}

// Lays a grid over each of the six faces of the full box, then pulls every grid point onto the
// rounded surface. The flat parts stay where they are, while edges and corners curve.
MeshData build_rounded_box(vec3 size, float radius, int corner_segments) {
    // The lower bound keeps a zero or negative size from turning the inner box inside out.
    const vec3 half = glm::max(size * 0.5f, vec3(1e-4f));
    // The radius is limited to the smallest half extent, so `inner` never goes below zero. A cube
    // at that limit becomes a sphere.
    const float r = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    const vec3 inner = half - vec3(r);
    const int k = std::max(corner_segments, 1);
    // Face coordinates along one axis, spaced so that after rounding the corner arcs are even.
    auto coords = [&](int a) {
        std::vector<float> c;
        auto push = [&c](float x) {
            // Drops coordinates that coincide. With radius 0 only the two ends remain, and each
            // face is a single quad.
            if (c.empty() || x - c.back() > 1e-6f) c.push_back(x);
        };
        // An offset of r * tan(angle) beyond the inner box, seen from r below the face, lies at
        // that angle. With k = 2 the offsets are r, 0.414 r and 0, for 45, 22.5 and 0 degrees. The
        // first value is the face's edge.
        for (int i = k; i >= 0; --i) push(-(inner[a] + r * std::tan(0.25f * kPi * static_cast<float>(i) / static_cast<float>(k))));
        for (int i = 0; i <= k; ++i) push(inner[a] + r * std::tan(0.25f * kPi * static_cast<float>(i) / static_cast<float>(k)));
        return c;
    };
    MeshData m;
    for (int a = 0; a < 3; ++a) {
        const int ua = (a + 1) % 3, va = (a + 2) % 3;
        const std::vector<float> cu = coords(ua), cv = coords(va);
        for (float s : {1.0f, -1.0f}) {
            const auto base = static_cast<std::uint32_t>(m.vertices.size());
            for (float v : cv)
                for (float u : cu) {
                    vec3 p(0.0f);
                    p[a] = s * half[a];
                    p[ua] = u;
                    p[va] = v;
                    // q is the closest point of the inner box; the rounded surface is everything
                    // at distance r from it, so the direction from q to p is also the normal.
                    const vec3 q = glm::clamp(p, -inner, inner);
                    const vec3 d = p - q;
                    const float len = glm::length(d);
                    // With radius 0 the point lies on the inner box itself and has no direction,
                    // so the face's own axis is used and the point stays.
                    const vec3 n = len > 1e-6f ? d / len : axis(a) * s;
                    m.add_vertex(len > 1e-6f ? q + n * r : p, n);
                }
            const auto w = static_cast<std::uint32_t>(cu.size());
            for (std::uint32_t j = 0; j + 1 < cv.size(); ++j)
                for (std::uint32_t i = 0; i + 1 < w; ++i) {
                    // Corners of one grid cell, with w vertices per row. `base` is where this
                    // face's vertices start in the shared list.
                    const std::uint32_t p0 = base + j * w + i, p1 = p0 + 1, p2 = p0 + w, p3 = p2 + 1;
                    m.add_triangle(p0, p1, p3);
                    m.add_triangle(p0, p3, p2);
                }
        }
    }
    return m;
}

// The size is that of the whole ring: x and z give its outer extent and y the thickness of the
// tube. Unequal x and z make the ring an ellipse.
MeshData build_torus(vec3 size, int segments, int tube_segments) {
    segments = std::max(segments, 3);
    tube_segments = std::max(tube_segments, 3);
    const float ax = std::max(size.x * 0.5f, 1e-4f), az = std::max(size.z * 0.5f, 1e-4f);
    // The tube is at most as thick as the smaller half extent, so rx and rz cannot be negative.
    // Size (1, 0.2, 1) gives a tube radius of 0.1 around a circle of 0.4, which reaches 0.5
    // outside.
    const float tube = std::clamp(size.y * 0.5f, 1e-4f, std::min(ax, az));
    const float rx = ax - tube, rz = az - tube;
    MeshData m;
    for (int i = 0; i <= segments; ++i) {
        const float phi = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const vec3 centre(rx * std::cos(phi), 0.0f, rz * std::sin(phi));
        // Outward across the ring: the normal of the ellipse the tube follows.
        vec3 out(std::cos(phi) / std::max(rx, 1e-4f), 0.0f, std::sin(phi) / std::max(rz, 1e-4f));
        out = glm::normalize(out);
        for (int j = 0; j <= tube_segments; ++j) {
            const float psi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(tube_segments);
            const vec3 n = out * std::cos(psi) + vec3(0, 1, 0) * std::sin(psi);
            m.add_vertex(centre + n * tube, n);
        }
    }
    // Both loops above repeat their first position at the end, so a row has one vertex more than
    // tube_segments and no index has to wrap.
    const auto row = static_cast<std::uint32_t>(tube_segments + 1);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(tube_segments); ++j) {
            const std::uint32_t a = i * row + j, b = a + 1, c = a + row, d = c + 1;
            m.add_triangle(a, b, d);
            m.add_triangle(a, d, c);
        }
    return m;
}

// Sweeps a flat strip along the samples, with the width lying level. Tangents are expected at unit
// length, because the end caps use them directly as normals.
MeshData build_ribbon(const std::vector<PathSample>& samples, float width, float thickness, float lateral,
                      bool closed) {
    MeshData m;
    const std::size_t n = samples.size();
    // One sample has no span to cover, so the mesh comes back empty; callers must expect that.
    if (n < 2 || width <= 0.0f) return m;
    const vec3 up(0, 1, 0);
    std::vector<vec3> left(n), right(n), side(n);
    vec3 last_side(1, 0, 0);
    for (std::size_t i = 0; i < n; ++i) {
        // Points sideways and level: a tangent of (0, 0, 1) gives (1, 0, 0). A positive `lateral`
        // therefore shifts the ribbon towards `right`.
        vec3 s = glm::cross(up, samples[i].tangent);
        const float len = glm::length(s);
        // A vertical tangent has no sideways direction of its own: keep the previous one.
        s = len > 1e-5f ? s / len : last_side;
        last_side = s;
        side[i] = s;
        const vec3 centre = samples[i].position + s * lateral;
        left[i] = centre - s * (0.5f * width);
        right[i] = centre + s * (0.5f * width);
    }
    // A closed path has one more span, from the last sample back to the first: four samples give
    // four spans instead of three.
    const std::size_t spans = closed ? n : n - 1;
    // Adds a band between two rails, one vertex pair per sample. Each call adds new vertices, so
    // the top and the walls keep separate normals and meet in a hard edge.
    auto strip = [&](auto&& a_of, auto&& b_of, auto&& normal_of) {
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        for (std::size_t i = 0; i < n; ++i) {
            m.add_vertex(a_of(i), normal_of(i));
            m.add_vertex(b_of(i), normal_of(i));
        }
        for (std::size_t i = 0; i < spans; ++i) {
            // The remainder matters only for the extra span of a closed path, where j returns to
            // 0.
            const std::size_t j = (i + 1) % n;
            const auto a0 = base + static_cast<std::uint32_t>(2 * i), b0 = a0 + 1;
            const auto a1 = base + static_cast<std::uint32_t>(2 * j), b1 = a1 + 1;
            m.add_triangle(a0, a1, b1);
            m.add_triangle(a0, b1, b0);
        }
    };
    const vec3 drop(0, -thickness, 0);
    strip([&](std::size_t i) { return left[i]; }, [&](std::size_t i) { return right[i]; },
          [&](std::size_t) { return up; });
    // The walls hang down from the edges of the top by `thickness`. At zero the ribbon is just its
    // top face.
    if (thickness > 0.0f) {
        strip([&](std::size_t i) { return right[i]; }, [&](std::size_t i) { return right[i] + drop; },
              [&](std::size_t i) { return side[i]; });
        strip([&](std::size_t i) { return left[i]; }, [&](std::size_t i) { return left[i] + drop; },
              [&](std::size_t i) { return -side[i]; });
        // Only an open path has ends to cover. The start faces against its tangent and the end
        // along it, both outward.
        if (!closed) {
            const vec3 back = -samples.front().tangent, front = samples.back().tangent;
            m.add_quad(left[0], right[0], right[0] + drop, left[0] + drop, back);
            m.add_quad(left[n - 1], right[n - 1], right[n - 1] + drop, left[n - 1] + drop, front);
        }
    }
    return m;
}

}  // namespace lt
