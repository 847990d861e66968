// The renderer's GLSL bodies. Each is prefixed with the context's version line (GLSL ES 3.00 on
// phones and WebGL2, 3.30 core on desktop GL), so they use only what both accept.
#pragma once

namespace lt::shaders {

// Lit, flat-coloured meshes, one instance per object: model matrix and colour per instance.
extern const char* const kLitVertex;
extern const char* const kLitFragment;
// Soft blob shadows: an ellipse on the ground per instance.
extern const char* const kBlobVertex;
extern const char* const kBlobFragment;
// Coloured quads (engine/render/quad_batch.h), one vertex shader for three kinds: plain
// rectangles, rounded ones (a distance to their edge), and glyphs (the font atlas' coverage).
extern const char* const kQuadVertex;
extern const char* const kPlainFragment;
extern const char* const kRoundedFragment;
extern const char* const kGlyphFragment;

}  // namespace lt::shaders
