// Exact replays: what a play started from (store, seed, scene, screen), every raw input event with
// the frame it came in, every frame's step, and a hash of the store each simulated second, so a
// playback can step the same frames and say where it first parts from the recording.
//
// The file is one JSON object:
//   {"format": "laptown-replay", "version": 1, "scene": 1, "seed": 1,
//    "screen": [1080, 1920], "insets": [0, 0, 0, 0], "frames": 1200,
//    "store": {"Money": {"int": 500}, ...},
//    "dt": [[1200, 0.016666668]],                         runs of frames stepped with the same dt
//    "events": [[12, "down", 0, 540, 960], [13, "up", 0, 540, 960],
//               [80, "screen", 720, 1280], [80, "insets", 0, 44, 0, 34]],
//    "hashes": [[0, 0, "cbf29ce484222325"], [61, 1, "…"], …]}  frame, second, FNV-1a 64 of the store
// An event's frame is the number of frames stepped before it (0: before the first); a hash's frame
// is the number of frames stepped when it was taken (0: the start store, after the scene loaded).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/store/store.h"

namespace lt {

class World;

inline constexpr const char* kReplayFormat = "laptown-replay";
inline constexpr int kReplayVersion = 1;

// A stable hash of the whole store: FNV-1a 64 over the keys in sorted order, each followed by a zero
// byte, its type and the exact bits of its value (little-endian), so -0.0f and 0.0f differ.
std::uint64_t store_hash(const Store& store);

struct ReplayEvent {
    enum class Kind : std::uint8_t { down, move, up, cancel, screen, insets };
    long long frame = 0;
    Kind kind = Kind::down;
    int finger = 0;
    vec2 position{0.0f};          // screen: the size in pixels
    Input::Insets insets;         // insets only
};

struct ReplayCheck {
    long long frame = 0;
    long long second = 0;
    std::uint64_t hash = 0;
};

struct Replay {
    int scene = 0;
    std::uint64_t seed = 1;
    vec2 screen{1080.0f, 1920.0f};
    Input::Insets insets;
    // What the recording device offered beyond the screen ("vibrate", "transfer", "replay"): the
    // settings panel shows a row for each, so a playback must show the same rows for the same taps
    // to land on the same buttons. Absent from the file when it offered none.
    std::vector<std::string> device;
    std::vector<std::pair<std::string, StoreValue>> store;  // sorted by key
    long long frames = 0;
    std::vector<std::pair<long long, float>> dt;  // runs: frames, step
    std::vector<ReplayEvent> events;              // in frame order
    std::vector<ReplayCheck> hashes;              // in frame order

    // Parses a replay file; nullopt with a message naming the file and the field on any fault.
    static std::optional<Replay> parse(const std::string& file, const std::string& text, std::string* error);
    std::string to_json() const;
};

// Largest replay file read, and most frames one may hold (a little over a day at 60 frames a second).
inline constexpr std::size_t kMaxReplayBytes = 64u * 1024u * 1024u;
inline constexpr long long kMaxReplayFrames = 6'000'000;

// Records a play. Made after the store holds its start values and the seed is set, before the first
// scene loads; the world's input reports to it until finish().
class ReplayRecorder {
public:
    ReplayRecorder(World& world, int scene, std::uint64_t seed);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Right before world.step(dt): the events since the last step, and the screen and insets when
    // they changed, belong to this frame. The first call also hashes the start store.
    void before_step(float dt);
    // Right after the step: a hash when a new simulated second has begun.
    void after_step();
    // Stops listening and hands over the recording (with a last hash at the end).
    Replay finish();
    // The recording so far, with a hash of the store as it is now at its end, while recording goes
    // on (the page saves one whenever the player asks).
    Replay snapshot() const;
    long long frames() const { return replay_.frames; }

private:
    void check();
    void close(Replay& r) const;
    World& world_;
    Replay replay_;
    std::vector<FingerEvent> pending_;
    vec2 screen_;
    Input::Insets insets_;
    long long last_second_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

// Writes the file whole or not at all (a temporary beside it, then renamed over it).
bool write_replay(const Replay& replay, const std::string& path, std::string* why);

// Gives the world's device the features the recording one had, each doing nothing: a playback
// offers the same rows of the settings panel, and vibrates or downloads nothing.
void offer_recorded_device(const Replay& replay, World& world);

// Puts a replay's start values into the store, in place of everything it held.
void load_replay_store(const Replay& replay, Store& store);

// Plays a replay back on a world whose store holds its start values (load_replay_store), seeded
// with its seed and with its scene loaded.
class ReplayPlayer {
public:
    ReplayPlayer(const Replay& replay, World& world) : replay_(replay), world_(world) {}

    struct Mismatch {
        long long frame = 0;
        long long second = 0;
    };
    // The start store's hash against the recording's: a mismatch at frame 0.
    std::optional<Mismatch> check_start();
    // Feeds this frame's events to the input and returns its step; call world.step with it.
    float before_step();
    // After the step: the first hash that differs, when this frame has one.
    std::optional<Mismatch> after_step();
    long long frame() const { return frame_; }
    bool done() const { return frame_ >= replay_.frames; }

private:
    std::optional<Mismatch> compare();
    const Replay& replay_;
    World& world_;
    long long frame_ = 0;
    std::size_t next_event_ = 0, next_check_ = 0;
    std::size_t run_ = 0;
    long long run_left_ = -1;
};

}  // namespace lt
