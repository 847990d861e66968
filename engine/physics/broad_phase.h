// The broad phase's pieces: a hashed uniform grid of small shapes, each filed once under the cell of
// its centre, and the table of the trigger pairs that touch.
//
// A shape is small when its bounds are no wider than one cell on every axis, so anything touching an
// area has its centre within half a cell of it; a search visits those cells only. Larger shapes are
// kept out of the grid by the caller and tested one by one. A grid is rebuilt from scratch when it is
// next needed after the shapes moved (a counting sort, no allocation once warm), so moving shapes
// cost nothing extra.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/shapes.h"

namespace lt {

class HashGrid {
public:
    struct Entry {
        std::uint32_t id;
        vec3 center;
    };

    // Files the entries under cells of the given size (> 0), about one bucket per entry. The entries'
    // order within a bucket is their order in the list.
    void build(const std::vector<Entry>& entries, float cell_size);
    float cell_size() const { return cell_; }
    std::size_t size() const { return items_.size(); }

    // Calls f(id) for every entry whose centre lies in a cell that a small shape touching the area can
    // have its centre in. An id may come more than once (cells that share a bucket): callers dedupe.
    template <class F>
    void visit(const Aabb& area, F&& f) const {
        visit_until(area, [&](std::uint32_t id) {
            f(id);
            return false;
        });
    }
    // The same, until f returns true; says whether it did.
    template <class F>
    bool visit_until(const Aabb& area, F&& f) const {
        if (items_.empty()) return false;
        // The cell of the area's centre first: for a search that stops at its first find, that is
        // where a find is likeliest. Its bucket is skipped when it comes round again.
        const vec3 mid = 0.5f * (area.min + area.max);
        const std::uint32_t first = bucket(cell_of(mid.x), cell_of(mid.y), cell_of(mid.z));
        const bool few = items_.size() <= 8;
        if (!few)
            for (std::uint32_t k = starts_[first]; k < starts_[first + 1]; ++k)
                if (f(items_[k])) return true;
        const float margin = 0.5f * cell_;
        // Only the cells between the first and the last that hold an entry: a fleet on flat ground
        // fills one row of cells in height, so a search walks a plane of cells, not a block.
        const std::int64_t x0 = std::max(cell_of(area.min.x - margin), lo_[0]), x1 = std::min(cell_of(area.max.x + margin), hi_[0]);
        const std::int64_t y0 = std::max(cell_of(area.min.y - margin), lo_[1]), y1 = std::min(cell_of(area.max.y + margin), hi_[1]);
        const std::int64_t z0 = std::max(cell_of(area.min.z - margin), lo_[2]), z1 = std::min(cell_of(area.max.z + margin), hi_[2]);
        if (x0 > x1 || y0 > y1 || z0 > z1) return false;
        const std::uint64_t cells = static_cast<std::uint64_t>(x1 - x0 + 1) * static_cast<std::uint64_t>(y1 - y0 + 1) *
                                    static_cast<std::uint64_t>(z1 - z0 + 1);
        // An area wider than the grid is cheaper to walk as a plain list.
        if (few || cells >= items_.size()) {
            for (std::uint32_t id : items_)
                if (f(id)) return true;
            return false;
        }
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                for (std::int64_t z = z0; z <= z1; ++z) {
                    const std::uint32_t b = bucket(x, y, z);
                    if (b == first) continue;
                    for (std::uint32_t k = starts_[b]; k < starts_[b + 1]; ++k)
                        if (f(items_[k])) return true;
                }
        return false;
    }

private:
    std::int64_t cell_of(float v) const {
        // Clamping is monotone, so far-away shapes share the edge cells and are still found; it keeps
        // the cell counts of a search far from overflowing. The floor of the clamped value by hand:
        // a call to floorf costs more than the rest of the search.
        constexpr float kLimit = static_cast<float>(1 << 20);
        float c = v * inv_cell_;
        if (!(c > -kLimit)) c = -kLimit;  // also NaN
        if (c > kLimit) c = kLimit;
        auto i = static_cast<std::int64_t>(c);
        return static_cast<float>(i) > c ? i - 1 : i;
    }
    std::uint32_t bucket(std::int64_t x, std::int64_t y, std::int64_t z) const {
        const auto h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                       static_cast<std::uint32_t>(z) * 83492791u;
        return (h ^ (h >> 15)) & (buckets_ - 1);
    }

    float cell_ = 1.0f;
    float inv_cell_ = 1.0f;
    std::uint32_t buckets_ = 0;
    std::vector<std::uint32_t> starts_;  // bucket b holds items_[starts_[b] .. starts_[b + 1])
    std::vector<std::uint32_t> items_;
    std::vector<std::uint32_t> keys_;    // scratch: the bucket of each entry
    std::int64_t lo_[3] = {0, 0, 0};     // the lowest and highest cell holding an entry, per axis
    std::int64_t hi_[3] = {-1, -1, -1};
};

// Pairs of creation serials (older first) to a number, open addressing with linear probing: a look-up
// of a pair that still touches costs a hash and a probe or two, and nothing allocates once warm.
class PairTable {
public:
    static constexpr std::uint32_t kNone = 0xffffffffu;

    std::uint32_t find(std::uint64_t lo, std::uint64_t hi) const;
    // Adds a pair that is not in the table.
    void insert(std::uint64_t lo, std::uint64_t hi, std::uint32_t value);
    void erase(std::uint64_t lo, std::uint64_t hi);
    void clear();
    std::size_t size() const { return size_; }

private:
    struct Entry {
        std::uint64_t lo = 0, hi = 0;
        std::uint32_t value = kNone;  // kNone: empty
    };
    std::size_t home(std::uint64_t lo, std::uint64_t hi) const;
    void grow();

    std::vector<Entry> entries_;  // a power of two, at most half full
    std::size_t size_ = 0;
};

}  // namespace lt
