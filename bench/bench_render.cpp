// Renderer speed on the software renderer: frame time of a busy town at phone sizes, draw calls per
// hundred units (instancing), and start-up to the first frame.
//
// Runs on Mesa's llvmpipe with two threads (LP_NUM_THREADS=2, set here), offscreen. The figures that
// matter are counters, medians of 300 frames: frame_ms (a whole World::step with the world drawn and
// finished), render_ms (the drawing alone, with render_p10_ms its tenth percentile; render_layer_ms
// over the frames that started from the still layer, render_full_ms over the full_frames frames
// drawn in full, as while the camera moves), cpu_ms (the processor time of a frame, the renderer's
// threads included), draw_calls, and still (meshes and ribbons shown from the still layer instead of
// drawn).
// BM_RenderLevel draws each shipped level full (every vehicle tier, every ride seat); BM_RenderFrame a busier made-up town.
// The desktop window's start-up is measured by bench/startup-window instead. Run, on two cores as
// the slowest machine we serve has (the goal: every level within 16.7 ms at 1080x1920):
//   taskset -c 2,3 build/release/bench/lt_bench --benchmark_filter=Render
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/host/host.h"
#include "engine/look/camera.h"
#include "engine/look/light.h"
#include "engine/look/mesh_renderer.h"
#include "engine/look/path_ribbon.h"
#include "engine/particles/particle_system.h"
#include "engine/path/path_creator.h"
#include "engine/platform/gl/egl_offscreen.h"
#include "engine/render/offscreen.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/world/scene_manager.h"
#include "engine/world/world.h"
#include "game/register_game.h"

namespace {

using namespace lt;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 300;

void software_gl() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
    setenv("LP_NUM_THREADS", "2", 1);
}

// Processor time of the whole process, the software renderer's threads included: on a shared machine
// it varies less than the wall clock, since time spent waiting for a core is not counted.
double cpu_ms_now() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}
double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

// A unit drives round a circle, as cars on a road loop do.
class BenchDriver final : public Component {
public:
    float radius = 5.0f, speed = 0.4f, phase = 0.0f;
    void on_update() override {
        phase += speed * world().time().delta;
        transform().set_position({radius * std::cos(phase), 0.0f, radius * std::sin(phase)});
        transform().set_euler_angles({0.0f, -glm::degrees(phase), 0.0f});
    }
};

MeshRenderer* mesh(Object* o, MeshKind kind, vec3 size, Color color, vec3 offset, bool shadow = false) {
    auto* m = o->add_component<MeshRenderer>();
    m->mesh = kind;
    m->size = size;
    m->color = color;
    m->offset = offset;
    m->shadow = shadow;
    return m;
}

RectTransform* rect(Object* o, vec2 anchor_min, vec2 anchor_max, vec2 position, vec2 size) {
    auto* r = o->add_component<RectTransform>();
    r->anchor_min = anchor_min;
    r->anchor_max = anchor_max;
    r->anchored_position = position;
    r->size_delta = size;
    return r;
}

// The town the frame benchmarks draw: a ground, two road loops, `units` cars of six meshes each
// (body, cabin, four wheels; a blob shadow under each), price labels, two particle fountains and a
// phone UI (top bar, progress bar, bottom bar with three buttons).
struct BenchTown {
    Store store;
    World world{store};

    explicit BenchTown(int units, vec2 screen) {
        install_game(world, GameModule{});
        world.types().add<BenchDriver>("BenchDriver");
        world.set_active_scene(std::make_unique<Scene>());
        world.input().set_screen_size(screen);

        Object* cam = world.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->transform().set_position({0, 26, -28});
        cam->transform().set_euler_angles({42, 0, 0});
        cam->add_component<Camera>()->field_of_view = 50;
        world.create_object("Sun")->add_component<Light>()->transform().set_euler_angles({50, -30, 0});
        mesh(world.create_object("Ground"), MeshKind::plane, {80, 1, 80}, {0.6f, 0.82f, 0.45f, 1}, {0, 0, 0});

        for (int loop = 0; loop < 2; ++loop) {
            Object* road = world.create_object("Road" + std::to_string(loop));
            auto* path = road->add_component<PathCreator>();
            const float r = 6.0f + 6.0f * static_cast<float>(loop);
            path->anchors = {{-r, 0, -r}, {r, 0, -r}, {r, 0, r}, {-r, 0, r}};
            path->closed = true;
            path->rebuild();
            auto* ribbon = road->add_component<PathRibbon>();
            ribbon->width = 2.2f;
        }
        for (int i = 0; i < units; ++i) {
            Object* car = world.create_object("Car" + std::to_string(i));
            auto* d = car->add_component<BenchDriver>();
            d->radius = 4.0f + static_cast<float>(i % 12);
            d->phase = static_cast<float>(i) * 2.399f;
            d->speed = 0.2f + 0.03f * static_cast<float>(i % 7);
            const Color body{0.9f - 0.1f * static_cast<float>(i % 4), 0.4f + 0.1f * static_cast<float>(i % 5), 0.3f, 1};
            mesh(car, MeshKind::rounded_box, {0.9f, 0.45f, 1.6f}, body, {0, 0.4f, 0}, true);
            mesh(world.create_object("Cabin", car), MeshKind::box, {0.7f, 0.35f, 0.8f}, {0.9f, 0.95f, 1, 1}, {0, 0.8f, -0.1f});
            for (int w = 0; w < 4; ++w) {
                Object* wheel = world.create_object("Wheel", car);
                wheel->transform().set_local_position({w % 2 ? 0.45f : -0.45f, 0.2f, w / 2 ? 0.5f : -0.5f});
                wheel->transform().set_local_euler_angles({0, 0, 90});
                mesh(wheel, MeshKind::cylinder, {0.4f, 0.15f, 0.4f}, {0.2f, 0.2f, 0.25f, 1}, {0, 0, 0});
            }
        }
        for (int i = 0; i < 20; ++i) {
            Object* label = world.create_object("Price" + std::to_string(i));
            label->transform().set_position({-12.0f + 1.3f * static_cast<float>(i), 2.5f, 8.0f});
            label->transform().set_euler_angles({42, 0, 0});
            auto* t = label->add_component<Text3D>();
            t->text = "$" + std::to_string(100 * (i + 1));
            t->font_size = 4;
        }
        for (int i = 0; i < 2; ++i) {
            Object* f = world.create_object("Fountain");
            f->transform().set_position({i ? 8.0f : -8.0f, 0, 0});
            f->transform().set_euler_angles({-90, 0, 0});
            auto* ps = f->add_component<ParticleSystem>();
            ps->rate = 40;
            ps->start_size = 0.3f;
            ps->start_lifetime = 1.5f;
            ps->seed = 3 + i;
        }

        Object* canvas = world.create_object("Canvas");
        canvas->add_component<Canvas>();
        canvas->add_component<CanvasScaler>();
        Object* top = world.create_object("TopBar", canvas);
        rect(top, {0, 1}, {1, 1}, {0, -95}, {0, 190});
        top->add_component<lt::Image>()->color = {1, 1, 1, 0.9f};
        Object* money = world.create_object("Money", top);
        rect(money, {0, 0}, {1, 1}, {0, 0}, {-100, 0});
        auto* mt = money->add_component<Text>();
        mt->text = "$ 1,234,567";
        mt->font_size = 80;
        mt->alignment = TextAlignment::middle_left;
        Object* bar = world.create_object("BottomBar", canvas);
        rect(bar, {0, 0}, {1, 0}, {0, 150}, {0, 300});
        bar->add_component<lt::Image>()->color = {1, 1, 1, 0.92f};
        for (int b = 0; b < 3; ++b) {
            Object* button = world.create_object("Button" + std::to_string(b), bar);
            rect(button, {0.5f, 0.5f}, {0.5f, 0.5f}, {-340.0f + 340.0f * static_cast<float>(b), 0}, {300, 190});
            auto* img = button->add_component<lt::Image>();
            img->sprite = "button";
            img->color = {0.3f, 0.68f, 1, 1};
            button->add_component<Button>()->interactable = b != 1;
            Object* label = world.create_object("Label", button);
            rect(label, {0, 0}, {1, 1}, {0, 0}, {0, 0});
            auto* t = label->add_component<Text>();
            t->text = b == 0 ? "Add" : b == 1 ? "Merge" : "Next";
            t->font_size = 64;
            t->color = Color::white();
        }
    }
};

// One offscreen renderer for every benchmark in the run.
OffscreenRenderer& offscreen() {
    static std::unique_ptr<OffscreenRenderer> o = [] {
        software_gl();
        std::string why;
        auto r = OffscreenRenderer::create(Assets(LT_SOURCE_DIR), {64, 64}, 1, &why);
        if (!r) std::fprintf(stderr, "bench_render: %s\n", why.c_str());
        return r;
    }();
    if (!o) std::abort();
    return *o;
}

// The benchmark's frames: a step of the world, then the drawing, finished. Counters: medians of
// the frames, the tenth percentile of the drawing (steadier than the median when other work shares
// the machine), and the draw calls alone before the software renderer's threads finish
// (submit_ms: llvmpipe shades the vertices and bins the triangles on the calling thread).
void measure_frames(benchmark::State& state, World& world, Renderer& r, RenderTarget& target, glm::ivec2 size) {
    std::vector<double> frame_ms, render_ms, submit_ms, cpu_ms;
    // Frames that started from the still layer, and frames drawn in full (while the camera moves,
    // until the layer has settled, or on the frame it is made again): a level's worst frames are
    // the second kind, its steady play the first.
    std::vector<double> layer_ms, full_ms;
    for (auto _ : state) {
        const double c0 = cpu_ms_now();
        const auto t0 = Clock::now();
        world.step(kDt);
        const auto t1 = Clock::now();
        target.bind();
        r.render(world, size);
        submit_ms.push_back(ms_since(t1));
        r.gl().glFinish();
        render_ms.push_back(ms_since(t1));
        frame_ms.push_back(ms_since(t0));
        cpu_ms.push_back(cpu_ms_now() - c0);
        (r.stats().still > 0 && !r.stats().still_redrawn ? layer_ms : full_ms).push_back(render_ms.back());
    }
    const double f = median(frame_ms);
    state.counters["frame_ms"] = f;
    state.counters["render_ms"] = median(render_ms);
    state.counters["render_p10_ms"] = percentile(render_ms, 0.1);
    state.counters["render_layer_ms"] = median(layer_ms);
    state.counters["render_full_ms"] = median(full_ms);
    state.counters["full_frames"] = static_cast<double>(full_ms.size());
    state.counters["submit_ms"] = median(submit_ms);
    state.counters["cpu_ms"] = median(cpu_ms);
    state.counters["fps"] = f > 0 ? 1000.0 / f : 0.0;
    state.counters["draw_calls"] = r.stats().draw_calls;
    state.counters["meshes"] = r.stats().instances;
    state.counters["triangles"] = r.stats().triangles;
    state.counters["quads"] = r.stats().quads;
    state.counters["still"] = r.stats().still;
    state.SetLabel(r.gl_renderer());
}

// Frames of the town at a size: args are width, height, units, samples (4x multisampling doubled
// the frame time on llvmpipe, so the game draws without it).
void BM_RenderFrame(benchmark::State& state) {
    const glm::ivec2 size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    const int units = static_cast<int>(state.range(2));
    OffscreenRenderer& o = offscreen();
    Renderer& r = o.renderer();
    auto target = RenderTarget::create(r.gl(), size.x, size.y, static_cast<int>(state.range(3)), nullptr);
    BenchTown town(units, vec2(size));
    for (int i = 0; i < 30; ++i) town.world.step(kDt);  // fountains running, caches warm
    measure_frames(state, town.world, r, *target, size);
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"w", "h", "units", "msaa"})
    ->Args({540, 960, 200, 1})
    ->Args({1080, 1920, 200, 1})
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);

// Frames of a shipped level with a full fleet (twelve vehicles of the first three tiers, the most
// its first road takes), at phone sizes: args are width, height, the level's build index and
// whether frames may start from the still layer (0: every frame drawn in full, as while the camera
// moves or when the layer is made again). The fleet drives for eight seconds before the frames are
// counted; the still layer settles within the first half second of them. Level 3's fifth stage
// ends the town: its finale panel, dimming the whole screen, comes up between the third and the fifth
// second of them (not up at frame 150, up by frame 300).
void BM_RenderLevel(benchmark::State& state) {
    const glm::ivec2 size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    OffscreenRenderer& o = offscreen();
    Renderer& r = o.renderer();
    r.set_still_layer(state.range(3) != 0);
    auto target = RenderTarget::create(r.gl(), size.x, size.y, 1, nullptr);
    Store store;
    for (const char* tier : {"Car01", "Car02", "Car03"}) store.set_int(tier, 4);
    for (const char* tier : {"Car04", "Car05"}) store.set_int(tier, 2);
    store.set_int("FirstTime", 1);
    for (const char* checkout : {"Checkout01", "Checkout02", "Checkout03"}) store.set_float(checkout, 5.0f);
    // The ride park with its three rides open and every seat bought.
    for (const char* ride : {"Luna01", "Luna02", "Luna03"}) store.set_int(ride, 0);
    store.set_int("currentLunaNum11", 5);
    store.set_int("currentLunaNum22", 7);
    store.set_int("currentLunaNum33", 7);
    for (const char* k : {"speedC01", "speedC02", "speedC03"}) store.set_float(k, 1.0f);
    for (const char* k : {"priceC01", "priceC02", "priceC03"}) store.set_int(k, 3);
    for (const char* k : {"CustomerCapacity01", "CustomerCapacity02", "CustomerCapacity03"}) store.set_int(k, 7);
    World world(store);
    install_game(world, GameModule{&game::register_game_types});
    world.input().set_screen_size(vec2(size));
    world.scenes().set_assets(std::make_shared<Assets>(LT_SOURCE_DIR));
    std::string why;
    std::vector<std::string> errors;
    if (!world.scenes().read_build_list(&why) || !world.scenes().load_now(static_cast<int>(state.range(2)), &errors)) {
        state.SkipWithError(("the level does not load: " + why + (errors.empty() ? "" : errors.front())).c_str());
        return;
    }
    for (int i = 0; i < 480; ++i) world.step(kDt);
    measure_frames(state, world, r, *target, size);
    r.set_still_layer(true);
}
BENCHMARK(BM_RenderLevel)
    ->ArgNames({"w", "h", "level", "still"})
    ->Args({540, 960, 1, 1})
    ->Args({1080, 1920, 1, 1})
    ->Args({540, 960, 2, 1})
    ->Args({1080, 1920, 2, 1})
    ->Args({540, 960, 3, 1})
    ->Args({1080, 1920, 3, 1})
    ->Args({1080, 1920, 1, 0})
    ->Args({1080, 1920, 2, 0})
    ->Args({1080, 1920, 3, 0})
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);

// Draw calls of one frame as the town grows: instancing keeps them flat.
void BM_RenderDrawCalls(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    OffscreenRenderer& o = offscreen();
    Renderer& r = o.renderer();
    auto target = RenderTarget::create(r.gl(), 270, 480, 1, nullptr);
    BenchTown town(units, vec2(270, 480));
    town.world.step(kDt);
    for (auto _ : state) {
        target->bind();
        r.render(town.world, {270, 480});
        r.gl().glFinish();
    }
    state.counters["draw_calls"] = r.stats().draw_calls;
    state.counters["meshes"] = r.stats().instances;
    state.counters["calls_per_100_units"] = 100.0 * r.stats().draw_calls / units;
}
BENCHMARK(BM_RenderDrawCalls)->Arg(100)->Arg(300)->Arg(1000)->Iterations(5)->Unit(benchmark::kMillisecond);

// From nothing to the first frame finished: an offscreen context, the renderer (shaders, meshes,
// the font baked), the town built and stepped once, drawn and read back.
void BM_RenderStartup(benchmark::State& state) {
    software_gl();
    std::vector<double> total, context, renderer, first;
    const glm::ivec2 size{540, 960};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::string why;
        auto ctx = EglOffscreen::create(&why);
        if (!ctx) {
            state.SkipWithError(why.c_str());
            return;
        }
        const double c = ms_since(t0);
        auto font = read_game_font(Assets(LT_SOURCE_DIR), &why);
        auto r = Renderer::create(ctx->gl(), std::move(*font), &why);
        auto target = RenderTarget::create(ctx->gl(), size.x, size.y, 1, nullptr);
        const double ri = ms_since(t0) - c;
        const auto t1 = Clock::now();
        BenchTown town(200, vec2(size));
        town.world.step(kDt);
        target->bind();
        r->render(town.world, size);
        benchmark::DoNotOptimize(target->read());
        first.push_back(ms_since(t1));
        context.push_back(c);
        renderer.push_back(ri);
        total.push_back(ms_since(t0));
        r.reset();
        target.reset();
    }
    state.counters["startup_ms"] = median(total);
    state.counters["context_ms"] = median(context);
    state.counters["renderer_ms"] = median(renderer);
    state.counters["first_frame_ms"] = median(first);
}
BENCHMARK(BM_RenderStartup)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
