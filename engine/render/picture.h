// RGBA8 pictures: PNG files, and the comparison golden-image tests use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lt {

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // row 0 at the top

    Picture() = default;
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0) {}
    std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4]; }
    const std::uint8_t* pixel(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
    }
};

// False, with the reason in *error, when the file cannot be written.
bool write_png(const Picture& image, const std::string& path, std::string* error = nullptr);
std::optional<Picture> read_png(const std::string& path, std::string* error = nullptr);

struct PictureDiff {
    bool same_size = false;
    int max_channel_delta = 0;          // the largest difference of one channel of one pixel
    std::size_t differing_pixels = 0;   // pixels with any channel different
    std::size_t pixels = 0;
    double differing_fraction() const { return pixels ? static_cast<double>(differing_pixels) / static_cast<double>(pixels) : 0.0; }
};

PictureDiff compare_pictures(const Picture& expected, const Picture& actual);

// The rule golden images are held to on the software renderer: every pixel within ±2 per channel
// and at most 0.5 % of the pixels different at all. It accepts what changes between harmless runs
// (instancing on or off, thread counts) and catches a missing object, a slightly turned light or
// the next animation frame.
struct GoldenRule {
    int max_channel_delta = 2;
    double max_differing_fraction = 0.005;
    bool accepts(const PictureDiff& d) const {
        return d.same_size && d.max_channel_delta <= max_channel_delta && d.differing_fraction() <= max_differing_fraction;
    }
};

// A picture of where two images differ: grey where they agree, red where they do not.
Picture difference_picture(const Picture& expected, const Picture& actual);

}  // namespace lt
