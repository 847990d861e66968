// The desktop game: flags, the window, and the loop that steps the world with measured frame times.
#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/common/flags.h"
#include "engine/core/math.h"
#include "engine/store/persistence.h"

namespace lt {

class World;
class Store;
class SdlWindow;
class Renderer;

struct DesktopOptions : CommonOptions {
    glm::ivec2 window{450, 800};
    bool fullscreen = false;
    bool vsync = true;
    std::string screenshot_dir;  // empty: beside the store
    std::string record;  // a replay of the whole session, written at the end
};

// Exit statuses, as laptown-headless has them: 0 done, 2 bad arguments, 3 scene data error,
// 4 store error; and 5 when no window with GL could be opened.
enum DesktopExit : int {
    kDesktopOk = kStatusOk,
    kDesktopBadArguments = kStatusBadArguments,
    kDesktopSceneData = kStatusSceneData,
    kDesktopStore = kStatusStore,
    kDesktopNoWindow = 5
};

// Nullopt and a message in *error for a bad flag.
std::optional<DesktopOptions> parse_desktop_options(int argc, char** argv, std::string* error);
extern const char* const kDesktopHelp;

class DesktopGame {
public:
    ~DesktopGame();
    // Opens the store, the window and the renderer and loads the first scene. Null, with *status
    // set and the reason written to err, when any of them fails.
    static std::unique_ptr<DesktopGame> start(const DesktopOptions& options, std::ostream& err, int* status);

    // One turn of the loop: events, then (unless minimised) a step of the world with the measured
    // frame time, drawn and shown. False once the player has quit or the frame budget is spent.
    bool frame();
    // Writes the store; the exit status.
    int finish();

    World& world();
    Store& store();
    SdlWindow& window();
    const Renderer& renderer() const;
    long long frames() const { return frames_; }
    // The replay the last recording wrote, empty before one.
    const std::string& last_replay() const { return last_replay_; }
    // The file the last F12 wrote, empty before one.
    const std::string& last_screenshot() const { return last_screenshot_; }
    // Milliseconds from start() to the first frame on the screen.
    double first_frame_ms() const { return first_frame_ms_; }

private:
    struct Parts;
    DesktopGame();
    void take_screenshot();
    // Says on stderr when saving starts failing or works again.
    void say(Persistence::Change change);
    // F9: starts a recording (the scene loads afresh from the store) or writes the one going on.
    void toggle_recording();
    void start_recording();
    void stop_recording();

    std::unique_ptr<Parts> p_;
    DesktopOptions options_;
    std::ostream* err_ = nullptr;
    long long frames_ = 0;
    int screenshots_ = 0;
    std::string last_screenshot_;
    std::string last_replay_;
    std::string recording_to_;
    int replays_ = 0;
    bool start_recording_ = false;  // F9 came: from the next frame on
    double first_frame_ms_ = 0.0;
    double window_ms_ = 0.0, renderer_ms_ = 0.0, world_ms_ = 0.0;  // start-up steps done, from start()
    std::chrono::steady_clock::time_point started_, last_frame_;
    bool quit_ = false;
};

// The whole program: flags, start, loop, finish.
int run_desktop(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace lt
