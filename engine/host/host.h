// Boots the game for a front end: the build list checked against the scene asked for, the store
// opened and its writes kept by one Persistence, the world with the engine's and the game's types
// and services, and the first scene. A front end keeps only its platform: the window or canvas, the
// events, what it prints.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/store/persistence.h"
#include "engine/store/store.h"

namespace lt {

class Assets;
class Registry;
class World;

// What the engine needs of a game: its types, registered beside the engine's. The engine knows a
// game only through this.
struct GameModule {
    void (*register_types)(Registry& registry) = nullptr;
};

struct HostOptions {
    // The folder holding scenes/ (and assets/).
    std::string data_dir;
    int scene = 0;
    // Opens the store's backend and loads the store from it; null and a message when the store
    // cannot be used. Without one the store lives in memory only.
    std::function<std::unique_ptr<StoreBackend>(Store& into, Log& log, std::string* why)> backend;
    bool fresh = false;                                   // empty the store before the first scene
    std::function<void(Store&)> before_world;             // writes before the first scene (--set)
    std::optional<std::uint64_t> seed;                    // the game's random numbers; the world's own otherwise
    vec2 screen{1080.0f, 1920.0f};                        // for UI layout and touch positions
    std::vector<void (*)(Registry&)> more_types;          // beside the game's (the tests' samples)
    // The front end's own frame services (a renderer, a device's outputs), after the engine's and
    // the game's, before the first scene loads. Without one nothing draws.
    std::function<void(World&)> install;
    // Where log lines go as they come, besides the world's log; none: kept only.
    std::function<void(LogLevel, std::string_view)> log_sink;
};

class Host {
public:
    // build_list: no readable build list; bad_scene: the build has no such index; store: the store
    // cannot be used; scene_data: the first scene did not load.
    enum class Failure { none, build_list, bad_scene, store, scene_data };

    // Reads the build list and checks the scene against it, then opens the store: nothing is
    // opened for a scene the build does not have. Null, with *failure and *why, when either fails.
    static std::unique_ptr<Host> open(const GameModule& game, HostOptions options, Failure* failure, std::string* why);
    // The world: registration, the engine's services, the front end's install, the seed and screen.
    // Touches nothing of the front end's, so it may run on a worker thread before the world is
    // handed over whole.
    World& build_world();
    // Loads the first scene; false, with the messages in *errors, when it does not load.
    bool load_first_scene(std::vector<std::string>* errors);
    // open, build_world and load_first_scene: a scene that does not load is Failure::scene_data,
    // its messages joined by newlines in *why.
    static std::unique_ptr<Host> boot(const GameModule& game, HostOptions options, Failure* failure, std::string* why);

    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // After each frame, with a steady clock in seconds: writes the store as Persistence says and
    // shows or clears the not-saving notice. What the write did to it, for the front end to say.
    Persistence::Change after_frame(double now_seconds);
    // Writes now (focus lost, page hidden, quit); the notice as after_frame.
    Persistence::Change flush_now();
    // The last write on quit; false when the last changes could not be written.
    bool finish();
    // Another copy of the game takes the store over (a browser tab): writes once more when `save`,
    // then nothing more is written from here.
    void stop_saving(bool save);

    World& world() { return *world_; }
    Store& store() { return store_; }
    // Null when the store lives in memory only.
    StoreBackend* backend() { return backend_.get(); }
    Persistence* persistence() { return persistence_ ? &*persistence_ : nullptr; }
    // Why the last write failed and where the store is, for the front end's messages.
    std::string last_failure() const;
    std::string store_where() const;
    const std::shared_ptr<Assets>& assets() const { return assets_; }
    const std::vector<std::string>& build() const { return build_; }
    // The log lines the store wrote before the world existed, for a front end that builds the world
    // itself later (they are copied into the world's log too).
    const Log& startup_log() const { return startup_; }

private:
    Host() = default;
    Persistence::Change shown(Persistence::Change change);

    GameModule game_;
    HostOptions options_;
    Store store_;
    Log startup_;
    std::shared_ptr<Assets> assets_;
    std::vector<std::string> build_;
    std::unique_ptr<StoreBackend> backend_;
    std::optional<Persistence> persistence_;
    std::unique_ptr<World> world_;  // last: it goes first, before the store it writes to
};

// What a world needs to hold a scene of the game, in the order every front end gives it: the
// engine's types and frame services, the game's types, then `more` (the tests' samples). The host
// does this; so do the tests and benchmarks that build their own scene on a world of their own.
void install_game(World& world, const GameModule& game, const std::vector<void (*)(Registry&)>& more = {});

// "no scene at build index 7: the build has 2 scenes (0 to 1)".
std::string no_such_scene_message(int scene, std::size_t build_size);

}  // namespace lt
