// Conversions between float and 16-bit sound samples.
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace lt {

AudioClip AudioClip::from_int16(std::string name, int sample_rate, const std::int16_t* data, std::size_t count) {
    AudioClip clip;
    clip.name = std::move(name);
    clip.sample_rate = sample_rate;
    clip.samples.resize(data ? count : 0);
    for (std::size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = static_cast<float>(data[i]) / 32768.0f;
    return clip;
}

std::vector<std::int16_t> AudioClip::to_int16() const {
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        // 32767 on both sides keeps the conversion symmetric; NaN (a broken clip) becomes silence.
        out[i] = std::isnan(s) ? std::int16_t{0} : static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    return out;
}

}  // namespace lt
