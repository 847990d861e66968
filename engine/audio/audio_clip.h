// A sound clip: mono PCM samples at a sample rate, with the name scenes use to refer to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lt {

struct AudioClip {
    std::string name;
    int sample_rate = 22050;
    std::vector<float> samples;  // mono, each in [-1, 1]

    std::size_t frames() const { return samples.size(); }
    float length() const {
        return sample_rate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sample_rate) : 0.0f;
    }

    // From 16-bit samples (-32768 reads as -1).
    static AudioClip from_int16(std::string name, int sample_rate, const std::int16_t* data, std::size_t count);
    // The samples as 16-bit values, clamped, for backends that take integer PCM.
    std::vector<std::int16_t> to_int16() const;
};

}  // namespace lt
