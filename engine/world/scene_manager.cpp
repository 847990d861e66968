// Scene loading and swapping.
#include "engine/world/scene_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/data/json_text.h"
#include "engine/data/limits.h"
#include "engine/world/world.h"

namespace lt {

namespace {

// A scene file named from the build list stays inside scenes/: plain names, no way up or out.
bool plain_scene_file(const std::string& name) {
    // Only a list entry that passes here is joined to "scenes/" and later opened, so widening the
    // rule widens what a build list can reach. The size limit applies to the whole name, slashes
    // included.
    if (name.empty() || name.size() > limits::kMaxNameBytes) return false;
    std::size_t start = 0;
    // The bound is <= so that a trailing slash is caught. For "a/" the first part is "a" and start
    // becomes 2, which equals the size; the loop runs once more, finds an empty part and refuses
    // the name. With < it would pass.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, end - start);
        // An empty part means a leading, trailing or doubled slash. Refusing a leading dot rules
        // out "." and "..", while a dot later in the part, as in "boot.json", is still allowed.
        if (part.empty() || part.front() == '.') return false;
        for (char c : part)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// Stops at the first fault and returns no partial list. The error pointer may be null, and it is
// left untouched on success.
std::optional<std::vector<std::string>> read_build_list(const Assets& assets, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<std::vector<std::string>> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    const std::string file = "scenes/build.json";
    const std::string path = assets.full_path(file);
    std::string why;
    auto text = assets.read(file, &why, limits::kMaxFileBytes);
    if (!text) return fail(why);
    JsonLimits bounds;
    bounds.max_bytes = limits::kMaxFileBytes;
    bounds.max_depth = limits::kMaxJsonDepth;
    auto j = parse_json_text(path, *text, &why, bounds);
    if (!j) return fail(why);
    if (!j->is_object() || !j->contains("scenes") || !(*j)["scenes"].is_array())
        return fail(path + ": expected {\"scenes\": [\"<file>.json\", ...]}");
    const json& scenes = (*j)["scenes"];
    if (scenes.empty()) return fail(path + ": scenes: the list is empty (build index 0 is the first scene)");
    // A build index is a 32-bit integer in the store and in scene data.
    constexpr std::size_t kMaxScenes = 1000;
    if (scenes.size() > kMaxScenes)
        return fail(path + ": scenes: " + std::to_string(scenes.size()) + " scenes, more than the " +
                    std::to_string(kMaxScenes) + " a build may list");
    std::vector<std::string> files;
    // Order and duplicates are kept, because an entry's position in the list is its build index.
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const json& f = scenes[i];
        if (!f.is_string())
            return fail(path + ": scenes: expected file names, found " + describe_json(f));
        if (!plain_scene_file(f.get<std::string>()))
            return fail(path + ": scenes: element " + std::to_string(i) + ": " + describe_json(f) +
                        " is not a file name below scenes/ (letters, digits, _ - . and / between names)");
        files.push_back("scenes/" + f.get<std::string>());
    }
    return files;
}

bool SceneManager::read_build_list(std::string* error) {
    if (!assets_) {
        if (error) *error = "no asset folder set";
        return false;
    }
    // The lt:: is needed: inside the class the member function of the same name hides the free
    // one. build_ is replaced only once the whole list has passed.
    auto files = lt::read_build_list(*assets_, error);
    if (!files) return false;
    build_ = std::move(*files);
    return read_collision_rules(error);
}

// scenes/physics.json: {"collisions": {"<layer>": ["<layer>", ...], ...}}, which layers each named layer
// is tested with for trigger pairs. Without the file every layer tests every layer.
bool SceneManager::read_collision_rules(std::string* error) {
    const std::string file = "scenes/physics.json";
    std::vector<LayerCollisionRule> rules;
    // A missing file is not an error; it leaves the rules empty. A file that exists must read and
    // parse, or the call fails before the layer table is touched.
    if (assets_->exists(file)) {
        const std::string path = assets_->full_path(file);
        auto fail = [&](const std::string& what) {
            if (error) *error = path + ": " + what;
            return false;
        };
        std::string why;
        auto text = assets_->read(file, &why, limits::kMaxFileBytes);
        if (!text) return fail(why);
        JsonLimits bounds;
        bounds.max_bytes = limits::kMaxFileBytes;
        bounds.max_depth = limits::kMaxJsonDepth;
        auto parsed = parse_json_text(path, *text, &why, bounds);
        if (!parsed) {
            if (error) *error = why;
            return false;
        }
        const json& j = *parsed;
        if (!j.is_object()) return fail("expected {\"collisions\": {\"<layer>\": [\"<layer>\", ...]}}");
        // Unknown keys are refused, so a misspelt "collisions" is reported instead of being taken
        // for a file without rules.
        for (const auto& [key, value] : j.items())
            if (key != "collisions") return fail(key + ": unknown field (expected collisions)");
        if (j.contains("collisions")) {
            const json& c = j.at("collisions");
            if (!c.is_object()) return fail("collisions: expected an object of layer names, found " + describe_json(c));
            for (const auto& [layer, tests] : c.items()) {
                const std::string where = "collisions." + layer;
                if (layer.empty()) return fail("collisions: a layer name may not be empty");
                if (!tests.is_array()) return fail(where + ": expected a list of layer names, found " + describe_json(tests));
                LayerCollisionRule rule{layer, {}};
                for (const auto& t : tests) {
                    if (!t.is_string() || t.get<std::string>().empty())
                        return fail(where + ": expected a layer name, found " + describe_json(t));
                    rule.tests.push_back(t.get<std::string>());
                }
                rules.push_back(std::move(rule));
            }
        }
    }
    // Runs even when the rules are empty, so rules from an earlier build do not linger after the
    // file is gone.
    world_.layers().set_collision_rules(std::move(rules));
    return true;
}

// With three scenes, 0 to 2 pass and -1 and 3 do not. The index used on build_ elsewhere relies on
// this check having been made.
bool SceneManager::has_scene(int build_index) const {
    return build_index >= 0 && static_cast<std::size_t>(build_index) < build_.size();
}

int SceneManager::active_build_index() const {
    const Scene* s = const_cast<World&>(world_).active_scene();
    return s ? s->build_index : -1;
}

bool SceneManager::check_index(int build_index) {
    if (has_scene(build_index)) return true;
    world_.log().warn("Scene with build index " + std::to_string(build_index) +
                      " cannot be loaded: the build has " + std::to_string(build_.size()) +
                      " scenes; the current scene stays");
    return false;
}

// The caller must have checked the index already, since build_ is indexed here without a bounds
// check. The file is read anew on each call.
SceneLoad SceneManager::read(int build_index) {
    if (!assets_) {
        SceneLoad l;
        l.errors.push_back("no asset folder set");
        return l;
    }
    return load_scene_data(*assets_, build_[static_cast<std::size_t>(build_index)], world_.types(), world_.layers());
}

// Shared end of all three ways of loading. Everything that can be refused is refused before the
// old scene is touched, so a scene with errors leaves the current one running.
bool SceneManager::swap_in(int build_index, const SceneLoad& load, std::vector<std::string>* errors) {
    if (!load.data) {
        for (const auto& e : load.errors) world_.log().error(e);
        world_.log().error("Scene " + std::to_string(build_index) + " does not validate; the current scene stays");
        if (errors) *errors = load.errors;
        return false;
    }
    if (Scene* old = world_.active_scene()) world_.unload(*old);
    world_.take_active_scene();
    // The new scene is made active before go_live, so on_create code that asks the world for the
    // active scene gets the new one.
    world_.set_active_scene(instantiate_scene(world_, *load.data, build_index));
    go_live(world_, *world_.active_scene());
    ++swaps_;
    return true;
}

// Swaps at once and leaves pending_ and the background loads alone, so a request made earlier
// still takes effect at the next apply_pending.
bool SceneManager::load_now(int build_index, std::vector<std::string>* errors) {
    if (!check_index(build_index)) {
        if (errors)
            *errors = {"no scene at build index " + std::to_string(build_index) + " (the build has " +
                       std::to_string(build_.size()) + ")"};
        return false;
    }
    return swap_in(build_index, read(build_index), errors);
}

void SceneManager::load(int build_index) {
    if (!check_index(build_index)) return;
    // Only the latest request is kept: load(1) followed by load(2) in one frame swaps in scene 2
    // alone. A bad index returns above and leaves an earlier request standing.
    pending_ = build_index;
}

std::shared_ptr<AsyncLoad> SceneManager::load_async(int build_index) {
    auto op = std::make_shared<AsyncLoad>();
    op->build_index_ = build_index;
    if (!check_index(build_index)) {
        // A bad index gives an operation that is finished from the start and never queued, so
        // callers get a non-null pointer and can poll it as usual.
        op->done_ = true;
        op->failed_ = true;
        return op;
    }
    background_.push_back(op);
    return op;
}

void SceneManager::reload() {
    const int index = active_build_index();
    if (index >= 0) load(index);
}

void SceneManager::advance_background_loads() {
    // One stage per frame, so a loading screen gets frames to show its progress.
    for (auto& op : background_) {
        if (op->stage_ == 0) {
            std::string why;
            auto text = assets_ ? assets_->read(build_[static_cast<std::size_t>(op->build_index_)], &why,
                                                limits::kMaxFileBytes)
                                : std::optional<std::string>();
            // A read error is only stored. The operation still goes through the stages, stage 1
            // skips parsing to keep the error, and swap_in reports it on activation.
            if (text) op->text_ = std::move(*text);
            else op->load_.errors.push_back(why.empty() ? "no asset folder set" : why);
            op->stage_ = 1;
            op->progress_ = 0.3f;
        } else if (op->stage_ == 1) {
            if (op->load_.errors.empty())
                op->load_ = parse_scene_text(*assets_, build_[static_cast<std::size_t>(op->build_index_)], op->text_,
                                             world_.types(), world_.layers());
            op->text_.clear();
            op->stage_ = 2;
            op->progress_ = 0.9f;
        }
    }
}

void SceneManager::apply_pending() {
    // A finished background load whose activation is allowed swaps in; the first one wins.
    for (auto it = background_.begin(); it != background_.end(); ++it) {
        AsyncLoad& op = **it;
        // A load that is held back is passed over and does not block a later one that is ready.
        if (op.stage_ < 2 || !op.allow_activation) continue;
        // Erasing drops the list's share, and the caller may have dropped its own, so this copy
        // keeps op valid to the end.
        auto keep = *it;
        background_.erase(it);
        op.done_ = true;
        if (swap_in(op.build_index_, op.load_, nullptr)) {
            op.progress_ = 1.0f;
            // The finished background load also cancels a waiting load() request. If the swap
            // fails, that request stays for the next call.
            pending_.reset();
        } else {
            op.failed_ = true;
        }
        return;
    }
    if (pending_) {
        const int index = *pending_;
        // Cleared before the swap, so a load() called from the new scene's on_create is kept for
        // the next call and not wiped.
        pending_.reset();
        swap_in(index, read(index), nullptr);
    }
}

}  // namespace lt
