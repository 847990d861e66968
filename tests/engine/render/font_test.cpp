// The font atlas and text layout: glyphs baked from the shipped font, sizes, alignment, wrapping,
// and UTF-8 decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/assets.h"
#include "engine/render/font.h"
#include "engine/render/offscreen.h"

namespace lt::test {
namespace {

class FontTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        auto bytes = read_game_font(Assets(LT_SOURCE_DIR), nullptr);
        ASSERT_TRUE(bytes);
        auto baked = FontAtlas::bake(*bytes);
        ASSERT_TRUE(baked);
        font_ = new FontAtlas(std::move(*baked));
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    static inline FontAtlas* font_ = nullptr;
};

TEST_F(FontTest, BakesLatinGlyphsAndShowsOthersAsQuestionMarks) {
    ASSERT_NE(font_, nullptr);
    for (char32_t c : {U'A', U'g', U'0', U'$', U'é', U'ß', U'¥'}) EXPECT_TRUE(font_->has_glyph(c)) << int(c);
    EXPECT_FALSE(font_->has_glyph(U'€'));
    EXPECT_EQ(&font_->glyph(U'€'), &font_->glyph(U'?'));
    const BakedGlyph& a = font_->glyph(U'A');
    EXPECT_GT(a.advance, 0.0f);
    EXPECT_LT(a.offset_min.y, 0.0f) << "a capital rises above the baseline (y down)";
    // Some coverage was drawn inside the glyph's box of the atlas.
    const int size = font_->atlas_size();
    int covered = 0;
    for (int y = static_cast<int>(a.uv_min.y * size); y < static_cast<int>(a.uv_max.y * size); ++y)
        for (int x = static_cast<int>(a.uv_min.x * size); x < static_cast<int>(a.uv_max.x * size); ++x)
            covered += font_->pixels()[static_cast<std::size_t>(y * size + x)] > 128;
    EXPECT_GT(covered, 50);
}

TEST_F(FontTest, RefusesBytesThatAreNotAFont) {
    std::string why;
    EXPECT_FALSE(FontAtlas::bake("not a font at all", 32, 256, &why));
    EXPECT_NE(why.find("not a TrueType font"), std::string::npos);
    auto bytes = read_game_font(Assets(LT_SOURCE_DIR), nullptr);
    EXPECT_FALSE(FontAtlas::bake(*bytes, 64, 64, &why)) << "Latin-1 at 64 px cannot fit 64x64";
    EXPECT_NE(why.find("do not fit"), std::string::npos);
}

TEST_F(FontTest, LaysOutLinesAlignedAndScaledWithTheSize) {
    const TextBlock small = layout_text(*font_, "Money", 32, TextAlign::left);
    const TextBlock big = layout_text(*font_, "Money", 64, TextAlign::left);
    EXPECT_NEAR(big.size.x, 2 * small.size.x, 0.01f);
    EXPECT_NEAR(big.size.y, 2 * small.size.y, 0.01f);
    EXPECT_EQ(small.quads.size(), 5u);

    // Two lines: the short one sits left, centred or right within the long one.
    struct Case {
        TextAlign align;
        float expected_offset;  // fraction of the width difference
    };
    for (const Case& c : {Case{TextAlign::left, 0.0f}, Case{TextAlign::center, 0.5f}, Case{TextAlign::right, 1.0f}}) {
        const TextBlock b = layout_text(*font_, "iiiiiiii\nii", 40, c.align);
        ASSERT_EQ(b.lines, 2);
        const TextBlock one = layout_text(*font_, "iiiiiiii", 40, TextAlign::left);
        const TextBlock two = layout_text(*font_, "ii", 40, TextAlign::left);
        EXPECT_NEAR(b.size.x, one.size.x, 0.01f);
        const float diff = one.size.x - two.size.x;
        EXPECT_NEAR(b.quads[8].min.x - two.quads[0].min.x, c.expected_offset * diff, 0.01f);
        EXPECT_GT(b.quads[8].min.y, b.quads[0].max.y - 1.0f) << "the second line is below the first";
    }
}

TEST_F(FontTest, WrapsAtSpacesWithinTheWidth) {
    const std::string text = "tap to add a car";
    const TextBlock whole = layout_text(*font_, text, 40, TextAlign::left);
    const float width = whole.size.x * 0.7f;  // "tap to add" fits, "a car" goes below
    const TextBlock wrapped = layout_text(*font_, text, 40, TextAlign::left, width);
    EXPECT_EQ(wrapped.lines, 2);
    EXPECT_LE(wrapped.size.x, width + 0.01f);
    EXPECT_EQ(wrapped.quads.size(), whole.quads.size()) << "only spaces are dropped at the breaks, and they have no quad";
    // A word wider than the width stays whole on its own line.
    const TextBlock word = layout_text(*font_, "merge everything", 40, TextAlign::left, 10.0f);
    EXPECT_EQ(word.lines, 2);
    EXPECT_EQ(layout_text(*font_, "", 40, TextAlign::left).quads.size(), 0u);
}

// Every glyph's box in the atlas holds all of its ink: the texels just outside it are empty, so a
// quad drawn from the box cuts nothing off (a descender, an accent) and takes nothing of a
// neighbour.
TEST_F(FontTest, EveryGlyphsBoxHoldsAllItsInk) {
    const int size = font_->atlas_size();
    const auto& px = font_->pixels();
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= size || y >= size ? 0 : int(px[std::size_t(y) * std::size_t(size) + std::size_t(x)]); };
    for (char32_t c = 33; c <= 255; ++c) {
        if (!font_->has_glyph(c)) continue;
        const BakedGlyph& g = font_->glyph(c);
        const int x0 = static_cast<int>(std::lround(g.uv_min.x * size)), x1 = static_cast<int>(std::lround(g.uv_max.x * size));
        const int y0 = static_cast<int>(std::lround(g.uv_min.y * size)), y1 = static_cast<int>(std::lround(g.uv_max.y * size));
        int outside = 0;
        for (int x = x0 - 1; x <= x1; ++x) outside += at(x, y0 - 1) + at(x, y1);
        for (int y = y0; y < y1; ++y) outside += at(x0 - 1, y) + at(x1, y);
        EXPECT_EQ(outside, 0) << "ink outside the box of U+" << std::hex << static_cast<int>(c);
    }
    // Descenders reach below the baseline (y down: the box ends past 0).
    for (char32_t c : {U'g', U'y', U'p', U'j', U'q'}) EXPECT_GT(font_->glyph(c).offset_max.y, 0.0f) << char(c);
    // The font's em is a little less than its pixel height, which spans ascent to descent.
    EXPECT_GT(font_->em_per_pixel_height(), 0.7f);
    EXPECT_LT(font_->em_per_pixel_height(), 1.0f);
}

TEST(Utf8, DecodesEveryLengthAndReplacesMalformedBytes) {
    struct Case {
        std::string in;
        std::u32string out;
    };
    const Case cases[] = {
        {"ab", U"ab"},
        {"\xC3\xA9", U"é"},
        {"\xE2\x82\xAC", U"€"},
        {"\xF0\x9F\x9A\x97", U"\U0001F697"},
        {"\xC3", U"\uFFFD"},              // cut short
        {"\xE2\x28\xA1", U"\uFFFD(\uFFFD"},  // a continuation byte missing
        {"\xFF!", U"\uFFFD!"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_utf8(c.in), c.out) << testing::PrintToString(c.in);
}

}  // namespace
}  // namespace lt::test
