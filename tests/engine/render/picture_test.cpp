// Pictures: PNG files read back as written, and the golden rule (±2 per channel, at most 0.5 % of
// pixels different) on the changes it must accept and those it must catch.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/render/picture.h"

namespace lt::test {
namespace {

// Builds small synthetic pictures, sends them through the PNG writer and reader or changes chosen
// bytes, and checks what the comparison makes of the result. The tests share this gradient as
// their starting point: red grows with x and green with y, so swapped axes or a shifted row show
// up in the bytes. The division keeps both below 255, e.g. x = 99 of 100 gives 252, which leaves
// room to add 2 without wrapping.
Picture gradient(int w, int h) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = p.pixel(x, y);
            px[0] = static_cast<std::uint8_t>(x * 255 / w);
            px[1] = static_cast<std::uint8_t>(y * 255 / h);
            px[2] = 128;
            px[3] = 255;
        }
    return p;
}

TEST(Picture, PngRoundTripKeepsEveryByte) {
    const Picture p = gradient(37, 20);
    const std::string path = (std::filesystem::path(testing::TempDir()) / "lt_picture_test.png").string();
    std::string why;
    ASSERT_TRUE(write_png(p, path, &why)) << why;
    auto back = read_png(path, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->width, 37);
    EXPECT_EQ(back->height, 20);
    EXPECT_EQ(back->rgba, p.rgba);
    std::filesystem::remove(path);
    // The file is gone by now, so the read has to fail and name the path in its reason.
    EXPECT_FALSE(read_png(path, &why));
    EXPECT_NE(why.find(path), std::string::npos);
    EXPECT_FALSE(write_png(p, "/nonexistent-folder/x.png", &why));
}

struct RuleCase {
    const char* name;
    std::function<void(Picture&)> change;
    bool accepted;
};

TEST(Picture, GoldenRuleAcceptsNoiseAndCatchesRealChanges) {
    // 100 x 100: 0.5 % is 50 pixels.
    const RuleCase cases[] = {
        {"identical", [](Picture&) {}, true},
        {"every pixel off by 2", [](Picture& p) { for (auto& b : p.rgba) b = static_cast<std::uint8_t>(b >= 2 ? b - 2 : b + 2); }, false},
        {"50 pixels off by 2", [](Picture& p) { for (int i = 0; i < 50; ++i) p.pixel(i, 3)[1] += 2; }, true},
        {"51 pixels off by 1", [](Picture& p) { for (int i = 0; i < 51; ++i) p.pixel(i % 100, 5 + i / 100)[0] += 1; }, false},
        {"one pixel off by 3", [](Picture& p) { p.pixel(10, 10)[2] += 3; }, false},
        {"a missing 6x6 square", [](Picture& p) { for (int y = 0; y < 6; ++y) for (int x = 0; x < 6; ++x) p.pixel(40 + x, 40 + y)[0] = 0; }, false},
    };
    const Picture base = gradient(100, 100);
    for (const RuleCase& c : cases) {
        // Each case changes its own copy, so the base stays as built. The missing square covers 36
        // pixels, under the limit of 50, and fails on its depth alone: red at x = 40 drops from
        // 102 to 0, far past 2.
        Picture changed = base;
        c.change(changed);
        const PictureDiff d = compare_pictures(base, changed);
        EXPECT_EQ(GoldenRule{}.accepts(d), c.accepted)
            << c.name << ": " << d.differing_pixels << " differ by up to " << d.max_channel_delta;
    }
    EXPECT_FALSE(GoldenRule{}.accepts(compare_pictures(base, gradient(100, 99)))) << "sizes differ";
}

TEST(Picture, DifferencePictureMarksWhereTheyDiffer) {
    const Picture a = gradient(8, 8);
    Picture b = a;
    // Red goes from 95 to 104 here, within a byte's range, so this is the one pixel of the 64 that
    // differs.
    b.pixel(3, 4)[0] += 9;
    const Picture d = difference_picture(a, b);
    EXPECT_EQ(d.pixel(3, 4)[0], 255);
    EXPECT_EQ(d.pixel(3, 4)[1], 0);
    EXPECT_EQ(d.pixel(0, 0)[0], d.pixel(0, 0)[1]) << "agreeing pixels are grey";
}

}  // namespace
}  // namespace lt::test
