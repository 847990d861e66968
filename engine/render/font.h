// A font baked into a single-channel atlas with stb_truetype, and text laid out into glyph quads.
//
// The atlas holds ASCII and Latin-1 at one pixel size; text of any size is drawn from it scaled
// (mipmapped when smaller). Characters outside the atlas show as '?'.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace lt {

struct BakedGlyph {
    vec2 offset_min{0.0f}, offset_max{0.0f};  // quad corners from the pen, in baked pixels, y down
    vec2 uv_min{0.0f}, uv_max{0.0f};
    float advance = 0.0f;
};

class FontAtlas {
public:
    static constexpr float kDefaultPixelHeight = 64.0f;
    static constexpr int kDefaultAtlasSize = 1024;

    // Bakes from the bytes of a TrueType file. Nullopt, with the reason in *error, when the bytes
    // are not a font or the glyphs do not fit the atlas.
    static std::optional<FontAtlas> bake(std::string ttf, float pixel_height = kDefaultPixelHeight,
                                         int atlas_size = kDefaultAtlasSize, std::string* error = nullptr);

    // The glyph of a code point, or of '?' when it was not baked.
    const BakedGlyph& glyph(char32_t code_point) const;
    bool has_glyph(char32_t code_point) const;

    float pixel_height() const { return pixel_height_; }
    float ascent() const { return ascent_; }    // above the baseline, baked pixels
    float descent() const { return descent_; }  // below the baseline (positive), baked pixels
    float line_height() const { return ascent_ + descent_ + line_gap_; }
    // The em square of text at pixel height 1: the font size a style sheet would give the same
    // text (the pixel height spans ascent to descent, which for most fonts is more than an em).
    float em_per_pixel_height() const { return em_per_pixel_height_; }

    int atlas_size() const { return atlas_size_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }  // coverage, row 0 at the top

private:
    FontAtlas() = default;
    float pixel_height_ = 0.0f, ascent_ = 0.0f, descent_ = 0.0f, line_gap_ = 0.0f, em_per_pixel_height_ = 1.0f;
    int atlas_size_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::vector<BakedGlyph> glyphs_;       // by code point, 0 .. kLastCodePoint
    std::vector<bool> present_;
};

enum class TextAlign { left, center, right };

struct GlyphQuad {
    vec2 min{0.0f}, max{0.0f};  // pixels, y down, from the top-left of the text block
    vec2 uv_min{0.0f}, uv_max{0.0f};
};

struct TextBlock {
    std::vector<GlyphQuad> quads;
    vec2 size{0.0f};  // width of the widest line, height of all lines
    int lines = 0;
};

// Lays out UTF-8 text at `size` pixels (the font's pixel height), lines split at '\n' and, with
// max_width > 0, wrapped at spaces so that no line is wider (a single word wider than that stays
// whole). Each line is aligned within the widest one.
TextBlock layout_text(const FontAtlas& font, std::string_view utf8, float size, TextAlign align,
                      float max_width = 0.0f, float line_spacing = 1.0f);

// Decodes UTF-8; malformed bytes read as U+FFFD.
std::u32string decode_utf8(std::string_view utf8);

}  // namespace lt
