// Booting the game for a front end, and keeping its store written.
#include "engine/host/host.h"

#include "engine/core/assets.h"
#include "engine/host/register_engine.h"
#include "engine/world/scene_manager.h"
#include "engine/world/world.h"

namespace lt {

std::string no_such_scene_message(int scene, std::size_t size) {
    // size is unsigned, so an empty build is given 0 as its upper index; size - 1 would wrap to a
    // huge number.
    return "no scene at build index " + std::to_string(scene) + ": the build has " + std::to_string(size) +
           (size == 1 ? " scene" : " scenes") + " (0 to " + std::to_string(size == 0 ? 0 : size - 1) + ")";
}

// register_types may be null and is then skipped, but the pointers in more are called unchecked,
// so they must not be null.
void install_game(World& world, const GameModule& game, const std::vector<void (*)(Registry&)>& more) {
    register_engine_types(world.types());
    install_engine_systems(world);
    if (game.register_types) game.register_types(world.types());
    for (auto* m : more) m(world.types());
}

std::unique_ptr<Host> Host::open(const GameModule& game, HostOptions options, Failure* failure, std::string* why) {
    // Both out-pointers are optional. Returning null also destroys the local h, and with it
    // whatever had been opened by then.
    auto fail = [&](Failure f, std::string message) -> std::unique_ptr<Host> {
        if (failure) *failure = f;
        if (why) *why = std::move(message);
        return nullptr;
    };
    std::unique_ptr<Host> h(new Host());
    h->game_ = game;
    h->options_ = std::move(options);
    // From here on read o, not options, which has been moved from.
    const HostOptions& o = h->options_;
    h->assets_ = std::make_shared<Assets>(o.data_dir);
    {
        std::string error;
        auto files = read_build_list(*h->assets_, &error);
        if (!files) return fail(Failure::build_list, error);
        // With two files, scenes 0 and 1 pass and 2 is refused; with an empty list even 0 is
        // refused.
        if (o.scene < 0 || static_cast<std::size_t>(o.scene) >= files->size())
            return fail(Failure::bad_scene, no_such_scene_message(o.scene, files->size()));
        h->build_ = std::move(*files);
    }
    // The sink is set before the backend opens, so lines logged while opening reach it as they
    // come.
    if (o.log_sink) h->startup_.set_sink(o.log_sink);
    if (o.backend) {
        std::string error;
        h->backend_ = o.backend(h->store_, h->startup_, &error);
        if (!h->backend_) return fail(Failure::store, error);
        h->persistence_.emplace(*h->backend_, h->store_);
    }
    // This follows the backend's load, so it clears what was loaded, and it precedes before_world,
    // whose writes would otherwise be wiped too.
    if (o.fresh) h->store_.delete_all();
    if (o.before_world) o.before_world(h->store_);
    if (failure) *failure = Failure::none;
    return h;
}

World& Host::build_world() {
    world_ = std::make_unique<World>(store_);
    World& world = *world_;
    // The startup lines are copied before the sink is set: startup_ already sent them there, and
    // the other order would print them twice.
    for (const auto& line : startup_.lines()) world.log().info(line);
    if (options_.log_sink) world.log().set_sink(options_.log_sink);
    install_game(world, game_, options_.more_types);
    if (options_.install) options_.install(world);
    // Tests for presence, so a seed of 0 counts. It follows the installs, so numbers drawn there
    // do not shift the seeded sequence.
    if (options_.seed) world.random().reseed(*options_.seed);
    world.input().set_screen_size(options_.screen);
    world.scenes().set_assets(assets_);
    world.scenes().set_build(build_);
    return world;
}

// Needs build_world first: world_ is used unchecked.
bool Host::load_first_scene(std::vector<std::string>* errors) {
    const bool loaded = world_->scenes().load_now(options_.scene, errors);
    if (persistence_) {
        persistence_->watch_scenes(world_->scenes().swaps());
        if (persistence_->failing()) world_->set_notice(kNotSavingNotice);  // storage refused from the start
    }
    return loaded;
}

std::unique_ptr<Host> Host::boot(const GameModule& game, HostOptions options, Failure* failure, std::string* why) {
    auto h = open(game, std::move(options), failure, why);
    if (!h) return nullptr;
    h->build_world();
    std::vector<std::string> errors;
    if (!h->load_first_scene(&errors)) {
        if (failure) *failure = Failure::scene_data;
        if (why) {
            // Cleared first, because the loop adds a newline only when text is already there.
            why->clear();
            for (const auto& e : errors) *why += (why->empty() ? "" : "\n") + e;
        }
        return nullptr;
    }
    return h;
}

Host::~Host() { world_.reset(); }

// Callers must have checked persistence_. The notice changes only when the write reports a change,
// and an empty string clears it.
Persistence::Change Host::shown(Persistence::Change change) {
    if (change != Persistence::Change::none && world_) world_->set_notice(persistence_->failing() ? kNotSavingNotice : "");
    return change;
}

Persistence::Change Host::after_frame(double now_seconds) {
    if (!persistence_) return Persistence::Change::none;
    return shown(persistence_->after_frame(now_seconds, world_->scenes().swaps()));
}

Persistence::Change Host::flush_now() {
    if (!persistence_) return Persistence::Change::none;
    return shown(persistence_->flush_now());
}

bool Host::finish() {
    if (!persistence_) return true;
    flush_now();
    // The answer comes from saved(), because flush_now only tells what changed.
    return persistence_->saved();
}

void Host::stop_saving(bool save) {
    if (save) flush_now();
    // Persistence was built on *backend_, so it goes first. Afterwards after_frame and flush_now
    // do nothing and finish returns true.
    persistence_.reset();
    backend_.reset();
}

std::string Host::last_failure() const { return backend_ ? backend_->last_failure() : ""; }
std::string Host::store_where() const { return backend_ ? backend_->where() : ""; }

}  // namespace lt
