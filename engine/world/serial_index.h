// A list of objects or components in creation order (by serial), for the world's look-ups by tag,
// name and type.
//
// Things mostly die young and in the order they were made (a popup a second after it came), so
// taking one out of a plain sorted list would shift everything made after it: with thousands of
// popups a frame, that was quadratic. Here taking out leaves a hole, found by the serial kept
// beside each entry, and the holes are closed in one pass when they are half the list or when
// someone asks for the list itself. A walk skips the holes, so nobody sees one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lt {

template <class T>
class SerialIndex {
public:
    void insert(T* item) {
        const std::uint64_t serial = item->serial();
        if (serials_.empty() || serials_.back() < serial) {
            serials_.push_back(serial);
            items_.push_back(item);
            return;
        }
        const auto at = std::lower_bound(serials_.begin(), serials_.end(), serial) - serials_.begin();
        serials_.insert(serials_.begin() + at, serial);
        items_.insert(items_.begin() + at, item);
    }

    void erase(const T* item) {
        const auto it = std::lower_bound(serials_.begin(), serials_.end(), item->serial());
        if (it == serials_.end() || *it != item->serial()) return;
        const auto at = static_cast<std::size_t>(it - serials_.begin());
        if (items_[at] != item) return;
        items_[at] = nullptr;
        ++holes_;
        if (holes_ >= kCompactFrom && 2 * holes_ >= items_.size()) compact();
    }

    // Entries still in the list.
    std::size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }

    // Calls f(item) in creation order until it returns true; says whether it did.
    template <class F>
    bool visit_until(F&& f) const {
        for (T* item : items_)
            if (item && f(item)) return true;
        return false;
    }
    template <class F>
    void visit(F&& f) const {
        for (T* item : items_)
            if (item) f(item);
    }

    // The list itself, in creation order and without holes.
    const std::vector<T*>& list() const {
        if (holes_) compact();
        return items_;
    }

private:
    // A few holes are left for a walk to skip rather than shifting the list for each.
    static constexpr std::size_t kCompactFrom = 16;

    void compact() const {
        std::size_t out = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i]) continue;
            items_[out] = items_[i];
            serials_[out] = serials_[i];
            ++out;
        }
        items_.resize(out);
        serials_.resize(out);
        holes_ = 0;
    }

    // Compacting is not a change anyone can see, so a const list() may do it.
    mutable std::vector<T*> items_;
    mutable std::vector<std::uint64_t> serials_;
    mutable std::size_t holes_ = 0;
};

}  // namespace lt
