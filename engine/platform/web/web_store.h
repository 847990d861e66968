// Keeps the progress store in the browser's localStorage: read once before the first scene, written
// back as one JSON text at most about once a second, on scene change and when the page is hidden.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace lt {

// The text under kStorageKey is {"format": 1, "ints": {"Money": 1200}, "floats": {"speed": 0.5}}.
// Floats are written with nine significant digits, which gives back the same float; the values JSON
// cannot hold are written as strings: "nan", "inf", "-inf", "-0". Keys the game no longer knows are
// loaded and written back like any other.
//
// A text that is not such a store (not JSON, other members, a newer format, a value of the wrong
// kind) is moved to "<kStorageKey>.damaged-<unix ms>", a warning naming both keys goes to the log
// (the console), and play starts from an empty store. A browser that refuses storage altogether
// (private modes, a blocked origin) plays from memory: the log says so once.
class WebStore {
public:
    static constexpr int kFormatVersion = 1;
    static constexpr const char* kStorageKey = "laptown.progress";
    static constexpr double kIntervalSeconds = 1.0;

    // Loads the stored text into `into` with Store::load (nothing counts as changed).
    static WebStore open(Store& into, Log& log);

    // Writes the whole store when it has changes. True when there was nothing to write or the
    // write went through; on failure the changes go back to the store for the next try.
    bool flush();
    // Call every frame with a real-time clock in seconds: flushes when the last attempt is at least
    // an interval old.
    void tick(double now_seconds);

    bool available() const { return available_; }
    const std::string& damaged_key() const { return damaged_key_; }

    // The text form (exposed for the page's tests and tools).
    static std::string encode(const Store& store);
    // Nullopt, with the reason in *why, when the text is not a store of ours.
    static std::optional<std::vector<std::pair<std::string, StoreValue>>> decode(const std::string& text,
                                                                                 std::string* why);

private:
    WebStore(Store& store, Log& log) : store_(&store), log_(&log) {}

    Store* store_;
    Log* log_;
    bool available_ = false;
    bool warned_ = false;
    std::string damaged_key_;
    std::optional<double> last_attempt_;
};

}  // namespace lt
