// The world's tables, lifecycle, spawning, destroying and finding.
#include "engine/world/world.h"

#include <typeinfo>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/world/scene_manager.h"

namespace lt {

// The constructor points this at the newest world, and the destructor clears it only if it still
// points at the dying one. When a second world is made before the first ends, handles keep
// resolving through the second.
World* World::current_ = nullptr;

namespace detail {
// The serial has to match as well as the index. If slot 3 was freed and taken by a newer object, a
// handle with the old serial reads null instead of reaching the newcomer.
Object* resolve_object(std::uint32_t index, std::uint64_t serial) {
    World* w = World::current();
    return w ? w->object_at(index, serial) : nullptr;
}
Component* resolve_component(std::uint32_t index, std::uint64_t serial) {
    World* w = World::current();
    return w ? w->component_at(index, serial) : nullptr;
}
}  // namespace detail

namespace {

// Serials are never reused in a process, so a handle from an earlier world or an earlier occupant
// of a slot can never match.
std::uint64_t g_serial = 0;

// The callback runs on a node before its children are visited, so a child can build on what was
// computed for its parent. make_live depends on this for the active flags.
template <class F>
void for_each_preorder(Object& root, F&& f) {
    f(root);
    // Index loop: the callback may add children.
    for (std::size_t i = 0; i < root.transform().child_count(); ++i) for_each_preorder(*root.transform().child(i), f);
}

// Children come out before their parent. destroy_now tells components in this order and frees the
// objects in the reverse of it.
void collect_postorder(Object& root, std::vector<Object*>& out) {
    for (std::size_t i = 0; i < root.transform().child_count(); ++i) collect_postorder(*root.transform().child(i), out);
    out.push_back(&root);
}

}  // namespace

// scenes_ is initialized before active_scene_, the slot tables and the indexes, which are declared
// after it. The SceneManager constructor may keep the reference it gets but must not use those
// members yet.
World::World(Store& store) : store_(store), scenes_(std::make_unique<SceneManager>(*this)) {
    current_ = this;
    by_tag_.resize(tags_.size());
}

// The scene is unloaded first, while the services it notifies still exist and handles still
// resolve through current_. The raw pointers in named_ and unnamed_ are dropped before systems_
// frees what they point at.
World::~World() {
    if (active_scene_) unload(*active_scene_);
    active_scene_.reset();
    named_.fill(nullptr);
    unnamed_.clear();
    systems_.clear();
    scenes_.reset();
    if (current_ == this) current_ = nullptr;
}

// The first serial is 1, which leaves 0 to mark a slot with no occupant.
std::uint64_t World::new_serial() { return ++g_serial; }

// --- Building and going live ------------------------------------------------------------------

Object* World::build_object(Scene& scene, std::string name, Object* parent, bool is_template) {
    std::uint32_t index;
    // The slot freed last is reused first. The index says nothing about age, so creation order is
    // taken from the serial.
    if (!free_objects_.empty()) {
        index = free_objects_.back();
        free_objects_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(objects_.size());
        objects_.emplace_back();
    }
    auto* o = new Object();
    o->world_ = this;
    o->scene_ = &scene;
    o->index_ = index;
    o->serial_ = new_serial();
    o->name_ = std::move(name);
    o->is_template_ = is_template;
    o->transform_.owner_ = o;
    // The slot owns the object. The parent's child list and the scene's root lists hold plain
    // pointers, which destroy_now has to remove.
    objects_[index].object.reset(o);
    objects_[index].serial = o->serial_;
    // A parent overrides both the scene and the is_template argument, so a hierarchy built through
    // here stays in one scene and is wholly template or wholly not. Only an object without a
    // parent enters a root list.
    if (parent) {
        o->transform_.parent_ = parent;
        o->transform_.identity_root_ = Transform::kUnknown;
        o->scene_ = parent->scene_;
        o->is_template_ = parent->is_template_;
        parent->transform_.children_.push_back(o);
    } else {
        (is_template ? scene.template_roots : scene.roots).push_back(o);
    }
    return o;
}

// Fills a slot and links the component to its object, but runs no callback and touches no index.
// That is left to make_live, or to add_component when the object is already live.
Component* World::build_component(Object& object, const TypeInfo& type) {
    std::uint32_t index;
    if (!free_components_.empty()) {
        index = free_components_.back();
        free_components_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(components_.size());
        components_.emplace_back();
    }
    if (!type.create) {
        // A programming error: code asked for a component of a base type.
        std::fprintf(stderr, "laptown: %s is a base type and cannot be added to an object\n", type.name.c_str());
        std::abort();
    }
    std::unique_ptr<Component> c = type.create();
    c->object_ = &object;
    c->type_ = &type;
    c->index_ = index;
    c->serial_ = new_serial();
    Component* raw = c.get();
    components_[index].component = std::move(c);
    components_[index].serial = raw->serial_;
    object.components_.push_back(raw);
    // The object keeps the union of its components' trigger bits. Adding can simply OR them in,
    // while removal has to recompute them, because another component may need the same bit.
    object.trigger_callbacks_ |= type.trigger_callbacks;
    return raw;
}

// Works in passes over the whole hierarchy: flags and object indexes, then update order and type
// indexes, then on_create, then the start queue. The first on_create can therefore already find
// the last object or component of the hierarchy.
void World::make_live(Object& root) {
    if (root.is_template_) return;
    std::vector<Object*> order;
    for_each_preorder(root, [&](Object& o) {
        o.live_ = true;
        const Object* p = o.transform_.parent_;
        // The parent's flag is final by now because of the preorder walk. With an inactive parent
        // the child gets false here even if its own active_self_ is true.
        o.active_in_hierarchy_ = o.active_self_ && (!p || p->active_in_hierarchy_);
        index_object(o);
        order.push_back(&o);
    });
    for (Object* o : order) {
        for (Component* c : o->components_) {
            append_update(*c);
            by_type_[c->type_].insert(c);
        }
    }
    // Creation callbacks, parents before children; a callback may destroy or deactivate others, so
    // each component is looked up again through its handle.
    std::vector<Ref<Component>> created;
    // Handles are gathered before the first callback, since a callback may change the component
    // lists. A component it adds to one of these objects is created at once by add_component,
    // because the object is already live.
    for (Object* o : order)
        for (Component* c : o->components_) created.emplace_back(c);
    for (const auto& ref : created) {
        Component* c = ref.get();
        if (!c || c->created_) continue;
        // Set before the call, so a nested pass over the same component does not run on_create
        // again.
        c->created_ = true;
        c->on_create();
    }
    for (const auto& ref : created)
        if (Component* c = ref.get()) queue_start(*c);
}

Object* World::create_object(std::string name, Object* parent) {
    Scene* scene = parent ? parent->scene_ : active_scene_.get();
    if (!scene) {
        // Without a parent and without an active scene, an empty scene is made to hold the object.
        set_active_scene(std::make_unique<Scene>());
        scene = active_scene_.get();
    }
    Object* o = build_object(*scene, std::move(name), parent, parent && parent->is_template_);
    if (!o->is_template_) make_live(*o);
    return o;
}

// On an object that is not live the component is only built, and make_live does the rest later. On
// a live one the result is null if the component no longer resolves after its on_create.
Component* World::add_component(Object& object, const TypeInfo& type) {
    Component* c = build_component(object, type);
    if (object.live_) {
        append_update(*c);
        by_type_[c->type_].insert(c);
        Ref<Component> ref(c);
        c->created_ = true;
        c->on_create();
        if ((c = ref.get())) queue_start(*c);
    }
    return c;
}

void World::append_update(Component& c) {
    // A component without a per-frame step of its own is never visited by the frame.
    if (!c.type_->updates) return;
    const UpdateEntry e{c.serial_, &c};
    // Entries stay sorted by serial, and release_component's binary search depends on that. With
    // 40 at the back, serial 57 is appended. Serial 35, built earlier but made live later, is
    // inserted before 40.
    if (update_order_.empty() || update_order_.back().serial < c.serial_) {
        update_order_.push_back(e);
        return;
    }
    auto it = std::lower_bound(update_order_.begin(), update_order_.end(), c.serial_,
                               [](const UpdateEntry& x, std::uint64_t serial) { return x.serial < serial; });
    update_order_.insert(it, e);
}

void World::queue_start(Component& c) {
    // Starting happens once per component, so switching an object off and on does not queue a
    // started one again. Components of an object that is not live are skipped here and queued by
    // make_live.
    if (c.started_ || c.start_queued_ || !c.object_->live_) return;
    c.start_queued_ = true;
    start_queue_.push_back(&c);
}

void World::set_active_scene(std::unique_ptr<Scene> scene) {
    // Id 0 means not yet numbered, and next_scene_id begins at 1. A scene that already has an id
    // keeps it.
    if (scene && scene->id == 0) scene->id = next_scene_id();
    // This does not call unload. Objects are owned by the slot table and not by the scene, so a
    // scene that is to be dropped must be unloaded before it is replaced.
    active_scene_ = std::move(scene);
    time_.scene_start = time_.now;
}

// Leaves no active scene behind. Until another is set, spawn returns null and find_path finds
// nothing, though the scene's objects stay in the slots and indexes.
std::unique_ptr<Scene> World::take_active_scene() { return std::move(active_scene_); }

// --- Indexes ----------------------------------------------------------------------------------

void World::index_tag(Object& o) {
    // Tags may have been added since the constructor sized the table. With 5 lists and tag 8, the
    // table grows to 9.
    if (o.tag_ >= by_tag_.size()) by_tag_.resize(o.tag_ + 1);
    by_tag_[o.tag_].insert(&o);
}

void World::unindex_tag(Object& o) {
    if (o.tag_ < by_tag_.size()) by_tag_[o.tag_].erase(&o);
}

void World::index_object(Object& o) {
    index_tag(o);
    auto it = by_name_.find(o.name_);
    if (it == by_name_.end()) it = by_name_.emplace(o.name_, SerialIndex<Object>{}).first;
    it->second.insert(&o);
}

void World::unindex_object(Object& o) {
    unindex_tag(o);
    auto it = by_name_.find(o.name_);
    if (it != by_name_.end()) {
        it->second.erase(&o);
        // Dropping the empty list keeps the map from holding an entry for each name that was once
        // used.
        if (it->second.empty()) by_name_.erase(it);
    }
}

// The old name is the key to the old entry, so the object leaves the index before the name
// changes. There is no check of live_ here: call it for live objects only, since free_object
// unindexes no others.
void World::set_object_name(Object& o, std::string name) {
    unindex_object(o);
    o.name_ = std::move(name);
    index_object(o);
}

void World::set_object_tag(Object& o, TagId tag) {
    unindex_tag(o);
    o.tag_ = tag;
    index_tag(o);
}

// --- Activation -------------------------------------------------------------------------------

void World::on_active_changed(Object& root, bool /*was_active*/) {
    // Recompute the subtree; stop descending where nothing changes.
    struct Walk {
        World& w;
        void operator()(Object& o) {
            const Object* p = o.transform_.parent_;
            const bool now = o.active_self_ && (!p || p->active_in_hierarchy_);
            // If this object's effective flag stays the same, so do those below it. When a root is
            // switched on and a child has active_self_ false, the child was off and stays off, and
            // its subtree is not walked.
            if (now == o.active_in_hierarchy_) return;
            o.active_in_hierarchy_ = now;
            for (Component* c : o.components_) {
                // Going active only queues components that never started. Going inactive cancels
                // their scheduled work, and nothing here resumes it on reactivation.
                if (now)
                    w.queue_start(*c);
                else
                    w.scheduler_.cancel_owned_by(*c);
            }
            for (std::size_t i = 0; i < o.transform_.children_.size(); ++i) (*this)(*o.transform_.children_[i]);
        }
    };
    Walk{*this}(root);
}

// --- Spawning ---------------------------------------------------------------------------------

namespace {

// Translates references while fields are copied. A pointer into the original hierarchy becomes its
// copy, and one to something outside, or null, comes back unchanged. Each lookup is a linear
// search, so its cost grows with the hierarchy.
class HierarchyMap final : public CloneMap {
public:
    std::vector<std::pair<const Object*, Object*>> objects;
    std::vector<std::pair<const Component*, Component*>> components;

    Object* map(Object* original) const override {
        for (const auto& [from, to] : objects)
            if (from == original) return to;
        return original;
    }
    Component* map(Component* original) const override {
        for (const auto& [from, to] : components)
            if (from == original) return to;
        return original;
    }
};

}  // namespace

Object* World::clone_hierarchy(const Object& original, Object* parent, Scene& scene) {
    HierarchyMap map;
    struct Copy {
        World& w;
        Scene& scene;
        HierarchyMap& map;
        Object* operator()(const Object& src, Object* dst_parent) {
            Object* dst = w.build_object(scene, src.name_, dst_parent, false);
            // build_object takes the template flag from the parent, so it is reset here. Otherwise
            // make_live would return early for a copy placed under a template.
            dst->is_template_ = false;
            dst->tag_ = src.tag_;
            dst->layer_ = src.layer_;
            dst->active_self_ = src.active_self_;
            dst->transform_.set_local_position(src.transform_.local_position_);
            dst->transform_.set_local_rotation(src.transform_.local_rotation_);
            dst->transform_.set_local_scale(src.transform_.local_scale_);
            map.objects.emplace_back(&src, dst);
            for (const Component* c : src.components_) {
                // A component already told of its destruction is not copied, for instance when its
                // on_destroy spawns a copy of its own object.
                if (c->destroy_notified_) continue;
                Component* copy = w.build_component(*dst, *c->type_);
                copy->enabled_ = c->enabled_;
                map.components.emplace_back(c, copy);
            }
            for (const Object* child : src.transform_.children_) (*this)(*child, dst);
            return dst;
        }
    };
    // The whole hierarchy is built before any field is copied. A root component may refer to a
    // component of a child, whose copy must already be in the map to be found.
    Object* root = Copy{*this, scene, map}(original, parent);
    for (const auto& [from, to] : map.components)
        for (const FieldInfo* f : from->type_->fields()) f->copy(*to, *from, map);
    return root;
}

Object* World::spawn(const Object* original, vec3 position, quat rotation, Object* parent) {
    if (!original || !active_scene_) return nullptr;
    Scene& scene = parent ? *parent->scene_ : *active_scene_;
    Object* root = clone_hierarchy(*original, parent, scene);
    // Placement is set before make_live, so on_create already sees the final position and
    // rotation.
    root->transform_.set_position(position);
    root->transform_.set_rotation(rotation);
    make_live(*root);
    return root;
}

Object* World::spawn(const Object* original, Object* parent) {
    if (!original || !active_scene_) return nullptr;
    Scene& scene = parent ? *parent->scene_ : *active_scene_;
    Object* root = clone_hierarchy(*original, parent, scene);
    make_live(*root);
    return root;
}

// --- Destroying -------------------------------------------------------------------------------

void World::destroy(Object* object) {
    if (!object || object->destroy_pending_) return;
    // The flag makes a second request harmless. The queue holds a handle, so an object that goes
    // with its parent before its turn simply reads null.
    object->destroy_pending_ = true;
    destroy_queue_.emplace_back(object);
}

void World::destroy(Component* component) {
    if (!component || component->destroy_pending_) return;
    component->destroy_pending_ = true;
    component_destroy_queue_.emplace_back(component);
}

// Only notifies; release_component does the freeing. The flag is set before the callback so that
// on_destroy runs at most once, and a component whose on_create never ran is not told at all.
void World::destroy_component_now(Component& c) {
    scheduler_.cancel_owned_by(c);
    if (!c.destroy_notified_) {
        c.destroy_notified_ = true;
        if (c.created_) c.on_destroy();
    }
}

// Does not remove the component from its owner's list, which the caller must handle. The index
// entries go first, because finding them needs the component's type and serial.
void World::release_component(Component& c) {
    scheduler_.cancel_owned_by(c);
    if (c.object_->live_) {
        by_type_[c.type_].erase(&c);
        auto it = std::lower_bound(update_order_.begin(), update_order_.end(), c.serial_,
                                   [](const UpdateEntry& e, std::uint64_t serial) { return e.serial < serial; });
        // A component that does not update has no entry, and the search then lands on a younger
        // one: serial 30 among 20 and 40 finds 40. The pointer comparison keeps that entry intact.
        if (it != update_order_.end() && it->component == &c) {
            // The entry is emptied and not erased, so positions do not shift under a loop over the
            // list. compact_update_order closes the gaps later.
            it->component = nullptr;
            update_order_has_holes_ = true;
        }
    }
    if (c.start_queued_) std::replace(start_queue_.begin(), start_queue_.end(), &c, static_cast<Component*>(nullptr));
    const std::uint32_t index = c.index_;
    // With the serial cleared first, handles already read empty while the component's destructor
    // runs.
    components_[index].serial = 0;
    components_[index].component.reset();
    free_components_.push_back(index);
}

void World::free_object(Object& o) {
    // Components go before the object, because release_component reads the object's live_ flag.
    for (Component* c : o.components_) release_component(*c);
    o.components_.clear();
    if (o.live_) unindex_object(o);
    const std::uint32_t index = o.index_;
    objects_[index].serial = 0;
    objects_[index].object.reset();
    free_objects_.push_back(index);
}

void World::destroy_now(Object& root) {
    // Tell every component first (children before parents), while the whole subtree still exists;
    // a callback may add children or destroy more, so walk again until nothing new is told.
    for (;;) {
        std::vector<Object*> objs;
        collect_postorder(root, objs);
        bool told = false;
        for (Object* o : objs) {
            // Marks the object so that a destroy() on it from one of the callbacks is ignored.
            o->destroy_pending_ = true;
            // An index loop that rereads the size, since on_destroy may add components to this
            // same object.
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i];
                if (c->destroy_notified_) continue;
                destroy_component_now(*c);
                told = true;
            }
        }
        // Ends after a walk that told nobody. Two components and no additions take two walks: the
        // first tells both, the second tells none.
        if (!told) break;
    }
    // Detach from the parent or the scene's root list, then free bottom-up.
    if (Object* p = root.transform_.parent_) {
        auto& list = p->transform_.children_;
        list.erase(std::remove(list.begin(), list.end(), &root), list.end());
    } else if (Scene* s = root.scene_) {
        // Fresh spawns sit at the end of the root list, so look from the back.
        auto& list = root.is_template_ ? s->template_roots : s->roots;
        auto it = std::find(list.rbegin(), list.rend(), &root);
        // Turns the reverse iterator into a forward one at the same element. In A, B, C with B
        // found, it.base() is C and std::next(it).base() is B.
        if (it != list.rend()) list.erase(std::next(it).base());
    }
    std::vector<Object*> objs;
    // Collected again because callbacks may have added children. A root R with children A and B
    // gives A, B, R and is freed as R, B, A, so free_object must not follow parent or child
    // pointers.
    collect_postorder(root, objs);
    // Youngest first: the indexes are sorted by creation, so each one is taken off near their end
    // (freeing a large subtree oldest first would shift the whole index once per object).
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) free_object(**it);
}

void World::apply_destroys() {
    // Destroys asked during this step (by on_destroy callbacks) are applied in the same step.
    while (!destroy_queue_.empty() || !component_destroy_queue_.empty()) {
        std::vector<Ref<Component>> comps;
        // The batch is swapped out so that callbacks can queue more without disturbing this walk.
        // Those wait for the next round of the outer loop, in which components again go before
        // objects.
        comps.swap(component_destroy_queue_);
        for (const auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            destroy_component_now(*c);
            // The callback may have ended the component itself, so the handle is read again before
            // the pointer is used.
            if (!(c = ref.get())) continue;
            Object& owner = *c->object_;
            auto& list = owner.components_;
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
            owner.trigger_callbacks_ = 0;
            for (const Component* rest : list) owner.trigger_callbacks_ |= rest->type_->trigger_callbacks;
            release_component(*c);
        }
        std::vector<ObjectRef> objs;
        objs.swap(destroy_queue_);
        for (const auto& ref : objs)
            if (Object* o = ref.get()) destroy_now(*o);
    }
    compact_update_order();
}

void World::compact_update_order() {
    // One flag guards both lists, so code that leaves an empty entry in the start queue has to set
    // it to have that entry removed.
    if (!update_order_has_holes_) return;
    update_order_.erase(std::remove_if(update_order_.begin(), update_order_.end(),
                                       [](const UpdateEntry& e) { return e.component == nullptr; }),
                        update_order_.end());
    start_queue_.erase(std::remove(start_queue_.begin(), start_queue_.end(), nullptr), start_queue_.end());
    update_order_has_holes_ = false;
    // Positions in update_order_ have shifted, and a loop that remembers this count can tell that
    // its index is out of date.
    ++update_order_compactions_;
}

bool World::add_system(std::unique_ptr<System> system) {
    if (!system) return false;
    if (walking_systems_ > 0) {
        // Going through a reference makes typeid name the actual class of the service rather than
        // System. A refused service is freed when the argument goes out of scope.
        const System& refused = *system;
        log_.error(std::string("a frame service (") + typeid(refused).name() +
                   ") was added while the frame steps: refused; services are installed before the first frame");
        return false;
    }
    const Service name = system->service();
    if (name != Service::unnamed) {
        System*& slot = named_[static_cast<std::size_t>(name)];
        if (slot) {
            const System& refused = *system;
            log_.error(std::string("a second frame service of the same name (") + typeid(refused).name() +
                       ") was added: refused; a world has one of each");
            return false;
        }
        // The raw pointer is taken before the move below hands ownership to systems_.
        slot = system.get();
    } else {
        unnamed_.push_back(system.get());
    }
    systems_.push_back(std::move(system));
    return true;
}

// Must not be called with Service::unnamed: named_ has one slot for each named service, 0 to 9,
// and unnamed is 10.
System& World::service(Service name) const {
    static System idle;  // has no state: every step of it does nothing
    System* s = named_[static_cast<std::size_t>(name)];
    return s ? *s : idle;
}

void World::unload(Scene& scene) {
    // Makes add_system refuse while the loop below walks systems_. It is a count and not a flag
    // because an unload can happen inside step(), which must still count as stepping afterwards.
    ++walking_systems_;
    for (auto& s : systems_) s->scene_unloading(*this, scene);
    --walking_systems_;
    // Components that never started leave the start queue in one pass here: searched one by one as
    // each is released, a large scene unloaded before its first frame took quadratic time.
    for (Component*& c : start_queue_) {
        if (c && c->object_->scene_ == &scene) {
            // With this cleared, release_component skips its search of the start queue.
            c->start_queued_ = false;
            c = nullptr;
            update_order_has_holes_ = true;
        }
    }
    while (!scene.roots.empty()) destroy_now(*scene.roots.back());
    while (!scene.template_roots.empty()) destroy_now(*scene.template_roots.back());
    scene.templates.clear();
    compact_update_order();
}

// --- Finding ----------------------------------------------------------------------------------

const std::vector<const TypeInfo*>& World::derived_types(const TypeInfo& type) {
    // A newly registered type may derive from any cached one, so a change in the number of types
    // empties the whole cache.
    if (derived_cache_types_ != types_.types().size()) {
        derived_cache_.clear();
        derived_cache_types_ = types_.types().size();
    }
    auto it = derived_cache_.find(&type);
    if (it != derived_cache_.end()) return it->second;
    std::vector<const TypeInfo*> list;
    for (const auto& t : types_.types())
        if (t->is_a(type)) list.push_back(t.get());
    return derived_cache_.emplace(&type, std::move(list)).first->second;
}

Component* World::find_first(const TypeInfo& type) {
    Component* best = nullptr;
    for (const TypeInfo* t : derived_types(type)) {
        auto it = by_type_.find(t);
        if (it == by_type_.end()) continue;
        it->second.visit_until([&](Component* c) {
            // Each list is in creation order, so the visit stops once it passes the best so far.
            // If one type gave serial 12, a list of 5 (inactive) and 9 gives 9, and a list
            // beginning at 15 stops at once.
            if (best && c->serial_ > best->serial_) return true;
            if (!c->object_->active_in_hierarchy_) return false;
            best = c;
            return true;
        });
    }
    return best;
}

std::vector<Component*> World::find_all(const TypeInfo& type) {
    std::vector<Component*> out;
    for (const TypeInfo* t : derived_types(type)) {
        auto it = by_type_.find(t);
        if (it == by_type_.end()) continue;
        it->second.visit([&](Component* c) {
            if (c->object_->active_in_hierarchy_) out.push_back(c);
        });
    }
    // Each type's list is sorted, but their concatenation is not: 3, 8 from one type and 5 from
    // another become 3, 5, 8.
    std::sort(out.begin(), out.end(), [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
    return out;
}

std::vector<Object*> World::find_with_tag(std::string_view tag) const {
    std::vector<Object*> out;
    auto id = tags_.find(tag);
    // A tag can be known to the table before any object was indexed under it, and its id may then
    // lie past the end of by_tag_.
    if (!id || *id >= by_tag_.size()) return out;
    by_tag_[*id].visit([&](Object* o) {
        if (o->active_in_hierarchy_) out.push_back(o);
    });
    return out;
}

// An unknown tag gets a shared empty list, so the result is always a valid reference. Changing an
// object's tag also alters these lists, so do not retag while walking one.
const std::vector<Object*>& World::tagged(std::string_view tag) const {
    static const std::vector<Object*> kNone;
    auto id = tags_.find(tag);
    return id && *id < by_tag_.size() ? by_tag_[*id].list() : kNone;
}

std::size_t World::count_with_tag(std::string_view tag) const {
    auto id = tags_.find(tag);
    if (!id || *id >= by_tag_.size()) return 0;
    std::size_t n = 0;
    by_tag_[*id].visit([&](const Object* o) { n += o->active_in_hierarchy_ ? 1 : 0; });
    return n;
}

Object* World::find(std::string_view name_or_path) const {
    if (name_or_path.find('/') != std::string_view::npos) {
        Object* o = find_path(name_or_path);
        // Only the first object matching the path is considered. If it is inactive the result is
        // null, even when an active sibling has the same name.
        return o && o->active_in_hierarchy_ ? o : nullptr;
    }
    // A plain name searches all live objects, whatever their scene, and the oldest active one
    // wins. A path begins at the active scene's roots.
    auto it = by_name_.find(name_or_path);
    if (it == by_name_.end()) return nullptr;
    Object* found = nullptr;
    it->second.visit_until([&](Object* o) {
        if (o->active_in_hierarchy_) found = o;
        return found != nullptr;
    });
    return found;
}

Object* World::find_path(std::string_view path) const {
    if (!active_scene_) return nullptr;
    const std::vector<Object*>* level = &active_scene_->roots;
    Object* found = nullptr;
    std::size_t start = 0;
    // The <= lets an empty last part be looked up. "Canvas/" ends with start at 7, equal to the
    // size, and then needs a child with an empty name.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        found = nullptr;
        // The first sibling with the name is taken and there is no backtracking: if it lacks the
        // next part, a later sibling of the same name is not tried.
        for (Object* o : *level)
            if (o->name_ == part) {
                found = o;
                break;
            }
        if (!found) return nullptr;
        if (slash == std::string_view::npos) break;
        level = &found->transform_.children_;
        start = slash + 1;
    }
    return found;
}

std::vector<Object*> World::scene_objects() const {
    std::vector<Object*> out;
    if (!active_scene_) return out;
    for (Object* r : active_scene_->roots) for_each_preorder(*r, [&](Object& o) { out.push_back(&o); });
    // Preorder is not creation order. Roots with serials 1 and 2, and a child 3 under the first,
    // are walked as 1, 3, 2.
    std::sort(out.begin(), out.end(), [](const Object* a, const Object* b) { return a->serial_ < b->serial_; });
    return out;
}

}  // namespace lt
