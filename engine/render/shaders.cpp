// Shader sources.
#include "engine/render/shaders.h"

namespace lt::shaders {

// Lit per vertex: the shapes are low-poly and the light soft (no highlights), so per-vertex light
// looks the same as per-pixel, and it leaves the software renderer's pixels almost nothing to do.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_model0;
layout(location = 3) in vec4 i_model1;
layout(location = 4) in vec4 i_model2;
layout(location = 5) in vec4 i_model3;
layout(location = 6) in vec4 i_color;
uniform mat4 u_view_proj;
uniform vec3 u_to_light;
uniform vec3 u_light;
uniform vec3 u_sky;
uniform vec3 u_ground;
out vec3 v_color;
void main() {
    mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
    vec3 c0 = model[0].xyz;
    vec3 c1 = model[1].xyz;
    vec3 c2 = model[2].xyz;
    // The cofactor matrix carries normals through any scale for three cross products; its sign
    // follows the determinant so mirrored objects keep outward normals.
    float det = dot(c0, cross(c1, c2));
    mat3 cofactor = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
    vec3 n = normalize(cofactor * a_normal * (det < 0.0 ? -1.0 : 1.0));
    // Wrapped diffuse: the shade side does not fall to flat ambient at once, which keeps the
    // low-poly shapes soft; the ambient blends from the ground's colour below to the sky's above.
    float diffuse = clamp((dot(n, u_to_light) + 0.35) / 1.35, 0.0, 1.0);
    vec3 ambient = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    v_color = i_color.rgb * (ambient + u_light * diffuse);
    gl_Position = u_view_proj * (model * vec4(a_position, 1.0));
}
)";

// The light arrives already worked out at the vertices and is only interpolated here. Alpha is
// fixed at 1, so an instance colour's alpha has no effect on a mesh.
const char* const kLitFragment = R"(
in vec3 v_color;
out vec4 o_color;
void main() {
    o_color = vec4(v_color, 1.0);
}
)";

// The two half axes stretch the quad on XZ while every corner keeps the centre's height, so the
// blob lies level. Axes (2, 0) and (0, 1) send corner (1, 1) to an offset of (2, 1). Passing the
// unstretched corner on lets the fragment shader treat any ellipse as a unit circle.
const char* const kBlobVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 2) in vec4 i_centre;  // xyz: centre on the ground, w: darkness
layout(location = 3) in vec4 i_axes;    // xy: the ellipse's first half axis on XZ, zw: the second
uniform mat4 u_view_proj;
out vec2 v_uv;
out float v_alpha;
void main() {
    vec2 xz = a_corner.x * i_axes.xy + a_corner.y * i_axes.zw;
    v_uv = a_corner;
    v_alpha = i_centre.w;
    gl_Position = u_view_proj * vec4(i_centre.x + xz.x, i_centre.y, i_centre.z + xz.y, 1.0);
}
)";

// Full darkness holds out to 0.2 of the radius and fades to nothing at 1, so the quad's corners,
// which lie further out, stay invisible. Halfway, at 0.6, a darkness of 0.4 gives an alpha of 0.2.
const char* const kBlobFragment = R"(
in vec2 v_uv;
in float v_alpha;
uniform vec3 u_shadow_color;
out vec4 o_color;
void main() {
    float d = length(v_uv);
    float a = v_alpha * (1.0 - smoothstep(0.2, 1.0, d));
    o_color = vec4(u_shadow_color, a);
}
)";

// Positions come already placed in pixels or in the world, and u_matrix must match that space. The
// radius is flat, taken from one vertex of each triangle, so all the vertices of a shape must
// carry the same one.
const char* const kQuadVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;   // xy: this corner from the rectangle's centre, zw: half size
layout(location = 4) in float a_radius; // the corner radius
uniform mat4 u_matrix;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
flat out float v_radius;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    v_radius = a_radius;
    gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

// For images with a corner radius of zero: the geometry itself is the edge, so the shape values
// are not needed.
const char* const kPlainFragment = R"(
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = v_color;
}
)";

// With half size (50, 20) and radius 10, the point (50, 0) gives q = (10, -10) and d = 0, which is
// half coverage; the centre gives -20, fully inside. fwidth measures d's change per pixel, so the
// edge stays equally sharp in canvas or world units, and the floor avoids dividing by zero.
const char* const kRoundedFragment = R"(
in vec4 v_color;
in vec4 v_shape;
flat in float v_radius;
out vec4 o_color;
void main() {
    // Signed distance to the rounded rectangle's edge, antialiased over one pixel.
    vec2 q = abs(v_shape.xy) - v_shape.zw + vec2(v_radius);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_radius;
    float w = max(fwidth(d), 1e-4);
    o_color = vec4(v_color.rgb, v_color.a * clamp(0.5 - d / w, 0.0, 1.0));
}
)";

// The atlas's red channel is the letter's coverage and scales only alpha: coverage 0.5 at alpha
// 0.8 gives 0.4, with the colour left unmultiplied.
const char* const kGlyphFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_atlas;
out vec4 o_color;
void main() {
    o_color = vec4(v_color.rgb, v_color.a * texture(u_atlas, v_uv).r);
}
)";

}  // namespace lt::shaders
