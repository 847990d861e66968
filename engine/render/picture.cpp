// PNG files and picture comparison.
#include "engine/render/picture.h"

#include <algorithm>
#include <cstdlib>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace lt {

// Moves pictures to and from PNG files and measures how two of them differ. Files and memory share
// one layout, four bytes per pixel in tightly packed rows, so reading and writing need no
// conversion. Both comparisons judge a pixel by its worst channel, alpha included: one sums the
// result up in numbers, the other paints it.
bool write_png(const Picture& image, const std::string& path, std::string* error) {
    if (image.width <= 0 || image.height <= 0) {
        if (error) *error = "empty image";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

std::optional<Picture> read_png(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb expand whatever the file holds to RGBA, which the copy below relies on
    // for its length; `n` receives the file's own channel count.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = "cannot read '" + path + "' as a PNG: " + stbi_failure_reason();
        return std::nullopt;
    }
    Picture image(w, h);
    std::copy(data, data + image.rgba.size(), image.rgba.begin());
    stbi_image_free(data);
    return image;
}

PictureDiff compare_pictures(const Picture& expected, const Picture& actual) {
    PictureDiff d;
    d.same_size = expected.width == actual.width && expected.height == actual.height;
    // The counts stay 0 here, so differing_fraction() is 0 as well: callers have to look at
    // same_size first.
    if (!d.same_size) return d;
    d.pixels = static_cast<std::size_t>(expected.width) * static_cast<std::size_t>(expected.height);
    for (std::size_t p = 0; p < d.pixels; ++p) {
        // The largest channel difference, not the sum: (10, 20, 30, 255) against (12, 20, 29, 255)
        // gives 2, and the pixel counts once.
        int worst = 0;
        for (std::size_t c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(expected.rgba[p * 4 + c]) - int(actual.rgba[p * 4 + c])));
        if (worst > 0) ++d.differing_pixels;
        d.max_channel_delta = std::max(d.max_channel_delta, worst);
    }
    return d;
}

Picture difference_picture(const Picture& expected, const Picture& actual) {
    Picture out(expected.width, expected.height);
    // With unequal sizes there are no pixel pairs to compare, so the result is all zero,
    // transparent, at the expected picture's size.
    if (expected.width != actual.width || expected.height != actual.height) return out;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const std::uint8_t* e = expected.pixel(x, y);
            const std::uint8_t* a = actual.pixel(x, y);
            int worst = 0;
            for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(e[c]) - int(a[c])));
            std::uint8_t* o = out.pixel(x, y);
            // Dividing the sum of three channels by 6 halves their mean, and 64 lifts it: black
            // becomes 64 and white 127 + 64 = 191, so the scene stays visible but muted behind the
            // red.
            const auto grey = static_cast<std::uint8_t>((e[0] + e[1] + e[2]) / 6 + 64);
            if (worst == 0) {
                o[0] = o[1] = o[2] = grey;
            } else {
                o[0] = 255;
                // Differences of 1 or 2, which GoldenRule tolerates by default, show as pale red;
                // larger ones as full red.
                o[1] = o[2] = static_cast<std::uint8_t>(worst > 2 ? 0 : 160);
            }
            o[3] = 255;
        }
    return out;
}

}  // namespace lt
