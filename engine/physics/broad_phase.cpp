// The hashed grid's build: a counting sort of the entries by bucket.
#include "engine/physics/broad_phase.h"

#include <cmath>

namespace lt {

std::int64_t HashGrid::cell_of(float v) const {
    // Clamping is monotone, so far-away shapes share the edge cells and are still found; it keeps the
    // cell counts of a search far from overflowing.
    constexpr float kLimit = static_cast<float>(1 << 20);
    float c = std::floor(v * inv_cell_);
    if (!(c > -kLimit)) c = -kLimit;  // also NaN
    if (c > kLimit) c = kLimit;
    return static_cast<std::int64_t>(c);
}

void HashGrid::build(const std::vector<Entry>& entries, float cell_size) {
    cell_ = cell_size;
    inv_cell_ = 1.0f / cell_size;
    std::uint32_t buckets = 16;
    while (buckets < entries.size()) buckets *= 2;
    buckets_ = buckets;
    starts_.assign(buckets_ + 1, 0);
    keys_.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const vec3 c = entries[i].center;
        const std::uint32_t b = bucket(cell_of(c.x), cell_of(c.y), cell_of(c.z));
        keys_[i] = b;
        ++starts_[b + 1];
    }
    for (std::uint32_t b = 0; b < buckets_; ++b) starts_[b + 1] += starts_[b];
    items_.resize(entries.size());
    // Fill from the back so each bucket keeps the entries' order without a second cursor array.
    for (std::size_t i = entries.size(); i-- > 0;) {
        const std::uint32_t b = keys_[i];
        items_[--starts_[b + 1]] = entries[i].id;
    }
    // starts_[b + 1] now holds the start of bucket b; shift back into place.
    for (std::uint32_t b = 0; b < buckets_; ++b) starts_[b] = starts_[b + 1];
    starts_[buckets_] = static_cast<std::uint32_t>(entries.size());
}

}  // namespace lt
