// The web front end: the page's canvas, the store in localStorage, sound after the first tap, and
// the loop the browser calls once per animation frame. The page (page.js) starts it only in the tab
// that holds the browser's lock on the progress, and stops it when another tab takes over.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/assets.h"
#include "engine/host/host.h"
#include "engine/platform/openal/openal_backend.h"
#include "engine/platform/web/web_canvas.h"
#include "engine/platform/web/web_store.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/replay/replay.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "engine/world/device.h"
#include "engine/world/dump.h"
#include "engine/world/scene_manager.h"
#include "engine/world/world.h"
#include "game/flow/game_settings.h"
#include "game/register_game.h"

// The page (index.html) shows what loads, the first frame and fatal errors.
EM_JS(void, lt_web_page_status, (const char* text), {
    if (window.laptownPage) window.laptownPage.status(UTF8ToString(text));
});
EM_JS(void, lt_web_page_first_frame, (double ms), {
    if (window.laptownPage) window.laptownPage.firstFrame(ms);
});
EM_JS(void, lt_web_page_fatal, (const char* text), {
    if (window.laptownPage) window.laptownPage.fatal(UTF8ToString(text));
});
EM_JS(void, lt_web_page_done, (), {
    if (window.laptownPage) window.laptownPage.done();
});
// Whether this tab still plays: the page may have handed the game to another tab while it loaded.
EM_JS(int, lt_web_page_may_play, (), {
    return !window.laptownPage || window.laptownPage.mayWrite() ? 1 : 0;
});
EM_JS(void, lt_web_page_started, (), {
    if (window.laptownPage) window.laptownPage.started();
});
// This tab's writes were refused as another tab's: the page stops it and says so.
EM_JS(void, lt_web_page_taken_over, (), {
    if (window.laptownPage) window.laptownPage.takenOver();
});
// What the page offers beyond the canvas: a vibration motor where the browser has one, the export
// and import of the progress (a download and a file picker the page shows), and the safe area.
EM_JS(int, lt_web_can_vibrate, (), {
    return typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function' ? 1 : 0;
});
EM_JS(void, lt_web_vibrate, (int ms), {
    try { navigator.vibrate(ms); } catch (e) { /* a browser that refuses it plays without */ }
});
EM_JS(void, lt_web_page_export_progress, (), {
    if (window.laptownPage && window.laptownPage.exportProgress) window.laptownPage.exportProgress();
});
EM_JS(void, lt_web_page_save_replay, (), {
    if (window.laptownPage && window.laptownPage.saveReplay) window.laptownPage.saveReplay();
});
EM_JS(void, lt_web_page_import_progress, (), {
    if (window.laptownPage && window.laptownPage.importProgress) window.laptownPage.importProgress();
});
// The insets of the screen the phone keeps for itself (a notch, the home bar), in CSS pixels from
// the canvas's edges, as the page measured them: left, top, right, bottom.
EM_JS(void, lt_web_safe_insets, (double* out), {
    var s = window.laptownPage && window.laptownPage.safeInsets ? window.laptownPage.safeInsets() : null;
    var v = s ? [s.left, s.top, s.right, s.bottom] : [0, 0, 0, 0];
    for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = Number(v[i]) || 0;
});
EM_JS(void, lt_web_console, (int level, const char* text), {
    var line = UTF8ToString(text);
    if (level == 2) console.error(line); else if (level == 1) console.warn(line); else console.log(line);
});

namespace lt {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataRoot = "/laptown";  // where the packed scenes/ and assets/ are
constexpr const char* kFontFile = "assets/fonts/DejaVuSans.ttf";
constexpr double kMaxFrameStep = 0.1;  // after a stall the game goes on from where it was
constexpr std::size_t kTimedFrames = 240;

struct WebOptions {
    int scene = 0;
    bool fresh = false;
    std::optional<float> dt;          // a fixed frame time (tests, pictures); measured otherwise
    std::optional<long long> frames;  // stop stepping after this many frames; the last one stays shown
};

// The page passes its query (?scene=2&dt=0.0166667&frames=60&fresh) as flags.
WebOptions parse_options(int argc, char** argv, Log& log) {
    WebOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        char* end = nullptr;
        if (flag == "--fresh") {
            o.fresh = true;
        } else if (flag == "--scene" && value) {
            const long n = std::strtol(value, &end, 10);
            if (*end == 0 && n >= 0) o.scene = static_cast<int>(n);
            ++i;
        } else if (flag == "--dt" && value) {
            const double d = std::strtod(value, &end);
            if (*end == 0 && d > 0 && d <= 1) o.dt = static_cast<float>(d);
            ++i;
        } else if (flag == "--frames" && value) {
            const long long n = std::strtoll(value, &end, 10);
            if (*end == 0 && n >= 0) o.frames = n;
            ++i;
        } else {
            log.warn("laptown: unknown page option '" + flag + "' ignored");
        }
    }
    return o;
}

// Draws through a renderer that is built anew when the browser gives back a lost WebGL context.
class WebDraw final : public System {
public:
    Service service() const override { return Service::drawing; }
    // Draws nothing until it is given a renderer.
    explicit WebDraw(std::unique_ptr<Renderer> renderer) { replace(std::move(renderer)); }
    void set_screen(glm::ivec2 size) {
        if (inner_) inner_->set_screen(size);
    }
    void replace(std::unique_ptr<Renderer> renderer) {
        inner_.reset();
        renderer_ = std::move(renderer);
        if (renderer_) inner_ = std::make_unique<RenderSystem>(*renderer_);
    }
    void draw(World& world) override {
        if (inner_) inner_->draw(world);
    }
    const Renderer* renderer() const { return renderer_.get(); }

private:
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<RenderSystem> inner_;
};

struct WebGame {
    std::unique_ptr<WebCanvas> canvas;
    std::unique_ptr<Host> host;  // before the canvas goes: the renderer's GL lives in it
    World* world = nullptr;      // the host's, once built
    WebDraw* draw = nullptr;
    std::string font;
    WebOptions options;
    long long frames = 0;
    double last_frame_ms = 0.0;
    bool sound_started = false;
    bool stopped = false;
    bool handed_over = false;  // another tab plays: nothing more runs or is written here
    std::deque<double> intervals_ms, work_ms;  // the last frames, for the page's figures
    std::string text;                          // the last string handed to the page
    // What is played on the page from its start, for "Save replay" (laptown-headless --replay).
    std::unique_ptr<ReplayRecorder> recorder;
    bool replay_asked = false;  // "Save replay" was tapped: handed over once the frame is whole
};

// The seed of the world's random numbers, which the page never changes; a replay carries it.
constexpr std::uint64_t kFirstSeed = 1;

WebGame* g_game = nullptr;  // the one game of the page: the browser's callbacks reach it here

void start_sound(WebGame& g) {
    if (g.sound_started) return;
    g.sound_started = true;
    if (auto* audio = g.world->system<AudioSystem>()) {
        auto device = std::make_unique<OpenAlBackend>();
        g.world->log().info("laptown: sound: " + device->description());
        audio->set_backend(std::move(device));
    }
}

void rebuild_renderer(WebGame& g) {
    std::string why;
    auto renderer = Renderer::create(g.canvas->gl(), g.font, &why);
    if (!renderer) {
        g.world->log().error("laptown: the renderer could not be built again: " + why);
        lt_web_page_fatal(("The game's graphics could not be restarted: " + why + ". Reload the page.").c_str());
    } else {
        g.world->log().info("laptown: WebGL context restored, renderer rebuilt");
    }
    g.draw->replace(std::move(renderer));
}

// Stops the game for good in this tab, saving first when asked (another tab is about to read it).
void stop_for_other_tab(WebGame& g, bool save) {
    if (g.handed_over) return;
    g.handed_over = true;
    if (g.host) g.host->stop_saving(save);
    if (!g.stopped) {
        g.stopped = true;
        emscripten_cancel_main_loop();
    }
}

// After each write: the notice while saving fails; the page told when another tab has taken over.
void after_flush(WebGame& g) {
    if (!g.host || !g.host->backend() || !g.host->backend()->handed_over()) return;
    stop_for_other_tab(g, false);
    lt_web_page_taken_over();
}

// The page's safe area in the canvas's pixels.
Input::Insets safe_insets(const WebCanvas& canvas) {
    double css[4] = {0, 0, 0, 0};
    lt_web_safe_insets(css);
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const double x = w > 0 ? canvas.size().x / w : 1.0, y = h > 0 ? canvas.size().y / h : 1.0;
    return {static_cast<float>(css[0] * x), static_cast<float>(css[1] * y), static_cast<float>(css[2] * x),
            static_cast<float>(css[3] * y)};
}

void frame(void*) {
    WebGame& g = *g_game;
    World& world = *g.world;
    const double start = emscripten_get_now();
    const CanvasEvents ev = g.canvas->take_events();
    if (ev.context_restored) rebuild_renderer(g);
    if (g.canvas->hidden()) {
        // Paused: nothing steps or draws; the time away is not played when the page comes back.
        g.last_frame_ms = start;
        return;
    }
    const double measured = g.frames == 0 ? 1.0 / 60.0 : (start - g.last_frame_ms) / 1000.0;
    if (g.frames > 0) {
        g.intervals_ms.push_back(start - g.last_frame_ms);
        if (g.intervals_ms.size() > kTimedFrames) g.intervals_ms.pop_front();
    }
    g.last_frame_ms = start;
    const float dt = g.options.dt ? *g.options.dt : static_cast<float>(std::clamp(measured, 0.0, kMaxFrameStep));

    const glm::ivec2 size = g.canvas->fit();
    world.input().set_screen_size(vec2(size));
    world.input().set_safe_insets(safe_insets(*g.canvas));
    g.draw->set_screen(g.canvas->context_lost() ? glm::ivec2(0, 0) : size);
    if (g.recorder) g.recorder->before_step(dt);
    world.step(dt);
    if (g.recorder) g.recorder->after_step();
    ++g.frames;
    if (g.replay_asked) {
        // Between two frames, so the replay ends on a store the playback reaches at a frame's end.
        g.replay_asked = false;
        lt_web_page_save_replay();
    }
    const double end = emscripten_get_now();
    g.work_ms.push_back(end - start);
    if (g.work_ms.size() > kTimedFrames) g.work_ms.pop_front();
    if (g.frames == 1) {
        world.log().info("laptown: first frame " + std::to_string(static_cast<int>(end)) + " ms after navigation");
        lt_web_page_first_frame(end);
    }

    if (!g.handed_over) {
        g.host->after_frame(end / 1000.0);
        after_flush(g);
    }
    if (g.options.frames && g.frames >= *g.options.frames && !g.stopped) {
        g.stopped = true;
        if (!g.handed_over) g.host->flush_now();
        emscripten_cancel_main_loop();
        lt_web_page_done();
    }
}

int start(int argc, char** argv) {
    auto* g = new WebGame();  // lives as long as the page
    g_game = g;
    const auto console = [](LogLevel level, std::string_view line) {
        lt_web_console(static_cast<int>(level), std::string(line).c_str());
    };
    Log startup;
    startup.set_sink(console);
    g->options = parse_options(argc, argv, startup);
    if (!lt_web_page_may_play()) {  // handed over while loading: the other tab plays
        g->handed_over = true;
        return 0;
    }

    HostOptions ho;
    ho.data_dir = kDataRoot;
    ho.scene = g->options.scene;
    ho.backend = [](Store& into, Log& log, std::string*) -> std::unique_ptr<StoreBackend> {
        return std::make_unique<WebStore>(WebStore::open(browser_storage(), into, log));
    };
    ho.fresh = g->options.fresh;
    ho.seed = kFirstSeed;
    ho.log_sink = console;
    ho.install = [g](World& world) {
        if (auto* device = world.system<Device>()) {
            if (lt_web_can_vibrate()) device->vibrate_output = [](int ms) { lt_web_vibrate(ms); };
            device->export_output = [] { lt_web_page_export_progress(); };
            device->import_output = [] { lt_web_page_import_progress(); };
            device->replay_output = [] { g_game->replay_asked = true; };
        }
        auto draw = std::make_unique<WebDraw>(nullptr);
        g->draw = draw.get();
        world.add_system(std::move(draw));
    };
    std::string why;
    Host::Failure failure = Host::Failure::none;
    g->host = Host::open(GameModule{&game::register_game_types}, std::move(ho), &failure, &why);
    if (!g->host) {
        startup.error(why);
        lt_web_page_fatal(("The game's scenes did not load:\n" + why + "\n").c_str());
        return 1;
    }

    lt_web_page_status("Starting the graphics");
    World& world = g->host->build_world();
    g->world = &world;
    g->canvas = WebCanvas::create(kCanvas, world.input(), &why);
    if (!g->canvas) {
        lt_web_page_fatal(("laptown needs WebGL2: " + why + ".").c_str());
        return 1;
    }
    auto font = g->host->assets()->read(kFontFile, &why);
    if (!font) {
        lt_web_page_fatal(("The game's files did not load: " + why + ". Reload the page.").c_str());
        return 1;
    }
    g->font = std::move(*font);
    auto renderer = Renderer::create(g->canvas->gl(), g->font, &why);
    if (!renderer) {
        lt_web_page_fatal(("The game's graphics cannot run here: " + why + ".").c_str());
        return 1;
    }
    world.log().info("laptown: " + g->canvas->gl_description());
    g->draw->replace(std::move(renderer));

    lt_web_page_status("Loading the scene");
    world.input().set_screen_size(vec2(g->canvas->fit()));
    world.input().set_safe_insets(safe_insets(*g->canvas));
    // From the store as the first scene will find it, before the first load.
    g->recorder = std::make_unique<ReplayRecorder>(world, g->options.scene, kFirstSeed);
    std::vector<std::string> errors;
    if (!g->host->load_first_scene(&errors) && errors.empty())
        errors.push_back("scene " + std::to_string(g->options.scene) + " did not load");
    if (!errors.empty()) {
        std::string text;
        for (const auto& e : errors) text += e + "\n";
        world.log().error(text);
        lt_web_page_fatal(("The game's scenes did not load:\n" + text).c_str());
        return 1;
    }

    // Sound starts inside the first tap or click, where browsers let it; the store is written when
    // the page goes to the background, which may be the last thing it does.
    g->canvas->set_first_gesture_handler([g] { start_sound(*g); });
    g->canvas->set_visibility_handler([g](bool hidden) {
        if (hidden && !g->handed_over) {
            g->host->flush_now();
            after_flush(*g);
        }
    });
    emscripten_set_main_loop_arg(&frame, nullptr, 0, false);
    lt_web_page_started();
    return 0;
}

const char* hand_over(std::string text) {
    g_game->text = std::move(text);
    return g_game->text.c_str();
}

}  // namespace
}  // namespace lt

// What the page, its tests and tools read back (through Module.ccall).
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* lt_web_store_json() {
    if (!lt::g_game) return "{}";
    if (!lt::g_game->host) return "{}";
    return lt::hand_over(lt::dump_store(lt::g_game->host->store()).dump());
}

EMSCRIPTEN_KEEPALIVE int lt_web_scene() {
    return lt::g_game && lt::g_game->world ? lt::g_game->world->scenes().active_build_index() : -1;
}

EMSCRIPTEN_KEEPALIVE double lt_web_frames() { return lt::g_game ? static_cast<double>(lt::g_game->frames) : 0.0; }

// The page hands the game to another tab: stop for good, saving first when `save` (the other tab
// reads the store once this returns).
EMSCRIPTEN_KEEPALIVE void lt_web_hand_over(int save) {
    if (lt::g_game) lt::stop_for_other_tab(*lt::g_game, save != 0);
}

// The progress as a save file for the page to download (the settings left out).
EMSCRIPTEN_KEEPALIVE const char* lt_web_export_save() {
    if (!lt::g_game || !lt::g_game->host) return "";
    return lt::hand_over(game::export_progress(lt::g_game->host->store()));
}

// Replaces the progress with a save file's text (malloc'ed by the page; `name` is the file's, for
// the message) and starts again at the title with it, saved at once: {"ok": true}, or {"ok": false,
// "error": "..."} and nothing changed when the file is not a whole save.
// The replay of what was played since the page opened, as laptown-headless --replay reads it.
EMSCRIPTEN_KEEPALIVE const char* lt_web_replay() {
    if (!lt::g_game || !lt::g_game->recorder) return "";
    return lt::hand_over(lt::g_game->recorder->snapshot().to_json());
}

EMSCRIPTEN_KEEPALIVE const char* lt_web_import_save(const char* text, const char* name) {
    using namespace lt;
    if (!g_game || !g_game->world || g_game->handed_over) return R"({"ok": false, "error": "the game is not running here"})";
    WebGame& g = *g_game;
    std::string why;
    if (!game::import_progress(g.host->store(), text ? text : "", name ? name : "the file", &why))
        return hand_over(nlohmann::json{{"ok", false}, {"error", why}}.dump());
    g.world->log().info(std::string("laptown: progress imported from ") + (name ? name : "a file"));
    g.host->flush_now();
    after_flush(g);
    g.world->scenes().load(0);
    return hand_over(nlohmann::json{{"ok", true}}.dump());
}

// The notice over the game: {"text": "...", "drawn": true when the last frame drew it}.
EMSCRIPTEN_KEEPALIVE const char* lt_web_notice() {
    using namespace lt;
    if (!g_game || !g_game->world) return "{\"text\": \"\", \"drawn\": false}";
    const Renderer* r = g_game->draw ? g_game->draw->renderer() : nullptr;
    nlohmann::json out = {{"text", g_game->world->notice()}, {"drawn", r != nullptr && r->stats().notice}};
    return hand_over(out.dump());
}

// The centre of a UI object on the page, in CSS pixels: {"x": .., "y": .., "active": ..}, or {} when
// the active scene has no object at that path or it is not under a canvas.
EMSCRIPTEN_KEEPALIVE const char* lt_web_ui_centre(const char* path) {
    using namespace lt;
    if (!g_game || !g_game->world) return "{}";
    World& world = *g_game->world;
    Object* object = world.find_path(path);
    if (!object) return "{}";
    const vec2 screen = world.input().screen_size();
    const auto placement = placement_of(*object, screen);
    if (!placement) return "{}";
    const auto centre = canvas_to_screen(*placement->canvas, placement->to_canvas(placement->rect.center()), screen);
    if (!centre) return "{}";
    double css_w = 0, css_h = 0;
    emscripten_get_element_css_size(kCanvas, &css_w, &css_h);
    nlohmann::json out = {{"x", centre->x * css_w / screen.x},
                          {"y", centre->y * css_h / screen.y},
                          {"active", object->active_in_hierarchy()}};
    return hand_over(out.dump());
}

// Where an object of the active scene is: {"x": .., "y": .., "z": .., "active": ..}, its world
// position, or {} when there is no object at that path. Tests wait on it (an avatar arriving)
// instead of on the clock.
EMSCRIPTEN_KEEPALIVE const char* lt_web_object(const char* path) {
    using namespace lt;
    if (!g_game || !g_game->world) return "{}";
    const Object* object = g_game->world->find_path(path);
    if (!object) return "{}";
    const vec3 p = object->transform().position();
    const nlohmann::json out = {{"x", p.x}, {"y", p.y}, {"z", p.z}, {"active", object->active_in_hierarchy()}};
    return hand_over(out.dump());
}

// Frame figures over the last frames: the time between frames and the time the frame itself took.
EMSCRIPTEN_KEEPALIVE const char* lt_web_frame_stats() {
    using namespace lt;
    if (!g_game) return "{}";
    auto summary = [](const std::deque<double>& v) {
        std::vector<double> s(v.begin(), v.end());
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double x : s) sum += x;
        if (s.empty()) return nlohmann::json::object();
        return nlohmann::json{{"mean", sum / static_cast<double>(s.size())},
                              {"median", s[s.size() / 2]},
                              {"p95", s[std::min(s.size() - 1, s.size() * 95 / 100)]},
                              {"count", s.size()}};
    };
    nlohmann::json out = {{"interval_ms", summary(g_game->intervals_ms)},
                          {"work_ms", summary(g_game->work_ms)},
                          {"canvas", {g_game->canvas ? g_game->canvas->size().x : 0, g_game->canvas ? g_game->canvas->size().y : 0}},
                          {"sound", g_game->sound_started}};
    return hand_over(out.dump());
}

}  // extern "C"

int main(int argc, char** argv) { return lt::start(argc, argv); }
