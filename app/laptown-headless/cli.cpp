// The headless command-line tool.
#include "app/laptown-headless/cli.h"

#include "app/common/save_transfer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/text.h"
#include "engine/core/world.h"
#include "engine/data/dump.h"
#include "engine/data/limits.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/headless/headless.h"
#include "engine/run/scene_manager.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/store.h"
#include "engine/register_engine.h"
#include "engine/replay/replay.h"
#include "engine/render/offscreen.h"
#include "engine/render/picture.h"
#include "engine/render/render_system.h"
#include "engine/ui/press.h"
#include "game/register_game.h"

namespace lt {

namespace {

// A script's time as its author wrote it: "30", "2.5", "0.016" (never "3e+01").
std::string seconds_text(double seconds) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    std::string text = buf;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

constexpr const char* kHelp = R"(laptown-headless: runs laptown's game loop with no window.

Usage: laptown-headless [flags]

  --scene N          start in build index N instead of the boot scene (default 0)
  --store PATH       the progress store file; :memory: keeps it in memory only
                     (default $XDG_DATA_HOME/laptown/progress.sqlite)
  --fresh            empty the store before starting
  --set KEY=VALUE    write a key before the first scene loads; repeatable; a VALUE with a '.'
                     is a float, otherwise an integer
  --dt SECONDS       fixed frame time (default 1/60)
  --seconds S        how long to run, in simulated seconds (default 10)
  --frames N         how long to run, in frames (instead of --seconds)
  --screen WxH       screen size in pixels, for UI layout and touch positions (default 1080x1920)
  --seed N           seed of the game's random numbers (default 1)
  --input FILE       scripted input: a JSON array of events, each with "at" (seconds) and one of
                     "tap": [x, y], "press": "<UI object path or name>", "down"/"move"/"up": [x, y]
                     (with "finger": 0..9); positions in screen pixels, origin top-left; a press
                     taps the centre of that object as a finger would; one whose object is hidden,
                     not interactable or covered does nothing and says so on stderr, and one whose
                     object is missing or ambiguous when it comes stops the run with status 2
  --dump-store       at the end, print the whole store as one line of JSON
  --dump-scene       at the end, print every object of the active scene as one line of JSON
  --watch KEYS       comma-separated keys; print "t=<seconds> <KEY>=<value>" on each change
  --screenshot PATH  at the end, render the last frame to a PNG at the --screen size, offscreen
                     (software GL is fine, no display needed); status 5 when it cannot
  --log              engine log lines to stderr
  --data DIR         the folder holding scenes/ (default: the source tree it was built from)
  --export-save FILE instead of playing, write the progress of the --store to FILE, a save file
                     (JSON; the sound, music and vibration settings are left out)
  --import-save FILE instead of playing, replace the progress of the --store with FILE's; a file
                     that is not a whole save is refused (status 2) and changes nothing
  --record FILE      write what this run plays to FILE, a replay: the store at the start, the
                     seed, the scene, the screen, every frame's dt, every finger event with its
                     frame, and a hash of the store each simulated second
  --replay FILE      play a replay back frame for frame (its store in memory, its seed, scene,
                     screen and dt; --store, --fresh, --set, --scene, --seed, --dt, --screen,
                     --seconds and --input are refused beside it); a store that parts from the
                     recording stops the run with one line naming the first frame and second
                     whose hash differs, status 6; a file that is no whole replay is status 2
  --at SECONDS       with --replay: stop at the first frame at or after SECONDS of simulated
                     time (or --frames N: after N frames), to dump or draw that moment
  --help             this text
  --version          the version

Output: only what was asked for goes to stdout (watch lines while running, then the store dump,
then the scene dump); messages and log lines go to stderr.

The store: one copy of the game at a time plays on a store file (a lock beside it,
PATH.lock); a second copy on the same file says so on stderr and exits with status 4, so
give it another --store. While the store cannot be written the picture shows "Progress is
not being saved", stderr says so once, and the write is retried every second.

Save files: --export-save and --import-save take the store's lock as the game does, so they are
refused (status 4) while a copy of the game plays on that store.

Exit status: 0 done; 2 bad arguments; 3 scene data error; 4 store error it could not recover from
(the store is in use by another copy, cannot be opened, or the last changes could not be
written: the dumps and the screenshot asked for still come); 5 the screenshot could not be
drawn or written; 6 a --replay did not reach the recorded store.
)";

struct Options {
    int scene = 0;
    std::string store_path;
    bool fresh = false;
    std::vector<std::pair<std::string, StoreValue>> sets;
    float dt = 1.0f / 60.0f;
    double seconds = 10.0;
    std::optional<long long> frames;
    vec2 screen{1080.0f, 1920.0f};
    std::uint64_t seed = 1;
    std::string input;
    bool dump_store = false;
    bool dump_scene = false;
    std::vector<std::string> watch;
    std::string screenshot;
    bool log = false;
    std::string data_dir = LT_DEFAULT_DATA_DIR;
    bool help = false;
    bool version = false;
    std::optional<SaveTransferRequest> transfer;
    std::string record;
    std::string replay;
    std::optional<double> at;
    std::vector<std::string> played_flags;  // flags that choose what is played, refused beside --replay
};

struct ArgError {
    std::string message;
};

bool parse_int(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end || v < min || v > max) return false;
    out = v;
    return true;
}

bool parse_double(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (*end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::optional<ArgError> parse(int argc, char** argv, Options& o) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inline_value;
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inline_value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
        }
        auto value = [&]() -> std::optional<std::string> {
            if (inline_value) return inline_value;
            if (i + 1 < args.size()) return args[++i];
            return std::nullopt;
        };
        auto need = [&](const char* what) -> std::string {
            auto v = value();
            if (!v) throw ArgError{flag + ": expects " + what};
            return *v;
        };
        auto no_value = [&] {
            if (inline_value) throw ArgError{flag + ": takes no value"};
        };
        try {
            for (const char* f : {"--store", "--fresh", "--set", "--scene", "--seed", "--dt", "--screen", "--seconds", "--input"})
                if (flag == f) o.played_flags.push_back(flag);
            if (flag == "--help" || flag == "-h") {
                no_value();
                o.help = true;
            } else if (flag == "--version") {
                no_value();
                o.version = true;
            } else if (flag == "--scene") {
                long long n;
                const std::string v = need("a build index (0 or more)");
                if (!parse_int(v, 0, 1000, n)) throw ArgError{"--scene: expects a build index (0 or more), got '" + v + "'"};
                o.scene = static_cast<int>(n);
            } else if (flag == "--store") {
                o.store_path = need("a file path or :memory:");
                if (o.store_path.empty()) throw ArgError{"--store: expects a file path or :memory:, got ''"};
            } else if (flag == "--fresh") {
                no_value();
                o.fresh = true;
            } else if (flag == "--set") {
                const std::string v = need("KEY=VALUE");
                const auto eq = v.find('=');
                if (eq == std::string::npos || eq == 0)
                    throw ArgError{"--set: expects KEY=VALUE (for example Money=500 or speedC01=0.5), got '" + v + "'"};
                const std::string key = v.substr(0, eq), text = v.substr(eq + 1);
                if (text.find('.') != std::string::npos) {
                    double d;
                    if (!parse_double(text, d) || std::fabs(d) > 3.4e38)
                        throw ArgError{"--set " + key + ": expects a float value, got '" + text + "'"};
                    o.sets.emplace_back(key, StoreValue::of_float(static_cast<float>(d)));
                } else {
                    long long n;
                    if (!parse_int(text, INT32_MIN, INT32_MAX, n))
                        throw ArgError{"--set " + key + ": expects a 32-bit integer (or a float with a '.'), got '" + text + "'"};
                    o.sets.emplace_back(key, StoreValue::of_int(static_cast<std::int32_t>(n)));
                }
            } else if (flag == "--dt") {
                double d;
                const std::string v = need("seconds");
                if (!parse_double(v, d) || d <= 0 || d > 1) throw ArgError{"--dt: expects seconds in (0, 1], got '" + v + "'"};
                o.dt = static_cast<float>(d);
            } else if (flag == "--seconds") {
                double d;
                const std::string v = need("seconds");
                if (!parse_double(v, d) || d < 0 || d > 1e7) throw ArgError{"--seconds: expects seconds (0 or more), got '" + v + "'"};
                o.seconds = d;
            } else if (flag == "--frames") {
                long long n;
                const std::string v = need("a number of frames");
                if (!parse_int(v, 0, 1000000000LL, n)) throw ArgError{"--frames: expects a number of frames (0 or more), got '" + v + "'"};
                o.frames = n;
            } else if (flag == "--screen") {
                const std::string v = need("WxH");
                const auto x = v.find('x');
                long long w, h;
                if (x == std::string::npos || !parse_int(v.substr(0, x), 1, 16384, w) ||
                    !parse_int(v.substr(x + 1), 1, 16384, h))
                    throw ArgError{"--screen: expects WIDTHxHEIGHT in pixels (for example 1080x1920), got '" + v + "'"};
                o.screen = {static_cast<float>(w), static_cast<float>(h)};
            } else if (flag == "--seed") {
                long long n;
                const std::string v = need("an integer");
                if (!parse_int(v, 0, INT64_MAX, n)) throw ArgError{"--seed: expects an integer (0 or more), got '" + v + "'"};
                o.seed = static_cast<std::uint64_t>(n);
            } else if (flag == "--input") {
                o.input = need("a JSON file");
            } else if (flag == "--dump-store") {
                no_value();
                o.dump_store = true;
            } else if (flag == "--dump-scene") {
                no_value();
                o.dump_scene = true;
            } else if (flag == "--watch") {
                const std::string v = need("comma-separated keys");
                std::stringstream ss(v);
                std::string key;
                while (std::getline(ss, key, ','))
                    if (!key.empty()) o.watch.push_back(key);
                if (o.watch.empty()) throw ArgError{"--watch: expects comma-separated keys, got '" + v + "'"};
            } else if (flag == "--screenshot") {
                o.screenshot = need("a PNG path");
            } else if (flag == "--log") {
                no_value();
                o.log = true;
            } else if (flag == "--record") {
                o.record = need("a file path");
                if (o.record.empty()) throw ArgError{"--record: expects a file path, got ''"};
            } else if (flag == "--replay") {
                o.replay = need("a replay file");
            } else if (flag == "--at") {
                double d;
                const std::string v = need("seconds");
                if (!parse_double(v, d) || d < 0 || d > 1e7) throw ArgError{"--at: expects seconds (0 or more), got '" + v + "'"};
                o.at = d;
            } else if (flag == "--data") {
                o.data_dir = need("a folder");
            } else if (flag == "--export-save" || flag == "--import-save") {
                const std::string v = need("the path of a save file");
                if (o.transfer) throw ArgError{second_transfer_flag_error()};
                std::string why;
                o.transfer = flag == "--export-save" ? parse_export_save_flag(v, &why) : parse_import_save_flag(v, &why);
                if (!o.transfer) throw ArgError{why};
            } else {
                return ArgError{"unknown argument '" + args[i] + "' (see --help)"};
            }
        } catch (const ArgError& e) {
            return e;
        }
    }
    if (!o.replay.empty() && !o.played_flags.empty())
        return ArgError{o.played_flags.front() + ": a --replay plays what it recorded; it takes no " + o.played_flags.front()};
    if (o.at && o.replay.empty()) return ArgError{"--at: needs a --replay"};
    if (o.at && o.frames) return ArgError{"--at: give --at or --frames, not both"};
    return std::nullopt;
}

// Frames to play of a replay: all of them, the first N, or up to the first frame at or after a time
// (stepped as the world steps it); -1 when the replay is shorter.
long long replay_frames(const Replay& r, std::optional<long long> frames, std::optional<double> at) {
    if (frames) return *frames <= r.frames ? *frames : -1;
    if (!at) return r.frames;
    double now = 0.0;
    long long n = 0;
    for (const auto& [count, dt] : r.dt)
        for (long long i = 0; i < count; ++i) {
            if (now >= *at - 1e-9) return n;
            now += static_cast<double>(dt);
            ++n;
        }
    return now >= *at - 1e-9 ? n : -1;
}

std::string replay_seconds(const Replay& r) {
    double now = 0.0;
    for (const auto& [count, dt] : r.dt)
        for (long long i = 0; i < count; ++i) now += static_cast<double>(dt);
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", now);
    return text;
}

std::string value_text(const std::optional<StoreValue>& v) {
    if (!v) return "0";
    return v->type == StoreType::integer ? std::to_string(v->i) : shortest_float(v->f);
}

}  // namespace

int run_headless(int argc, char** argv, std::ostream& out, std::ostream& err, void (*more_types)(Registry&)) {
    Options o;
    if (auto e = parse(argc, argv, o)) {
        err << "laptown-headless: " << e->message << "\n";
        return kExitBadArguments;
    }
    if (o.help) {
        out << kHelp;
        return kExitOk;
    }
    if (o.version) {
        out << "laptown-headless " << LT_VERSION << "\n";
        return kExitOk;
    }
    if (o.transfer) return run_save_transfer(*o.transfer, o.store_path, "laptown-headless", err);
    // Only a screenshot needs GL; it is set up before the run so a machine without it fails fast.
    constexpr int kExitScreenshot = 5;
    std::unique_ptr<OffscreenRenderer> offscreen;
    if (!o.screenshot.empty()) {
        std::string why;
        offscreen = OffscreenRenderer::create(Assets(o.data_dir), glm::ivec2(o.screen), 1, &why);
        if (!offscreen) {
            err << "laptown-headless: --screenshot: " << why << "\n";
            return kExitScreenshot;
        }
    }

    std::optional<ScriptedInput> script;
    if (!o.input.empty()) {
        std::string why;
        const auto text = Assets("").read(o.input, &why, limits::kMaxFileBytes);
        if (!text) {
            err << "laptown-headless: --input: " << why << "\n";
            return kExitBadArguments;
        }
        script = ScriptedInput::parse(o.input, *text, &why);
        if (!script) {
            err << "laptown-headless: --input: " << why << "\n";
            return kExitBadArguments;
        }
    }

    // A replay brings what it plays: its store (kept in memory), seed, scene and screen.
    std::optional<Replay> replay;
    if (!o.replay.empty()) {
        std::string why;
        const auto text = Assets("").read(o.replay, &why, kMaxReplayBytes);
        if (text) replay = Replay::parse(o.replay, *text, &why);
        if (!replay) {
            err << "laptown-headless: --replay: " << why << "\n";
            return kExitBadArguments;
        }
        o.scene = replay->scene;
        o.seed = replay->seed;
        o.screen = replay->screen;
        o.store_path = ":memory:";
    }
    // A recording that could not be kept is found out before the run, not after it.
    std::optional<std::ofstream> record_file;
    if (!o.record.empty()) {
        record_file.emplace(o.record, std::ios::binary | std::ios::trunc);
        if (!*record_file) {
            err << "laptown-headless: --record: cannot write " << o.record << "\n";
            return kExitBadArguments;
        }
    }

    // The build list before the store: a --scene the build does not have is a bad argument, and
    // nothing is opened for it.
    const auto assets = std::make_shared<Assets>(o.data_dir);
    std::vector<std::string> build;
    {
        std::string why;
        auto files = read_build_list(*assets, &why);
        if (!files) {
            err << "laptown-headless: " << why << "\n";
            return kExitSceneData;
        }
        build = std::move(*files);
    }
    if (static_cast<std::size_t>(o.scene) >= build.size()) {
        err << "laptown-headless: --scene: no scene at build index " << o.scene << ": the build has " << build.size()
            << (build.size() == 1 ? " scene" : " scenes") << " (0 to " << build.size() - 1 << ")\n";
        return kExitBadArguments;
    }

    // The store first: a store that cannot be used at all stops the run before anything is loaded.
    Store store;
    Log log;
    std::optional<SqliteStore> backend;
    const std::string store_path = o.store_path.empty() ? default_store_path() : o.store_path;
    if (o.log) log.set_sink([&err](LogLevel, std::string_view line) { err << line << "\n"; });
    if (store_path != ":memory:") {
        std::string why;
        backend = SqliteStore::open(store_path, store, log, &why);
        if (!backend) {
            err << "laptown-headless: store: " << why << "\n";
            return kExitStore;
        }
    }
    if (o.fresh) store.delete_all();
    if (replay) load_replay_store(*replay, store);
    for (const auto& [key, value] : o.sets) {
        if (value.type == StoreType::integer)
            store.set_int(key, value.i);
        else
            store.set_float(key, value.f);
    }

    World world(store);
    for (const auto& line : log.lines()) world.log().info(line);
    if (o.log) world.log().set_sink([&err](LogLevel, std::string_view line) { err << line << "\n"; });
    register_engine_types(world.types());
    install_engine_systems(world);
    game::register_game_types(world.types());
    if (more_types) more_types(world.types());
    RenderSystem* shots = offscreen ? &offscreen->install(world) : nullptr;
    world.random().reseed(o.seed);
    world.input().set_screen_size(o.screen);
    if (replay) world.input().set_safe_insets(replay->insets);
    std::optional<ReplayRecorder> recorder;
    if (record_file) recorder.emplace(world, o.scene, o.seed);
    world.scenes().set_assets(assets);
    world.scenes().set_build(std::move(build));
    std::vector<std::string> errors;
    if (!world.scenes().load_now(o.scene, &errors)) {
        for (const auto& e : errors) err << e << "\n";
        return kExitSceneData;
    }

    std::vector<std::optional<StoreValue>> watched;
    for (const auto& key : o.watch) watched.push_back(store.find(key));

    // About once a second of simulated time, at every scene change and at the end.
    std::optional<StoreFlusher> flusher;
    if (backend) flusher.emplace(*backend, store);
    // While writes fail the picture says so, stderr says so once, and every second retries.
    bool failing = false;
    auto after_flush = [&] {
        if (!flusher || flusher->failing() == failing) return;
        failing = flusher->failing();
        world.set_notice(failing ? kNotSavingNotice : "");
        if (failing)
            err << "laptown-headless: store: progress is not being saved to " << store_path << " ("
                << backend->last_failure() << "); retrying every second\n";
        else
            err << "laptown-headless: store: saving to " << store_path << " works again\n";
    };

    long long frames =
        o.frames ? *o.frames : static_cast<long long>(std::ceil(o.seconds / static_cast<double>(o.dt) - 1e-6));
    std::optional<ReplayPlayer> player;
    std::optional<ReplayPlayer::Mismatch> mismatch;
    if (replay) {
        frames = replay_frames(*replay, o.frames, o.at);
        if (frames < 0) {
            err << "laptown-headless: " << (o.at ? "--at" : "--frames") << ": " << o.replay << " holds "
                << replay->frames << " frames (" << replay_seconds(*replay) << " s)\n";
            return kExitBadArguments;
        }
        player.emplace(*replay, world);
        mismatch = player->check_start();
    }
    std::uint64_t swaps = world.scenes().swaps();
    char line[64];
    for (long long f = 0; f < frames && !mismatch; ++f) {
        const float dt = player ? player->before_step() : o.dt;
        // A press names its target by path or name; which objects exist is known only when it comes.
        std::string press_error;
        if (script)
            script->apply(world.time().now + static_cast<double>(dt), world.input(), [&](const ScriptedEvent& e) {
                if (!press_error.empty()) return;
                std::string why;
                const std::string at = seconds_text(e.at);
                switch (press(world, e.target, &why)) {
                    case PressResult::tapped: break;
                    // The run goes on, as a player's would; the script's author learns which press
                    // missed and why.
                    case PressResult::did_nothing:
                        err << "laptown-headless: --input: \"press\" " << e.target << " at " << at
                            << " s did nothing: " << why << "\n";
                        break;
                    case PressResult::no_target: press_error = "\"press\" at " + at + " s: " + why; break;
                }
            });
        if (!press_error.empty()) {
            if (flusher) flusher->flush_now();  // as on any quit: what ran so far is kept
            out.flush();
            err << "laptown-headless: --input: " << press_error << "\n";
            if (record_file) {  // a run its script stopped is no recording to keep
                record_file->close();
                std::remove(o.record.c_str());
            }
            return kExitBadArguments;
        }
        if (shots && f + 1 == frames) shots->capture_next(offscreen->target());  // drawn at step 7
        if (recorder) recorder->before_step(dt);
        world.step(dt);
        if (recorder) recorder->after_step();
        if (player) mismatch = player->after_step();
        for (std::size_t k = 0; k < o.watch.size(); ++k) {
            auto now = store.find(o.watch[k]);
            if (now == watched[k]) continue;
            watched[k] = now;
            std::snprintf(line, sizeof line, "t=%.4f ", world.time().now);
            out << line << o.watch[k] << "=" << value_text(now) << "\n";
        }
        if (flusher && world.scenes().swaps() != swaps) {
            swaps = world.scenes().swaps();
            flusher->flush_now();
        } else if (flusher) {
            flusher->tick(world.time().now);
        }
        after_flush();
    }
    // A failed write is retried while the run goes on; one that still fails at the end loses data.
    // What was asked for is still printed and drawn: it is what the run did.
    const bool saved = !flusher || flusher->flush_now();
    if (!saved) {
        err << "laptown-headless: store: the last changes could not be written to " << store_path << " ("
            << backend->last_failure() << ")\n";
    }
    if (mismatch)
        err << "laptown-headless: --replay: " << o.replay << ": the store differs from the recording at frame "
            << mismatch->frame << " (second " << mismatch->second << ")\n";
    if (recorder) {
        *record_file << recorder->finish().to_json();
        record_file->close();
        if (!*record_file) {
            err << "laptown-headless: --record: cannot write " << o.record << "\n";
            if (saved) return kExitBadArguments;
        }
    }
    if (o.dump_store) out << dump_store(store).dump() << "\n";
    if (o.dump_scene) out << dump_scene(world).dump() << "\n";
    out.flush();
    if (offscreen) {
        auto picture = shots->take_capture();
        if (!picture) picture = offscreen->render(world);  // no frame was run
        std::string why;
        if (!write_png(*picture, o.screenshot, &why)) {
            err << "laptown-headless: --screenshot: " << why << "\n";
            return saved ? kExitScreenshot : kExitStore;
        }
    }
    if (!saved) return kExitStore;
    if (mismatch) return kExitReplayDiffers;
    return kExitOk;
}

}  // namespace lt
