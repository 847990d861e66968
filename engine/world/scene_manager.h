// Scenes by build index: synchronous loads (the swap happens at the end of the frame), background
// loads with progress and held-back activation, and reloads of the active scene.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/world/scene_loader.h"

namespace lt {

class World;

// Reads the build list, scenes/build.json ({"scenes": ["boot.json", ...]}), as the scene files by
// build index ("scenes/boot.json", ...); nullopt with one line naming the file and the fault.
std::optional<std::vector<std::string>> read_build_list(const Assets& assets, std::string* error);

// A background load. Its progress climbs to 0.9 while the scene is read and checked, waits there
// while allow_activation is false, and reaches 1 when the scene has replaced the active one.
class AsyncLoad {
public:
    float progress() const { return progress_; }
    bool is_done() const { return done_; }
    bool failed() const { return failed_; }
    int build_index() const { return build_index_; }
    bool allow_activation = true;

private:
    friend class SceneManager;
    int build_index_ = -1;
    int stage_ = 0;  // 0 to read, 1 to parse and check, 2 ready
    std::string text_;
    SceneLoad load_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

class SceneManager {
public:
    explicit SceneManager(World& world) : world_(world) {}

    // Where scene files are read from and which file each build index is.
    void set_assets(std::shared_ptr<const Assets> assets) { assets_ = std::move(assets); }
    void set_build(std::vector<std::string> files) { build_ = std::move(files); }
    // Reads the build list (scenes/build.json: {"scenes": ["boot.json", ...]}) and the layers' collision
    // rules (scenes/physics.json, optional; see LayerTable); false with a message naming the file and field.
    bool read_build_list(std::string* error);
    const std::vector<std::string>& build() const { return build_; }
    bool has_scene(int build_index) const;
    const Assets* assets() const { return assets_.get(); }

    // Replaces the active scene now; for start-up and tests, outside a frame. False when the scene
    // is missing or does not validate; the messages are in *errors and in the log.
    bool load_now(int build_index, std::vector<std::string>* errors = nullptr);
    // Replaces the active scene at the end of this frame (before the next one begins).
    void load(int build_index);
    std::shared_ptr<AsyncLoad> load_async(int build_index);
    void reload();

    int active_build_index() const;
    // Counts scene swaps: the platform writes the store when it changes.
    std::uint64_t swaps() const { return swaps_; }

    // Frame side.
    void advance_background_loads();
    void apply_pending();

private:
    bool read_collision_rules(std::string* error);
    bool check_index(int build_index);
    bool swap_in(int build_index, const SceneLoad& load, std::vector<std::string>* errors);
    SceneLoad read(int build_index);

    World& world_;
    std::shared_ptr<const Assets> assets_;
    std::vector<std::string> build_;
    std::optional<int> pending_;
    std::vector<std::shared_ptr<AsyncLoad>> background_;
    std::uint64_t swaps_ = 0;
};

}  // namespace lt
