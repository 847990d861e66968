// The headless command-line tool.
#include "app/laptown-headless/cli.h"

#include "app/common/flags.h"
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
#include "engine/data/limits.h"
#include "engine/host/host.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/headless/headless.h"
#include "engine/render/offscreen.h"
#include "engine/render/picture.h"
#include "engine/render/render_system.h"
#include "engine/replay/replay.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/store.h"
#include "engine/ui/press.h"
#include "engine/world/dump.h"
#include "engine/world/scene_manager.h"
#include "engine/world/world.h"
#include "game/register_game.h"

namespace lt {

namespace {

// A script's time as its author wrote it: "30", "2.5", "0.016" (never "3e+01").
std::string seconds_text(double seconds) {
    // Three decimals are printed first and the padding is then cut off: 2.5 becomes "2.500", then
    // "2.5". Anything finer than a millisecond is rounded away. If a value were too long for the
    // buffer, snprintf would cut it short and still end it with a null.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    std::string text = buf;
    while (!text.empty() && text.back() == '0') text.pop_back();
    // The zero stripping stops at the decimal point, so 30 goes "30.000", "30.", "30" and keeps
    // the zero of its whole part.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// A raw string printed unchanged by --help. Its defaults repeat the initial values in Options and
// its exit statuses repeat the returns of run_headless, so a change to one side has to be made to
// the other as well.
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

// What parse fills in and run_headless works from. The initial values here are what a flag left
// off the command line means. The flags shared with other tools land in CommonOptions through
// read_common_flag.
struct Options : CommonOptions {
    // Kept in command-line order and written in that order before the first scene loads, so for a
    // repeated key the later --set is written last.
    std::vector<std::pair<std::string, StoreValue>> sets;
    float dt = 1.0f / 60.0f;
    double seconds = 10.0;
    vec2 screen{1080.0f, 1920.0f};
    std::uint64_t seed = 1;
    std::string input;
    bool dump_store = false;
    bool dump_scene = false;
    std::vector<std::string> watch;
    std::string screenshot;
    std::string record;
    std::string replay;
    // Optional rather than a plain zero, because --at 0 is a real request (stop before the first
    // frame) and differs from giving no --at.
    std::optional<double> at;
    std::vector<std::string> played_flags;  // flags that choose what is played, refused beside --replay

    // data_dir belongs to the base struct, so its default is assigned in the constructor body. It
    // runs before parse, which lets a flag replace it.
    Options() { data_dir = LT_DEFAULT_DATA_DIR; }
};

// Returns nothing on success and the error otherwise. A bad flag is thrown as a FlagError from
// inside the loop and caught at the end, so the caller sees a return value and no exception of
// that type. After an error the options may be half filled and are not to be used. Rules between
// flags are checked after the loop, which makes them independent of the order in which the flags
// were given.
std::optional<FlagError> parse(int argc, char** argv, Options& o) {
    FlagReader r(argc, argv);
    try {
        while (r.next()) {
            // This has to come before read_common_flag: a flag consumed there goes straight to the
            // next round of the loop and would otherwise not be noted as one that clashes with
            // --replay.
            for (const char* f : {"--store", "--fresh", "--set", "--scene", "--seed", "--dt", "--screen", "--seconds", "--input"})
                if (r.flag() == f) o.played_flags.push_back(r.flag());
            if (read_common_flag(r, o)) continue;
            const std::string& flag = r.flag();
            if (flag == "--set") {
                const std::string v = r.value("KEY=VALUE");
                const auto eq = v.find('=');
                // The split is at the first '=', so "A=b=c" has the key A and the value "b=c". An
                // '=' in first place would leave an empty key and is refused.
                if (eq == std::string::npos || eq == 0)
                    throw FlagError{"--set: expects KEY=VALUE (for example Money=500 or speedC01=0.5), got '" + v + "'"};
                const std::string key = v.substr(0, eq), text = v.substr(eq + 1);
                // The type follows the spelling and not the size of the number: "5" is stored as
                // an integer and "5.0" as a float. A value such as "1e3" has no '.', so it is read
                // by the integer branch.
                if (text.find('.') != std::string::npos) {
                    double d;
                    // The bound lies just under the largest finite float, so the narrowing cast
                    // below cannot turn a large double into infinity.
                    if (!parse_flag_double(text, d) || std::fabs(d) > 3.4e38)
                        throw FlagError{"--set " + key + ": expects a float value, got '" + text + "'"};
                    o.sets.emplace_back(key, StoreValue::of_float(static_cast<float>(d)));
                } else {
                    long long n;
                    // The range check is made on a 64-bit number, so the cast to 32 bits below
                    // loses nothing.
                    if (!parse_flag_int(text, INT32_MIN, INT32_MAX, n))
                        throw FlagError{"--set " + key + ": expects a 32-bit integer (or a float with a '.'), got '" + text + "'"};
                    o.sets.emplace_back(key, StoreValue::of_int(static_cast<std::int32_t>(n)));
                }
            } else if (flag == "--dt") {
                double d;
                const std::string v = r.value("seconds");
                // The upper bound of 1 is allowed and 0 is not: the length of a run in frames is
                // worked out as --seconds divided by this value.
                if (!parse_flag_double(v, d) || d <= 0 || d > 1) throw FlagError{"--dt: expects seconds in (0, 1], got '" + v + "'"};
                o.dt = static_cast<float>(d);
            } else if (flag == "--seconds") {
                double d;
                const std::string v = r.value("seconds");
                if (!parse_flag_double(v, d) || d < 0 || d > 1e7) throw FlagError{"--seconds: expects seconds (0 or more), got '" + v + "'"};
                o.seconds = d;
            } else if (flag == "--screen") {
                const std::string v = r.value("WxH");
                const auto x = v.find('x');
                long long w, h;
                // With no 'x' the test ends at its first term, before the position is used to cut
                // the string. "1080x1920" gives 1080 and 1920, while "1x2x3" would hand "2x3" to
                // the height.
                if (x == std::string::npos || !parse_flag_int(v.substr(0, x), 1, 16384, w) ||
                    !parse_flag_int(v.substr(x + 1), 1, 16384, h))
                    throw FlagError{"--screen: expects WIDTHxHEIGHT in pixels (for example 1080x1920), got '" + v + "'"};
                o.screen = {static_cast<float>(w), static_cast<float>(h)};
            } else if (flag == "--seed") {
                long long n;
                const std::string v = r.value("an integer");
                // The number is read as a signed 64-bit value, so seeds run from 0 to INT64_MAX
                // although the field is unsigned.
                if (!parse_flag_int(v, 0, INT64_MAX, n)) throw FlagError{"--seed: expects an integer (0 or more), got '" + v + "'"};
                o.seed = static_cast<std::uint64_t>(n);
            } else if (flag == "--input") {
                o.input = r.value("a JSON file");
            } else if (flag == "--dump-store") {
                r.no_value();
                o.dump_store = true;
            } else if (flag == "--dump-scene") {
                r.no_value();
                o.dump_scene = true;
            } else if (flag == "--watch") {
                const std::string v = r.value("comma-separated keys");
                std::stringstream ss(v);
                std::string key;
                // Empty pieces are dropped, so "A,,B" watches two keys. A second --watch adds to
                // the list instead of replacing it.
                while (std::getline(ss, key, ','))
                    if (!key.empty()) o.watch.push_back(key);
                if (o.watch.empty()) throw FlagError{"--watch: expects comma-separated keys, got '" + v + "'"};
            } else if (flag == "--screenshot") {
                o.screenshot = r.value("a PNG path");
            } else if (flag == "--record") {
                o.record = r.value("a file path");
                // Later code takes an empty path to mean that no recording was asked for, so an
                // empty one is refused here instead of being silently ignored.
                if (o.record.empty()) throw FlagError{"--record: expects a file path, got ''"};
            } else if (flag == "--replay") {
                o.replay = r.value("a replay file");
            } else if (flag == "--at") {
                double d;
                const std::string v = r.value("seconds");
                if (!parse_flag_double(v, d) || d < 0 || d > 1e7) throw FlagError{"--at: expects seconds (0 or more), got '" + v + "'"};
                o.at = d;
            } else {
                r.unknown();
            }
        }
    } catch (const FlagError& e) {
        return e;
    }
    // The replay decides its own store, seed, scene, screen and frame times, so a flag choosing
    // one of these is refused rather than overridden. The message names the first such flag given.
    if (!o.replay.empty() && !o.played_flags.empty())
        return FlagError{o.played_flags.front() + ": a --replay plays what it recorded; it takes no " + o.played_flags.front()};
    if (o.at && o.replay.empty()) return FlagError{"--at: needs a --replay"};
    // Both flags say where a replay stops, and replay_frames would let the frame count win without
    // a word.
    if (o.at && o.frames) return FlagError{"--at: give --at or --frames, not both"};
    return std::nullopt;
}

// Frames to play of a replay: all of them, the first N, or up to the first frame at or after a time
// (stepped as the world steps it); -1 when the replay is shorter.
long long replay_frames(const Replay& r, std::optional<long long> frames, std::optional<double> at) {
    // Asking for exactly the recorded number of frames is fine; one more gives -1, which the
    // caller reports as a bad argument.
    if (frames) return *frames <= r.frames ? *frames : -1;
    if (!at) return r.frames;
    double now = 0.0;
    long long n = 0;
    // The recording keeps frame times as runs of (count, dt). They are added up frame by frame in
    // double precision rather than multiplied, so that rounding builds up as it does in play. With
    // a run of four frames of 0.5 s and a target of 1.0 s, the time goes 0, 0.5, 1.0 and the
    // answer is 2 frames.
    for (const auto& [count, dt] : r.dt)
        for (long long i = 0; i < count; ++i) {
            // The time is tested before a frame is counted, so a target of 0 gives 0 frames. The
            // small tolerance keeps a sum that rounding left a hair under the target from costing
            // one more frame.
            if (now >= *at - 1e-9) return n;
            now += static_cast<double>(dt);
            ++n;
        }
    // The loop tests the time before each frame, so the moment after the last one is tested here.
    // A target equal to the full length therefore plays the whole replay.
    return now >= *at - 1e-9 ? n : -1;
}

// The recorded length for the error message about a --at or --frames beyond the end, summed the
// same way as in replay_frames so that the two agree.
std::string replay_seconds(const Replay& r) {
    double now = 0.0;
    for (const auto& [count, dt] : r.dt)
        for (long long i = 0; i < count; ++i) now += static_cast<double>(dt);
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", now);
    return text;
}

// A key that is not in the store prints as 0, the same text as a stored integer 0. The watch loop
// compares the optional values themselves, so a key going from absent to 0 still counts as a
// change.
std::string value_text(const std::optional<StoreValue>& v) {
    if (!v) return "0";
    return v->type == StoreType::integer ? std::to_string(v->i) : shortest_float(v->f);
}

}  // namespace

// Runs the tool from arguments to exit status. Arguments, script, replay and recording file are
// checked before the host opens the store, so a mistake in them leaves the store untouched. Then
// the world is built, the first scene loaded, the frames stepped, the store finished and the
// requested output produced. Results go to out and messages to err. more_types may be null;
// otherwise it is passed to the host as a further type registration.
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
    // A transfer replaces the run: its result is the exit status, and no host or world is made.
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

    // Stays empty without --input, and the frame loop then skips scripted events altogether. A
    // file that cannot be read and one that cannot be parsed both end in the bad-arguments status.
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
        // One test covers both failures: an unread file leaves replay empty with the reason from
        // the read, and a bad one leaves it empty with the reason from the parser.
        if (!replay) {
            err << "laptown-headless: --replay: " << why << "\n";
            return kExitBadArguments;
        }
        // Nothing the user chose is lost by these assignments, because parse has already refused
        // the matching flags beside --replay.
        o.scene = replay->scene;
        o.seed = replay->seed;
        o.screen = replay->screen;
        // With this path no SQLite backend is set below, so playing a recording does not touch the
        // player's progress file.
        o.store_path = ":memory:";
    }
    // A recording that could not be kept is found out before the run, not after it.
    std::optional<std::ofstream> record_file;
    if (!o.record.empty()) {
        // Opening truncates, so an existing file at this path is emptied now. It comes after the
        // replay has been read into memory. The stream stays open until the recording is written
        // at the end.
        record_file.emplace(o.record, std::ios::binary | std::ios::trunc);
        if (!*record_file) {
            err << "laptown-headless: --record: cannot write " << o.record << "\n";
            return kExitBadArguments;
        }
    }

    // The build list before the store, and the store before anything is loaded: a --scene the build
    // does not have is a bad argument and opens nothing, a store that cannot be used stops the run.
    const std::string store_path = o.store_path.empty() ? default_store_path() : o.store_path;
    HostOptions ho;
    ho.data_dir = o.data_dir;
    ho.scene = o.scene;
    // Leaving the backend unset is what keeps the store in memory. The callbacks given to the host
    // capture locals by reference; those locals are declared before host and so are destroyed
    // after it.
    if (store_path != ":memory:")
        ho.backend = [&store_path](Store& into, Log& log, std::string* why) {
            return open_sqlite_backend(store_path, into, log, why);
        };
    ho.fresh = o.fresh;
    // Prepares the store before there is a world. The replay's store and the --set values do not
    // mix, since parse refuses --set beside --replay.
    ho.before_world = [&o, &replay](Store& store) {
        if (replay) load_replay_store(*replay, store);
        for (const auto& [key, value] : o.sets) {
            if (value.type == StoreType::integer)
                store.set_int(key, value.i);
            else
                store.set_float(key, value.f);
        }
    };
    ho.seed = o.seed;
    ho.screen = o.screen;
    if (more_types) ho.more_types.push_back(more_types);
    // Filled in when the host calls install, and null for a run without a screenshot. The frame
    // loop uses that to tell whether a capture is wanted.
    RenderSystem* shots = nullptr;
    if (offscreen) ho.install = [&](World& world) { shots = &offscreen->install(world); };
    if (o.log) ho.log_sink = [&err](LogLevel, std::string_view line) { err << line << "\n"; };
    Host::Failure failure = Host::Failure::none;
    std::string why;
    // The options are moved into the host, so ho must not be read after this call.
    auto host = Host::open(GameModule{&game::register_game_types}, std::move(ho), &failure, &why);
    if (!host) {
        // A scene missing from the build is the user's mistake (status 2) and a store that cannot
        // be used is status 4. Whatever else stops the host is reported as a scene data error,
        // status 3.
        switch (failure) {
            case Host::Failure::bad_scene: err << "laptown-headless: --scene: " << why << "\n"; return kExitBadArguments;
            case Host::Failure::store: err << "laptown-headless: store: " << why << "\n"; return kExitStore;
            default: err << "laptown-headless: " << why << "\n"; return kExitSceneData;
        }
    }
    World& world = host->build_world();
    Store& store = host->store();
    if (replay) {
        // The recorded insets and device are put in place before the first scene loads, so that
        // its objects start under the recorded conditions.
        world.input().set_safe_insets(replay->insets);
        offer_recorded_device(*replay, world);
    }
    std::optional<ReplayRecorder> recorder;
    // Attached before load_first_scene, because a recording begins with the store as it was at the
    // start, ahead of anything the first scene does to it.
    if (record_file) recorder.emplace(world, o.scene, o.seed);
    std::vector<std::string> errors;
    if (!host->load_first_scene(&errors)) {
        for (const auto& e : errors) err << e << "\n";  // each names its file and object
        return kExitSceneData;
    }

    std::vector<std::optional<StoreValue>> watched;
    // The starting values are taken after the first scene has loaded, so --set values and whatever
    // loading changed are not printed as changes. The entries run parallel to o.watch and are
    // matched by index.
    for (const auto& key : o.watch) watched.push_back(store.find(key));

    // About once a second of simulated time, at every scene change and at the end. While writes
    // fail the picture says so, stderr says so once, and every second retries.
    auto said = [&](Persistence::Change change) {
        if (change == Persistence::Change::failing)
            err << "laptown-headless: store: progress is not being saved to " << store_path << " ("
                << host->last_failure() << "); retrying every second\n";
        else if (change == Persistence::Change::recovered)
            err << "laptown-headless: store: saving to " << store_path << " works again\n";
    };

    long long frames =
        o.frames ? *o.frames : static_cast<long long>(std::ceil(o.seconds / static_cast<double>(o.dt) - 1e-6));
    std::optional<ReplayPlayer> player;
    std::optional<ReplayPlayer::Mismatch> mismatch;
    if (replay) {
        // The count from --seconds does not apply to a replay. Its own length does, or the earlier
        // stop asked for with --frames or --at.
        frames = replay_frames(*replay, o.frames, o.at);
        if (frames < 0) {
            err << "laptown-headless: " << (o.at ? "--at" : "--frames") << ": " << o.replay << " holds "
                << replay->frames << " frames (" << replay_seconds(*replay) << " s)\n";
            return kExitBadArguments;
        }
        player.emplace(*replay, world);
        // The starting store is compared before any frame is played. A difference here keeps the
        // loop from running at all, and the run goes on to the reports and dumps.
        mismatch = player->check_start();
    }
    char line[64];
    for (long long f = 0; f < frames && !mismatch; ++f) {
        // A replay supplies the recorded dt for this frame, and its before_step has to be called
        // ahead of world.step.
        const float dt = player ? player->before_step() : o.dt;
        // A press names its target by path or name; which objects exist is known only when it comes.
        std::string press_error;
        // The script is given the time this frame will reach, not the time it starts from, so its
        // events are in the input before the step that covers them.
        if (script)
            script->apply(world.time().now + static_cast<double>(dt), world.input(), [&](const ScriptedEvent& e) {
                // After a press without a target the run is about to stop, so later presses handed
                // over in the same frame are skipped and the first error is the one reported.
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
            // The loop is left by a return here, so the finish that normally follows the loop has
            // to be called on this path too. The flush puts the watch lines out ahead of the
            // error.
            host->finish();  // as on any quit: what ran so far is kept
            out.flush();
            err << "laptown-headless: --input: " << press_error << "\n";
            if (record_file) {  // a run its script stopped is no recording to keep
                // The stream is closed before the file is removed, since some platforms refuse to
                // delete an open file.
                record_file->close();
                std::remove(o.record.c_str());
            }
            return kExitBadArguments;
        }
        // The capture has to be requested before the step that draws it, so it is set up ahead of
        // the last planned frame.
        if (shots && f + 1 == frames) shots->capture_next(offscreen->target());  // drawn at step 7
        if (recorder) recorder->before_step(dt);
        world.step(dt);
        if (recorder) recorder->after_step();
        // A mismatch ends the loop at its next test. The watch lines and the saving for this frame
        // still happen first.
        if (player) mismatch = player->after_step();
        for (std::size_t k = 0; k < o.watch.size(); ++k) {
            auto now = store.find(o.watch[k]);
            // Values are compared once after each step, so a key that changes and changes back
            // within one frame prints nothing. The time printed is the one after the step, as in
            // "t=0.5000 Money=500".
            if (now == watched[k]) continue;
            watched[k] = now;
            std::snprintf(line, sizeof line, "t=%.4f ", world.time().now);
            out << line << o.watch[k] << "=" << value_text(now) << "\n";
        }
        said(host->after_frame(world.time().now));
    }
    // A failed write is retried while the run goes on; one that still fails at the end loses data.
    // What was asked for is still printed and drawn: it is what the run did.
    const bool saved = host->finish();
    if (!saved) {
        err << "laptown-headless: store: the last changes could not be written to " << store_path << " ("
            << host->last_failure() << ")\n";
    }
    if (mismatch)
        err << "laptown-headless: --replay: " << o.replay << ": the store differs from the recording at frame "
            << mismatch->frame << " (second " << mismatch->second << ")\n";
    if (recorder) {
        *record_file << recorder->finish().to_json();
        // Closing flushes what is still buffered, so a full disk shows up in the test that follows
        // and not unnoticed in the destructor.
        record_file->close();
        if (!*record_file) {
            err << "laptown-headless: --record: cannot write " << o.record << "\n";
            // A store that could not be saved outranks a recording that could not be written: in
            // that case the run carries on to the dumps and ends with the store status.
            if (saved) return kExitBadArguments;
        }
    }
    // The dumps come after the last watch line, store before scene, which is the order the help
    // text promises to whoever reads stdout.
    if (o.dump_store) out << dump_store(store).dump() << "\n";
    if (o.dump_scene) out << dump_scene(world).dump() << "\n";
    out.flush();
    if (offscreen) {
        auto picture = shots->take_capture();
        // The capture is tied to the last planned frame, so there is also none when a replay
        // mismatch ended the loop early. The world is then drawn as it stands.
        if (!picture) picture = offscreen->render(world);  // no frame was run
        std::string why;
        if (!write_png(*picture, o.screenshot, &why)) {
            err << "laptown-headless: --screenshot: " << why << "\n";
            return saved ? kExitScreenshot : kExitStore;
        }
    }
    // The order of these tests sets the priority when several things went wrong: an unsaved store
    // (4) comes before a replay that differs (6). A failed screenshot has already returned above,
    // as 5, or as 4 if the store was not saved either.
    if (!saved) return kExitStore;
    if (mismatch) return kExitReplayDiffers;
    return kExitOk;
}

}  // namespace lt
