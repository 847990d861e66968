// The world: every object and component of the running game, the services they share, and the one
// frame function (engine/run/frame.cpp) that steps them.
//
// Handles resolve through the world that is current on this thread (the one the platform made);
// objects of an earlier world, or destroyed ones, read as empty.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/intern.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/seq/sequence.h"
#include "engine/world/component.h"
#include "engine/world/object.h"
#include "engine/world/registry.h"
#include "engine/world/scene.h"
#include "engine/world/scheduler.h"
#include "engine/world/serial_index.h"

namespace lt {

class SceneManager;
class Store;
class World;

// The services the frame names in its steps (engine/run/frame.cpp): each step calls the ones that
// take part in it by name, in the order written there, whatever order they were installed in. A
// world holds at most one of each, and a named service takes part only in the steps the frame names
// it in (a new step for one is a line there). A service of no name (a test's or a tool's own) takes
// part in every step, after the named ones, in the order it was added.
enum class Service : std::uint8_t {
    physics, ui, tweens, animation, audio, device, particles, camera, publishing, drawing,
    unnamed
};
inline constexpr std::size_t kNamedServices = static_cast<std::size_t>(Service::unnamed);

// An engine service that takes part in the frame (physics, tweens, UI, drawing).
class System {
public:
    virtual ~System() = default;
    virtual Service service() const { return Service::unnamed; }
    virtual void fixed_step(World&, float /*dt*/) {}    // step 3, once per 0.02 s
    virtual void before_update(World&) {}              // after starts, before per-frame steps
    virtual void after_sequences(World&, float /*dt*/) {}  // step 6, after sequences (tweens)
    virtual void draw(World&) {}                         // step 7
    virtual void scene_unloading(World&, Scene&) {}      // before a scene's objects are destroyed
};

class World {
public:
    explicit World(Store& store);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current() { return current_; }

    Registry& types() { return types_; }
    Store& store() { return store_; }
    Log& log() { return log_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Scheduler& scheduler() { return scheduler_; }
    TagTable& tags() { return tags_; }
    LayerTable& layers() { return layers_; }
    const Time& time() const { return time_; }
    SceneManager& scenes() { return *scenes_; }
    Scene* active_scene() { return active_scene_.get(); }

    // One frame, in the order written out in engine/run/frame.cpp.
    void step(float dt);
    // The clock back to zero, as a new world's, before a scene is loaded afresh: a recording of
    // play that begins mid-game then steps the same frames as its playback on a new world.
    void restart_clock() {
        time_ = Time{};
        scheduler_.set_clock(0.0, 0);
    }

    // A short line the platform shows over the game, above every canvas, until it is set empty
    // (for instance kNotSavingNotice while the store cannot be written). Front ends set it; it is
    // drawn, never played: no scene object, nothing a component reads.
    void set_notice(std::string text) { notice_ = std::move(text); }
    const std::string& notice() const { return notice_; }

    // Adds a frame service after the others. Refused while the frame steps or the services are
    // being called (a service, a component or a callback adding one mid-frame would grow the list
    // being walked): then the log gets an error naming it, the service is dropped and the result is
    // false. Services are installed before the first frame (install_engine_systems, the front end's).
    // Refused (false, with an error in the log) while the frame steps, and for a second service of a
    // name the world already has.
    bool add_system(std::unique_ptr<System> system);
    // True from the start of step() to its end, and while scene_unloading is called on the services.
    bool stepping() const { return walking_systems_ > 0; }
    template <class S>
    S* system() const {
        // Components ask for their service every frame: the exact type first, which costs a compare.
        for (const auto& s : systems_) {
            System& service = *s;
            if (typeid(service) == typeid(S)) return static_cast<S*>(&service);
        }
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<S*>(s.get())) return t;
        return nullptr;
    }

    // --- Objects -----------------------------------------------------------------------------
    // A new empty object in the active scene (or under the parent). It is live at once.
    Object* create_object(std::string name, Object* parent = nullptr);
    // Adds a component of a registered type; its on_create runs at once when the object is live.
    Component* add_component(Object& object, const TypeInfo& type);
    template <class T>
    T* add_component(Object& object) {
        return static_cast<T*>(add_component(object, types_.of<T>()));
    }

    // A copy of an object or template: the whole hierarchy with its components' registered fields;
    // references inside the copied hierarchy point at the copy. The copy's components are created at
    // once and start before their first frame. Null when the original is empty.
    Object* spawn(const Object* original, vec3 position, quat rotation, Object* parent = nullptr);
    // Keeps the original's local placement, under the parent (or at the scene root).
    Object* spawn(const Object* original, Object* parent = nullptr);

    // Destroys at the end of this frame, with all children. Until then the object still counts
    // (it is found, stepped and hit by triggers); afterwards every handle to it reads empty.
    void destroy(Object* object);
    void destroy(Component* component);

    // --- Finding -----------------------------------------------------------------------------
    // The first component of type T (or derived) whose object is active, in creation order.
    template <class T>
    T* find_first() {
        return static_cast<T*>(find_first(types_.of<T>()));
    }
    Component* find_first(const TypeInfo& type);
    // Every component of type T (or derived) whose object is active, in creation order.
    template <class T>
    std::vector<T*> find_all() {
        std::vector<T*> out;
        for (Component* c : find_all(types_.of<T>())) out.push_back(static_cast<T*>(c));
        return out;
    }
    std::vector<Component*> find_all(const TypeInfo& type);
    // Every active object with the tag, in creation order, from the tag's index.
    std::vector<Object*> find_with_tag(std::string_view tag) const;
    std::size_t count_with_tag(std::string_view tag) const;
    // The tag's index itself: every live object with the tag, active or not, in creation order. For
    // searches that run every frame and must not allocate; valid until objects are made or destroyed.
    const std::vector<Object*>& tagged(std::string_view tag) const;
    // An active object by name, or by path from a root ("Canvas/BottomBar/addCar").
    Object* find(std::string_view name_or_path) const;
    // An object (active or not) by its path in the active scene.
    Object* find_path(std::string_view path) const;

    // --- Internals for handles, the loader, the frame and tests -------------------------------
    Object* object_at(std::uint32_t index, std::uint64_t serial) const {
        return index < objects_.size() && objects_[index].serial == serial ? objects_[index].object.get() : nullptr;
    }
    Component* component_at(std::uint32_t index, std::uint64_t serial) const {
        return index < components_.size() && components_[index].serial == serial ? components_[index].component.get()
                                                                                  : nullptr;
    }
    // Asks the memory for a component's slot ahead of a component_at() soon after (large walks over
    // handles); it changes nothing else.
    void prefetch_component_slot(std::uint32_t index) const {
        if (index < components_.size()) __builtin_prefetch(&components_[index]);
    }
    void prefetch_object_slot(std::uint32_t index) const {
        if (index < objects_.size()) __builtin_prefetch(&objects_[index]);
    }
    // Fetching ahead pays when a walk's items no longer fit the caches; over fewer items than this it
    // costs more instructions than it saves waiting, so the walks skip it.
    static constexpr std::size_t kFetchAheadFrom = 1024;
    static bool fetches_ahead(std::size_t items) { return items >= kFetchAheadFrom; }
    // The same for the object itself (the lines its transform is on).
    static void prefetch_object(const Object* object) {
        if (!object) return;
        const char* o = reinterpret_cast<const char*>(object);
        __builtin_prefetch(o);
        __builtin_prefetch(o + 64);
        __builtin_prefetch(o + 128);
    }
    std::size_t object_count() const { return objects_.size() - free_objects_.size(); }
    // Every live object of the active scene in creation order (for dumps).
    std::vector<Object*> scene_objects() const;

    // Builds an object for a scene that is being instantiated: no callbacks, not live until
    // make_live. Used by the loader.
    Object* build_object(Scene& scene, std::string name, Object* parent, bool is_template);
    Component* build_component(Object& object, const TypeInfo& type);
    // Makes a built hierarchy take part in the game: indexes, active flags, on_create (parents
    // before children), and the start queue.
    void make_live(Object& root);

    void set_active_scene(std::unique_ptr<Scene> scene);
    std::unique_ptr<Scene> take_active_scene();
    // Destroys every object of the scene now (on_destroy runs), for unloading.
    void unload(Scene& scene);
    std::uint32_t next_scene_id() { return ++scene_ids_; }

private:
    friend class Object;
    friend class Transform;
    friend class Component;
    friend class SceneManager;

    struct ObjectSlot {
        std::unique_ptr<Object> object;
        std::uint64_t serial = 0;
    };
    struct ComponentSlot {
        std::unique_ptr<Component> component;
        std::uint64_t serial = 0;
    };

    std::uint64_t new_serial();
    void on_active_changed(Object& object, bool was_active);
    void queue_start(Component& c);
    void index_object(Object& o);
    void unindex_object(Object& o);
    void index_tag(Object& o);
    void unindex_tag(Object& o);
    void set_object_name(Object& o, std::string name);
    void set_object_tag(Object& o, TagId tag);
    Object* clone_hierarchy(const Object& original, Object* parent, Scene& scene);
    void destroy_now(Object& object);
    void destroy_component_now(Component& c);
    void free_object(Object& o);
    void release_component(Component& c);
    void append_update(Component& c);
    void run_starts();
    void run_updates();
    void apply_destroys();
    void compact_update_order();
    const std::vector<const TypeInfo*>& derived_types(const TypeInfo& type);

    static World* current_;

    Store& store_;
    Registry types_;
    Log log_;
    Input input_;
    Random random_;
    Scheduler scheduler_;
    TagTable tags_;
    LayerTable layers_;
    Time time_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Scene> active_scene_;
    std::uint32_t scene_ids_ = 0;
    std::vector<std::unique_ptr<System>> systems_;
    std::array<System*, kNamedServices> named_{};  // the frame's services by name; null: none
    std::vector<System*> unnamed_;                 // the others, in the order they were added
    int walking_systems_ = 0;  // nesting of step() and of scene_unloading passes

    // The named service, or one that does nothing in every step when the world has none.
    System& service(Service name) const;
    std::string notice_;

    std::vector<ObjectSlot> objects_;
    std::vector<std::uint32_t> free_objects_;
    std::vector<ComponentSlot> components_;
    std::vector<std::uint32_t> free_components_;

    struct UpdateEntry {
        std::uint64_t serial;
        Component* component;  // null once destroyed, until compacted at the end of the frame
    };
    std::vector<UpdateEntry> update_order_;  // creation order
    bool update_order_has_holes_ = false;
    std::uint64_t update_order_compactions_ = 0;  // a frame's loop over it notices one under it
    std::vector<Component*> start_queue_;
    std::vector<ObjectRef> destroy_queue_;
    std::vector<Ref<Component>> component_destroy_queue_;

    // Indexes, each in creation order: by tag, by name, by exact component type.
    std::vector<SerialIndex<Object>> by_tag_;
    std::unordered_map<std::string, SerialIndex<Object>, StringViewHash, std::equal_to<>> by_name_;
    std::unordered_map<const TypeInfo*, SerialIndex<Component>> by_type_;
    std::unordered_map<const TypeInfo*, std::vector<const TypeInfo*>> derived_cache_;
    std::size_t derived_cache_types_ = 0;
};

template <class T>
T* Object::add_component() {
    return world_->add_component<T>(*this);
}

}  // namespace lt
