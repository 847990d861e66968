// Font baking and text layout.
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

namespace lt {

namespace {

// The last code point of Latin-1. The glyph tables have one entry more than this, so a code point
// is its own index.
constexpr char32_t kLastCodePoint = 255;
constexpr int kPadding = 4;  // keeps mipmap levels of neighbouring glyphs apart

}  // namespace

// Checks the font, reads its vertical metrics, packs the glyphs into the bitmap, then copies their
// placement into tables indexed by code point. The font bytes are needed only during the call.
std::optional<FontAtlas> FontAtlas::bake(std::string ttf, float pixel_height, int atlas_size, std::string* error) {
    auto fail = [error](std::string why) -> std::optional<FontAtlas> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    const auto* data = reinterpret_cast<const unsigned char*>(ttf.data());
    stbtt_fontinfo info;
    // The table directory at the start of a TrueType file begins with 12 bytes; a shorter input is
    // refused before stb_truetype reads from it.
    const int offset = ttf.size() >= 12 ? stbtt_GetFontOffsetForIndex(data, 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&info, data, offset)) return fail("not a TrueType font");

    FontAtlas atlas;
    atlas.pixel_height_ = pixel_height;
    atlas.atlas_size_ = atlas_size;
    atlas.pixels_.assign(static_cast<std::size_t>(atlas_size) * static_cast<std::size_t>(atlas_size), 0);
    // Turns font units into pixels so that ascent to descent spans pixel_height. With ascent 1600,
    // descent -400 and 64 px the scale is 0.032, giving 51.2 px above the baseline and 12.8 below.
    const float scale = stbtt_ScaleForPixelHeight(&info, pixel_height);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    atlas.ascent_ = static_cast<float>(ascent) * scale;
    // stb_truetype reports the descent as negative below the baseline; the sign is turned so that
    // line_height() can add it.
    atlas.descent_ = -static_cast<float>(descent) * scale;
    atlas.line_gap_ = static_cast<float>(gap) * scale;
    // Pixel height cancels out, leaving units per em over ascent minus descent: 1600 units per em
    // over a span of 2000 gives 0.8.
    if (const float em_scale = stbtt_ScaleForMappingEmToPixels(&info, pixel_height); em_scale > 0.0f)
        atlas.em_per_pixel_height_ = scale / em_scale;

    struct Range {
        int first, count;
    };
    // Printable ASCII, 32 to 126, and the upper part of Latin-1, 160 to 255. The control codes
    // between them are not baked and fall back to '?'.
    const Range ranges[] = {{32, 95}, {160, 96}};
    std::vector<stbtt_packedchar> packed(256);
    stbtt_pack_context pack;
    if (atlas_size <= 0 || !stbtt_PackBegin(&pack, atlas.pixels_.data(), atlas_size, atlas_size, 0, kPadding, nullptr))
        return fail("cannot start packing the font atlas");
    bool fitted = true;
    // The && skips the second range once the first has failed. Each range writes its results at
    // its own code points, which is why `packed` has 256 entries.
    for (const Range& r : ranges)
        fitted = fitted && stbtt_PackFontRange(&pack, data, 0, pixel_height, r.first, r.count,
                                               packed.data() + r.first) != 0;
    // Called whether or not the glyphs fitted, because it releases the packer's working memory.
    stbtt_PackEnd(&pack);
    if (!fitted)
        return fail("the glyphs at " + std::to_string(static_cast<int>(pixel_height)) + " px do not fit a " +
                    std::to_string(atlas_size) + " px atlas");

    atlas.glyphs_.resize(kLastCodePoint + 1);
    atlas.present_.assign(kLastCodePoint + 1, false);
    const float inv = 1.0f / static_cast<float>(atlas_size);
    for (const Range& r : ranges)
        for (int c = r.first; c < r.first + r.count; ++c) {
            const stbtt_packedchar& p = packed[static_cast<std::size_t>(c)];
            BakedGlyph& g = atlas.glyphs_[static_cast<std::size_t>(c)];
            g.offset_min = {p.xoff, p.yoff};
            g.offset_max = {p.xoff2, p.yoff2};
            // The packer gives bitmap pixels; dividing by the atlas size makes texture
            // coordinates, so x0 = 256 in a 1024 px atlas becomes 0.25.
            g.uv_min = {static_cast<float>(p.x0) * inv, static_cast<float>(p.y0) * inv};
            g.uv_max = {static_cast<float>(p.x1) * inv, static_cast<float>(p.y1) * inv};
            g.advance = p.xadvance;
            atlas.present_[static_cast<std::size_t>(c)] = true;
        }
    return atlas;
}

// The range test must come first, as it keeps larger code points from indexing past the end of
// present_.
bool FontAtlas::has_glyph(char32_t c) const { return c <= kLastCodePoint && present_[c]; }

// '?' is code point 63, inside the first baked range, so the fallback always has a glyph.
const BakedGlyph& FontAtlas::glyph(char32_t c) const { return glyphs_[has_glyph(c) ? c : U'?']; }

std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the number of bytes that follow: 110 one, 1110 two,
        // 11110 three. A stray continuation byte matches none and gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // A sequence cut off by the end of the text is treated like a bad lead byte, so the loop
        // below never reads past the end.
        if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= s.size())) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07. For the bytes C3
        // A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips just the lead byte, so a valid character right behind a broken sequence is
            // still decoded.
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

TextBlock layout_text(const FontAtlas& font, std::string_view utf8, float size, TextAlign align, float max_width,
                      float line_spacing) {
    TextBlock block;
    const std::u32string text = decode_utf8(utf8);
    // Scales baked pixels to the requested size: text of 16 px from a 64 px atlas uses 0.25.
    const float k = size / font.pixel_height();
    auto advance_of = [&](char32_t c) { return font.glyph(c).advance * k; };

    // Break into lines: hard breaks at '\n', soft ones at the last space that keeps within max_width.
    struct Line {
        std::size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    std::size_t start = 0;
    // The <= gives empty text one empty line, and text ending in '\n' an empty last line.
    while (start <= text.size()) {
        std::size_t end = start;
        float width = 0.0f;
        std::size_t last_space = std::u32string::npos;
        float width_at_space = 0.0f;
        while (end < text.size() && text[end] != U'\n') {
            const float w = advance_of(text[end]);
            // A line breaks only at a space it has already passed, so a long first word runs over
            // and the loop always advances. With advances of 10 and max_width 50, "aaa bbb" stops
            // at the second b, which would reach 60, and wraps to "aaa" with width 30.
            if (max_width > 0.0f && width + w > max_width && text[end] != U' ' && last_space != std::u32string::npos)
                break;
            // The width is noted before the space is added, so the space a line wraps at does not
            // push centred or right-aligned text aside.
            if (text[end] == U' ') {
                last_space = end;
                width_at_space = width;
            }
            width += w;
            ++end;
        }
        if (end < text.size() && text[end] != U'\n') {
            // Wrapped: the line ends before its last space, the next one starts after it.
            lines.push_back({start, last_space, width_at_space});
            start = last_space + 1;
            continue;
        }
        lines.push_back({start, end, width});
        if (end >= text.size()) break;
        start = end + 1;
    }

    const float line_height = font.line_height() * k * line_spacing;
    for (const Line& l : lines) block.size.x = std::max(block.size.x, l.width);
    block.lines = static_cast<int>(lines.size());
    // line_spacing stretches only the steps between lines, so a single line keeps its plain
    // height. `lines` has at least one entry here, so the subtraction cannot wrap around.
    block.size.y = font.line_height() * k + line_height * static_cast<float>(lines.size() - 1);
    float baseline = font.ascent() * k;
    for (const Line& l : lines) {
        float pen = align == TextAlign::left     ? 0.0f
                    : align == TextAlign::center ? 0.5f * (block.size.x - l.width)
                                                 : block.size.x - l.width;
        for (std::size_t i = l.begin; i < l.end; ++i) {
            const BakedGlyph& g = font.glyph(text[i]);
            // Glyphs without an area, such as the space, get no quad but still move the pen.
            if (g.offset_max.x > g.offset_min.x && g.offset_max.y > g.offset_min.y) {
                GlyphQuad q;
                q.min = {pen + g.offset_min.x * k, baseline + g.offset_min.y * k};
                q.max = {pen + g.offset_max.x * k, baseline + g.offset_max.y * k};
                q.uv_min = g.uv_min;
                q.uv_max = g.uv_max;
                block.quads.push_back(q);
            }
            pen += g.advance * k;
        }
        baseline += line_height;
    }
    return block;
}

}  // namespace lt
