// The desktop game.
#include "app/laptown/desktop.h"

#include "engine/audio/audio_system.h"
#include "engine/platform/openal/openal_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <iostream>
#include <vector>

#include "engine/core/assets.h"
#include "engine/host/host.h"
#include "engine/platform/gl/egl_offscreen.h"
#include "engine/platform/headless/headless.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/font.h"
#include "engine/render/offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/replay/replay.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/store.h"
#include "engine/world/scene_manager.h"
#include "engine/world/world.h"
#include "game/register_game.h"

namespace lt {

const char* const kDesktopHelp = R"(laptown: the desktop game.

Usage: laptown [flags]

  --scene N            start in build index N instead of the boot scene (default 0)
  --store PATH         the progress store file; :memory: keeps it in memory only
                       (default $XDG_DATA_HOME/laptown/progress.sqlite)
  --fresh              empty the store before starting
  --window WxH         the window's size in desktop points (default 450x800, portrait)
  --fullscreen         start fullscreen
  --no-vsync           do not wait for the display between frames
  --screenshot-dir DIR where F12 writes its pictures (default: screenshots/ beside the store)
  --frames N           quit after N frames
  --data DIR           the folder holding scenes/ and assets/ (default: the source tree it was built from)
  --log                engine log lines to stderr
  --record FILE        record the session as a replay (laptown-headless --replay plays it
                       back frame for frame), written to FILE on quit
  --export-save FILE   instead of playing, write the progress of the store to FILE, a save file
                       to keep or to carry to another device (the sound, music and vibration
                       settings stay behind)
  --import-save FILE   instead of playing, replace the progress of the store with FILE's; a file
                       that is not a whole save is refused (status 2) and changes nothing
  --help               this text
  --version            the version

Keys: F9 starts a recording (the scene loads afresh from the store, so that a replay can
start where it does) and, pressed again, writes it to replays/ beside the store; F11
fullscreen on and off, F12 screenshot. The mouse acts as a finger; a touch screen's
fingers work too. The game pauses while the window is minimised and writes the store when it
loses focus and on quit.

One copy of the game at a time plays on a store file (a lock beside it, PATH.lock): a second
copy on the same file says so and exits with status 4; give it another --store. While the
store cannot be written the window shows "Progress is not being saved" and the write is
retried every second. --export-save and --import-save take the same lock: they are refused
(status 4) while the game plays on that store.

Exit status: 0 done; 2 bad arguments; 3 scene data error; 4 store error (in use by another
copy, cannot be opened, or the last changes could not be written); 5 no window could be opened.
)";

namespace {

double seconds_between(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The seed of a new world's random numbers, which the desktop game never changes.
constexpr std::uint64_t kFirstSeed = 1;

// The longest step one frame may take: after a stall (a dragged window, a breakpoint) the game
// goes on from where it was instead of jumping ahead.
constexpr double kMaxFrameStep = 0.1;

}  // namespace

std::optional<DesktopOptions> parse_desktop_options(int argc, char** argv, std::string* error) {
    DesktopOptions o;
#ifdef LT_DEFAULT_DATA_DIR
    o.data_dir = LT_DEFAULT_DATA_DIR;
#endif
    FlagReader r(argc, argv);
    try {
        while (r.next()) {
            if (read_common_flag(r, o)) continue;
            const std::string& flag = r.flag();
            if (flag == "--window") {
                const std::string v = r.value("WxH");
                const auto x = v.find('x');
                long long w = 0, h = 0;
                if (x == std::string::npos || !parse_flag_int(v.substr(0, x), 64, 16384, w) ||
                    !parse_flag_int(v.substr(x + 1), 64, 16384, h))
                    throw FlagError{"--window: expects WIDTHxHEIGHT in points, each 64 or more (for example 450x800), got '" + v + "'"};
                o.window = {static_cast<int>(w), static_cast<int>(h)};
            } else if (flag == "--fullscreen") {
                r.no_value();
                o.fullscreen = true;
            } else if (flag == "--no-vsync") {
                r.no_value();
                o.vsync = false;
            } else if (flag == "--screenshot-dir") {
                o.screenshot_dir = r.value("a folder");
            } else if (flag == "--record") {
                o.record = r.value("a file path");
                if (o.record.empty()) throw FlagError{"--record: expects a file path, got ''"};
            } else {
                r.unknown();
            }
        }
    } catch (const FlagError& e) {
        if (error) *error = e.message;
        return std::nullopt;
    }
    return o;
}

struct DesktopGame::Parts {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<RenderTarget> capture;
    std::unique_ptr<Host> host;  // last but the recorder: its world goes before the renderer its drawing uses
    RenderSystem* render = nullptr;
    std::unique_ptr<ReplayRecorder> recorder;  // it listens to the world's input: it goes first
};

DesktopGame::DesktopGame() : p_(std::make_unique<Parts>()) {}

DesktopGame::~DesktopGame() {
    if (p_) {
        p_->recorder.reset();  // it listens to the world's input
        p_->host.reset();
    }
}

World& DesktopGame::world() { return p_->host->world(); }
Store& DesktopGame::store() { return p_->host->store(); }
SdlWindow& DesktopGame::window() { return *p_->window; }
const Renderer& DesktopGame::renderer() const { return *p_->renderer; }

namespace {

// What the start-up's workers hand back: the baked font, and the world with its first scene.
struct FontJob {
    std::optional<FontAtlas> font;
    std::string error;
};
struct WorldJob {
    std::unique_ptr<ReplayRecorder> recorder;  // with --record: from the store before the first scene
    int status = kDesktopOk;
    std::vector<std::string> errors;
};

FontJob bake_font(const Assets& assets) {
    FontJob out;
    auto bytes = read_game_font(assets, &out.error);
    if (!bytes) return out;
    out.font = FontAtlas::bake(std::move(*bytes), FontAtlas::kDefaultPixelHeight, FontAtlas::kDefaultAtlasSize, &out.error);
    return out;
}

// The world up to its first scene: nothing here needs the window, and the sound device (with every
// built-in clip synthesised for it) is most of the cost.
WorldJob build_world(Host& host, const DesktopOptions& o) {
    WorldJob out;
    World& world = host.build_world();
    // Sound through the device when there is one; a machine without one plays silently. Opening
    // it takes as long as synthesising the clips, so the two go side by side.
    AudioSystem* audio = world.system<AudioSystem>();
    // No loopback: it would play to nobody. A machine without a device says so in one line.
    auto device = std::async(std::launch::async, [] {
        OpenAlBackend::Options only_a_device;
        only_a_device.use_loopback = false;
        return std::make_unique<OpenAlBackend>(only_a_device);
    });
    if (audio) audio->clips().preload();
    if (!o.record.empty()) out.recorder = std::make_unique<ReplayRecorder>(world, o.scene, kFirstSeed);
    if (!host.load_first_scene(&out.errors)) out.status = kDesktopSceneData;
    std::unique_ptr<OpenAlBackend> sound = device.get();
    world.log().info("laptown: sound: " + sound->description());
    if (audio) audio->set_backend(std::move(sound));
    return out;
}

}  // namespace

std::unique_ptr<DesktopGame> DesktopGame::start(const DesktopOptions& o, std::ostream& err, int* status) {
    std::unique_ptr<DesktopGame> g(new DesktopGame());
    g->options_ = o;
    g->err_ = &err;
    g->started_ = std::chrono::steady_clock::now();
    Parts& p = *g->p_;
    auto fail = [&](int code, const std::string& why) -> std::unique_ptr<DesktopGame> {
        err << "laptown: " << why << "\n";
        *status = code;
        return nullptr;
    };

    // Before any thread starts: it may set an environment variable.
    OpenAlBackend::quiet_driver_messages();
    // The build list before the store: a --scene the build does not have is a bad argument, and
    // nothing is opened for it.
    const std::string store_path = o.store_path.empty() ? default_store_path() : o.store_path;
    HostOptions ho;
    ho.data_dir = o.data_dir;
    ho.scene = o.scene;
    if (store_path != ":memory:")
        ho.backend = [store_path](Store& into, Log& log, std::string* why) {
            return open_sqlite_backend(store_path, into, log, why);
        };
    ho.fresh = o.fresh;
    // Until the window says how many pixels it has, its size in points stands in.
    ho.screen = vec2(o.window);
    if (o.log) ho.log_sink = [&err](LogLevel, std::string_view line) { err << line << "\n"; };
    {
        Host::Failure failure = Host::Failure::none;
        std::string why;
        p.host = Host::open(GameModule{&game::register_game_types}, std::move(ho), &failure, &why);
        if (!p.host) {
            switch (failure) {
                case Host::Failure::bad_scene: return fail(kDesktopBadArguments, "--scene: " + why);
                case Host::Failure::store: return fail(kDesktopStore, "store: " + why);
                default: return fail(kDesktopSceneData, why);
            }
        }
    }
    const auto assets = p.host->assets();

    // Connecting to the display and making the GL context take most of a start-up, and none of it
    // needs our data: meanwhile the GL driver is loaded, the font baked and the world built on
    // threads of their own. The world is handed over whole before its first frame, so the game
    // itself stays on one thread. (Leaving early waits for the workers: a future from std::async
    // joins when it goes.)
    auto preload = std::make_unique<GlDriverPreload>();
    auto font_job = std::async(std::launch::async, [assets] { return bake_font(*assets); });
    auto world_job = std::async(std::launch::async, [&p, &o] { return build_world(*p.host, o); });

    WindowOptions wo;
    wo.size = o.window;
    wo.fullscreen = o.fullscreen;
    wo.vsync = o.vsync;
    std::string why;
    p.window = SdlWindow::create(wo, &why);
    preload.reset();
    if (!p.window) return fail(kDesktopNoWindow, why);
    g->window_ms_ = seconds_between(g->started_, std::chrono::steady_clock::now()) * 1000.0;
    FontJob font = font_job.get();
    if (!font.font) return fail(kDesktopNoWindow, "font: " + font.error);
    p.renderer = Renderer::create(p.window->gl(), std::move(*font.font), &why);
    if (!p.renderer) return fail(kDesktopNoWindow, "renderer: " + why);
    g->renderer_ms_ = seconds_between(g->started_, std::chrono::steady_clock::now()) * 1000.0;

    WorldJob built = world_job.get();
    if (built.status != kDesktopOk) {
        for (const auto& e : built.errors) err << e << "\n";
        *status = built.status;
        return nullptr;
    }
    g->world_ms_ = seconds_between(g->started_, std::chrono::steady_clock::now()) * 1000.0;
    p.recorder = std::move(built.recorder);
    g->recording_to_ = o.record;
    World& world = p.host->world();
    auto render = std::make_unique<RenderSystem>(*p.renderer);
    p.render = render.get();
    world.add_system(std::move(render));
    world.input().set_screen_size(vec2(p.window->drawable_size()));
    world.log().info("laptown: " + p.window->gl_description());
    g->last_frame_ = std::chrono::steady_clock::now();
    *status = kDesktopOk;
    return g;
}

bool DesktopGame::frame() {
    Parts& p = *p_;
    if (quit_) return false;
    if (options_.frames && frames_ >= *options_.frames) return false;
    World& world = p.host->world();
    // Before the poll, so that every event of the recording's first frame reaches it.
    if (start_recording_) {
        start_recording_ = false;
        start_recording();
    }
    const WindowEvents ev = p.window->poll(world.input());
    if (ev.quit) {
        quit_ = true;
        return false;
    }
    if (ev.focus_lost || ev.minimised) say(p.host->flush_now());  // a failure is retried later
    if (ev.toggle_fullscreen) p.window->set_fullscreen(!p.window->fullscreen());
    if (ev.toggle_recording) toggle_recording();
    if (p.window->minimised()) {
        // Paused: no steps, no drawing; the time spent away is not played when it comes back.
        p.window->wait(100);
        last_frame_ = std::chrono::steady_clock::now();
        return true;
    }

    const auto now = std::chrono::steady_clock::now();
    const double measured = frames_ == 0 ? 1.0 / 60.0 : seconds_between(last_frame_, now);
    last_frame_ = now;
    const float dt = static_cast<float>(std::clamp(measured, 0.0, kMaxFrameStep));

    const glm::ivec2 size = p.window->drawable_size();
    world.input().set_screen_size(vec2(size));
    p.render->set_screen(size);
    if (ev.screenshot) {
        if (!p.capture || p.capture->width() != size.x || p.capture->height() != size.y) {
            std::string why;
            p.capture = RenderTarget::create(p.window->gl(), size.x, size.y, 1, &why);
            if (!p.capture) world.log().warn("laptown: screenshot: " + why);
        }
        if (p.capture) p.render->capture_next(*p.capture);
    }
    if (p.recorder) p.recorder->before_step(dt);
    world.step(dt);
    if (p.recorder) p.recorder->after_step();
    p.window->swap();
    ++frames_;
    if (frames_ == 1) {
        first_frame_ms_ = seconds_between(started_, std::chrono::steady_clock::now()) * 1000.0;
        auto ms = [](double v) { return std::to_string(static_cast<int>(std::lround(v))); };
        world.log().info("laptown: first frame after " + ms(first_frame_ms_) + " ms (window and GL context " +
                         ms(window_ms_) + ", renderer " + ms(renderer_ms_) + ", world and scene " + ms(world_ms_) + ")");
    }
    if (auto picture = p.render->take_capture()) {
        ++screenshots_;
        std::string dir = options_.screenshot_dir;
        if (dir.empty()) {
            const std::string store = options_.store_path.empty() ? default_store_path() : options_.store_path;
            dir = store == ":memory:" ? "." : (std::filesystem::path(store).parent_path() / "screenshots").string();
            if (dir.empty()) dir = ".";
        }
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        char stamp[32];
        const std::time_t t = std::time(nullptr);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
        const std::string path = dir + "/laptown-" + stamp + "-" + std::to_string(screenshots_) + ".png";
        std::string why;
        if (write_png(*picture, path, &why)) {
            last_screenshot_ = path;
            *err_ << "laptown: screenshot " << path << "\n";
        } else {
            *err_ << "laptown: screenshot: " << why << "\n";
        }
    }
    say(p.host->after_frame(seconds_between(started_, std::chrono::steady_clock::now())));
    return true;
}

void DesktopGame::toggle_recording() {
    if (p_->recorder)
        stop_recording();
    else
        start_recording_ = true;
}

void DesktopGame::start_recording() {
    Parts& p = *p_;
    World& world = p.host->world();
    Scene* scene = world.active_scene();
    if (!scene) return;
    const std::string store = options_.store_path.empty() ? default_store_path() : options_.store_path;
    const std::filesystem::path dir =
        (store == ":memory:" ? std::filesystem::path(".") : std::filesystem::path(store).parent_path()) / "replays";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    recording_to_ = (dir / ("laptown-" + std::string(stamp) + "-" + std::to_string(++replays_) + ".replay")).string();
    // A playback starts from a new world: the same store, seed and clock, the scene loaded from them.
    say(p.host->flush_now());
    const int index = scene->build_index;
    p.recorder = std::make_unique<ReplayRecorder>(world, index, kFirstSeed);
    world.restart_clock();
    world.random().reseed(kFirstSeed);
    std::vector<std::string> errors;
    if (!world.scenes().load_now(index, &errors)) {
        for (const auto& e : errors) *err_ << e << "\n";
        p.recorder.reset();
        return;
    }
    *err_ << "laptown: recording to " << recording_to_ << " (F9 again to stop)\n";
}

void DesktopGame::stop_recording() {
    Parts& p = *p_;
    if (!p.recorder) return;
    const Replay replay = p.recorder->finish();
    p.recorder.reset();
    std::string why;
    if (write_replay(replay, recording_to_, &why)) {
        last_replay_ = recording_to_;
        *err_ << "laptown: replay " << recording_to_ << " (" << replay.frames << " frames)\n";
    } else {
        *err_ << "laptown: replay: " << why << "\n";
    }
}

void DesktopGame::say(Persistence::Change change) {
    Parts& p = *p_;
    if (change == Persistence::Change::failing)
        *err_ << "laptown: store: progress is not being saved to " << p.host->store_where() << " ("
              << p.host->last_failure() << "); retrying every second\n";
    else if (change == Persistence::Change::recovered)
        *err_ << "laptown: store: saving to " << p.host->store_where() << " works again\n";
}

int DesktopGame::finish() {
    Parts& p = *p_;
    stop_recording();
    if (!p.host->finish()) {
        *err_ << "laptown: store: the last changes could not be written to " << p.host->store_where() << " ("
              << p.host->last_failure() << ")\n";
        return kDesktopStore;
    }
    return kDesktopOk;
}

int run_desktop(int argc, char** argv, std::ostream& out, std::ostream& err) {
    std::string why;
    auto options = parse_desktop_options(argc, argv, &why);
    if (!options) {
        err << "laptown: " << why << "\n";
        return kDesktopBadArguments;
    }
    if (options->help) {
        out << kDesktopHelp;
        return kDesktopOk;
    }
    if (options->version) {
        out << "laptown " << LT_VERSION << "\n";
        return kDesktopOk;
    }
    if (options->transfer) return run_save_transfer(*options->transfer, options->store_path, "laptown", err);
    int status = kDesktopOk;
    auto game = DesktopGame::start(*options, err, &status);
    if (!game) return status;
    while (game->frame()) {
    }
    return game->finish();
}

}  // namespace lt
