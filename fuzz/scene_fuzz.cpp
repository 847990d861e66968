// Scene data against the real registry of engine and game types: whatever the bytes, the loader
// either refuses them with messages or the scene is built, goes live and plays a few frames with a
// finger on the screen. Anything else (a crash, a sanitizer report, a leak, an input that takes
// unbounded time or memory) is a finding.
//
// An input is a scene's JSON text, optionally followed by templates, each after a line of its own:
//   //template <id>
// A template the input does not hold is read from the shipped scenes/templates/.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/assets.h"
#include "engine/host/register_engine.h"
#include "engine/store/store.h"
#include "engine/world/scene_loader.h"
#include "engine/world/scene_manager.h"
#include "engine/world/world.h"
#include "game/register_game.h"

namespace {

constexpr std::string_view kMarker = "\n//template ";
constexpr const char* kSceneFile = "scenes/fuzz.json";

// The scene text and the templates after it, by their asset paths.
std::map<std::string, std::string, std::less<>> split(std::string_view input) {
    std::map<std::string, std::string, std::less<>> files;
    std::size_t at = input.find(kMarker);
    files[kSceneFile] = std::string(input.substr(0, at));
    while (at != std::string_view::npos) {
        const std::size_t id_start = at + kMarker.size();
        const std::size_t id_end = std::min(input.find('\n', id_start), input.size());
        const std::size_t next = input.find(kMarker, id_end);
        const std::string id(input.substr(id_start, id_end - id_start));
        const std::size_t body = std::min(id_end + 1, input.size());
        files["scenes/templates/" + id + ".json"] =
            std::string(input.substr(body, (next == std::string_view::npos ? input.size() : next) - body));
        at = next;
    }
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lt;
    auto assets = std::make_shared<Assets>(LT_SOURCE_DIR, split({reinterpret_cast<const char*>(data), size}));
    Store store;
    World world(store);
    register_engine_types(world.types());
    install_engine_systems(world);
    game::register_game_types(world.types());
    world.random().reseed(1);
    world.input().set_screen_size({1080.0f, 1920.0f});
    world.scenes().set_assets(assets);
    // The one scene: a scene asking for another build index is told there is none.
    world.scenes().set_build({kSceneFile});
    std::vector<std::string> errors;
    // LT_FUZZ_VERBOSE=1 prints why an input is refused: handy when writing seeds.
    static const bool verbose = std::getenv("LT_FUZZ_VERBOSE") != nullptr;
    if (!world.scenes().load_now(0, &errors)) {
        if (verbose)
            for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 0;
    }
    if (verbose) std::fprintf(stderr, "loaded: %zu objects\n", world.object_count());
    // A tap in the middle of the screen, then frames long enough for timers and fixed steps to run.
    world.input().finger_down(0, {540.0f, 960.0f});
    world.step(1.0f / 60.0f);
    world.input().finger_up(0, {540.0f, 960.0f});
    for (int i = 0; i < 4; ++i) world.step(0.1f);
    return 0;
}
