// When the progress store is written: at most about once a second while the game plays, at once on
// a scene change and on quit, again a second after a write that failed. One policy over every
// backend (the SQLite file, the browser's localStorage), which only read and write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/store/store.h"

namespace lt {

// Where the store is kept. Reading happens when a backend is opened (each its own way); after that
// the game only asks it to write.
class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    // Writes the store's changes. True when there was nothing to write or the write went through;
    // on failure the changes go back to the store, so the next write repeats them.
    virtual bool flush(Store& store) = 0;
    // Why the last write failed, for messages ("commit: database is locked"); empty after one went through.
    virtual std::string last_failure() const = 0;
    // Where the store is, for messages: a file path, "localStorage".
    virtual std::string where() const = 0;
    // True when nothing can be kept at all (a browser that refuses storage): the player is told
    // that progress is not being saved for as long as the game plays, with no write failing.
    virtual bool refused() const { return false; }
    // True once another copy of the game took the store over: nothing more is written from here,
    // and that is no failure of saving.
    virtual bool handed_over() const { return false; }
};

class Persistence {
public:
    static constexpr double kIntervalSeconds = 1.0;

    // What a write did to the not-saving notice.
    enum class Change { none, failing, recovered };

    // Holds references: the backend and the store outlive it.
    Persistence(StoreBackend& backend, Store& store, double interval_seconds = kIntervalSeconds);

    // The scene manager's count of scene changes when play starts (after the first scene loaded):
    // the first frame's change is then seen as one.
    void watch_scenes(std::uint64_t scene_changes) { scene_changes_ = scene_changes; }
    // After each frame, with a steady clock in seconds and the scene manager's count of scene
    // changes: writes at once when the scene changed since the last call, otherwise when there are
    // changes and the last attempt is at least an interval old (a clock that went backwards counts
    // as due). The first call with changes writes at once.
    Change after_frame(double now_seconds, std::uint64_t scene_changes);
    // Writes now, whatever the time since the last write (quit, focus lost, page hidden).
    Change flush_now();

    // From a failed write until one goes through, and for good when the backend refused storage.
    bool failing() const { return failing_; }
    // False after the last write failed.
    bool saved() const { return saved_; }
    StoreBackend& backend() { return *backend_; }

private:
    Change attempt();

    StoreBackend* backend_;
    Store* store_;
    double interval_;
    std::optional<double> last_attempt_;
    std::optional<std::uint64_t> scene_changes_;
    bool failing_ = false;
    bool saved_ = true;
};

}  // namespace lt
