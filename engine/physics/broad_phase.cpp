// The hashed grid's build (a counting sort of the entries by bucket) and the pair table.
#include "engine/physics/broad_phase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lt {

void HashGrid::build(const std::vector<Entry>& entries, float cell_size) {
    cell_ = cell_size;
    inv_cell_ = 1.0f / cell_size;
    std::uint32_t buckets = 16;
    while (buckets < entries.size()) buckets *= 2;
    buckets_ = buckets;
    starts_.assign(buckets_ + 1, 0);
    keys_.resize(entries.size());
    for (int a = 0; a < 3; ++a) {
        lo_[a] = std::numeric_limits<std::int64_t>::max();
        hi_[a] = std::numeric_limits<std::int64_t>::min();
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const vec3 c = entries[i].center;
        const std::int64_t cell[3] = {cell_of(c.x), cell_of(c.y), cell_of(c.z)};
        for (int a = 0; a < 3; ++a) {
            lo_[a] = std::min(lo_[a], cell[a]);
            hi_[a] = std::max(hi_[a], cell[a]);
        }
        const std::uint32_t b = bucket(cell[0], cell[1], cell[2]);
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

std::size_t PairTable::home(std::uint64_t lo, std::uint64_t hi) const {
    std::uint64_t h = lo * 0x9E3779B97F4A7C15ull ^ (hi + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return static_cast<std::size_t>(h) & (entries_.size() - 1);
}

std::uint32_t PairTable::find(std::uint64_t lo, std::uint64_t hi) const {
    if (entries_.empty()) return kNone;
    const std::size_t mask = entries_.size() - 1;
    for (std::size_t i = home(lo, hi);; i = (i + 1) & mask) {
        const Entry& e = entries_[i];
        if (e.value == kNone) return kNone;
        if (e.lo == lo && e.hi == hi) return e.value;
    }
}

void PairTable::insert(std::uint64_t lo, std::uint64_t hi, std::uint32_t value) {
    if ((size_ + 1) * 2 > entries_.size()) grow();
    const std::size_t mask = entries_.size() - 1;
    std::size_t i = home(lo, hi);
    while (entries_[i].value != kNone) i = (i + 1) & mask;
    entries_[i] = {lo, hi, value};
    ++size_;
}

void PairTable::erase(std::uint64_t lo, std::uint64_t hi) {
    if (entries_.empty()) return;
    const std::size_t mask = entries_.size() - 1;
    std::size_t i = home(lo, hi);
    while (entries_[i].value != kNone && !(entries_[i].lo == lo && entries_[i].hi == hi)) i = (i + 1) & mask;
    if (entries_[i].value == kNone) return;
    // Shift the entries after it back, so every entry stays reachable from its home without markers.
    for (std::size_t j = (i + 1) & mask; entries_[j].value != kNone; j = (j + 1) & mask) {
        const std::size_t h = home(entries_[j].lo, entries_[j].hi);
        // Entry j may fill the hole at i when its home does not lie cyclically in (i, j].
        const bool home_between = i <= j ? (h > i && h <= j) : (h > i || h <= j);
        if (!home_between) {
            entries_[i] = entries_[j];
            i = j;
        }
    }
    entries_[i] = Entry{};
    --size_;
}

void PairTable::clear() {
    for (Entry& e : entries_) e = Entry{};
    size_ = 0;
}

void PairTable::grow() {
    std::vector<Entry> old;
    old.swap(entries_);
    entries_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
    size_ = 0;
    for (const Entry& e : old)
        if (e.value != kNone) insert(e.lo, e.hi, e.value);
}

}  // namespace lt
