// Scene loading: parse, check, expand template instances, then build.
#include "engine/world/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/text.h"
#include "engine/data/json_text.h"
#include "engine/data/limits.h"
#include "engine/world/registry.h"
#include "engine/world/world.h"

namespace lt {

// Turns scene JSON into live-ready world objects in two stages. First the parser builds a plain
// data tree, loading each template once, copying it at each placement and tallying sizes against
// whole-scene limits; references are checked only after the tree is complete, since a path may
// name an object read later. Data is handed out only if no error was recorded. Then a builder
// creates world objects from that tree and fills component fields in a second pass, resolving
// paths by the same walk the check used. Making the roots live is a separate, last call.
struct ObjectData;

// One component as read from the file: type points into the registry, and fields keeps the raw
// JSON of known fields only, without the "type" and "enabled" keys. The values are checked later
// by check_tree and converted by Builder::read_fields.
struct ComponentData {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    json fields = json::object();
    // Fields set by an override on a template instance: their references are written where the
    // instance is placed, so they resolve from there (the instance root's parent), not inside it.
    std::unordered_map<std::string, const ObjectData*> overridden_by;
};

// A node of the data tree. Parents own children through unique_ptr, so a node's address stays the
// same while the vectors around it grow; parent, base, overridden_by and the builder's maps all
// hold plain pointers that count on this.
struct ObjectData {
    std::string name;
    std::string tag = "Untagged";
    int layer = LayerTable::kDefault;
    bool active = true;
    vec3 position{0.0f};
    vec3 rotation{0.0f};
    vec3 scale{1.0f};
    std::vector<ComponentData> components;
    std::vector<std::unique_ptr<ObjectData>> children;
    // Not owning; null for a scene root and for the root of a template's own data.
    ObjectData* parent = nullptr;
    bool instance_root = false;  // the root of a copy of a template
    // Where this object's references are resolved from: null for the scene's roots, else the root
    // of the template the data came from.
    const ObjectData* base = nullptr;
    std::string file;  // for messages
    std::string path;  // for messages: path in the scene (or in the template)
};

// The checked result of parsing, which owns every node. Templates are keyed by id in a sorted map,
// so they are later built in id order, and each holds the template's own data, apart from the
// copies placed in the scene.
struct SceneData {
    std::string name;
    std::string file;
    std::vector<std::unique_ptr<ObjectData>> roots;
    std::map<std::string, std::unique_ptr<ObjectData>> templates;
};

namespace {

// The id goes into the path as it is, so valid_template_id has to accept it first. An id of "door"
// gives scenes/templates/door.json.
std::string template_file(const std::string& id) { return "scenes/templates/" + id + ".json"; }

// A text from the data quoted in a message, cut short: a key of a megabyte makes no better message.
std::string clip(std::string_view s) {
    // The limit includes the dots: a text of 60 bytes is shown whole, one of 61 becomes its first
    // 57 bytes plus "...".
    constexpr std::size_t kShown = 60;
    if (s.size() <= kShown) return std::string(s);
    return std::string(s.substr(0, kShown - 3)) + "...";
}

// 0..31, read without narrowing first: 4294967296 is no layer 0.
std::optional<int> layer_number(const json& v) {
    // The unsigned test comes first because the JSON library also reports unsigned numbers as
    // integers. A negative number such as -1 reaches the second branch and fails there, and a
    // float such as 3.0 matches neither and gives no layer.
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        if (n < static_cast<std::uint64_t>(LayerTable::kCount)) return static_cast<int>(n);
    } else if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        if (n >= 0 && n < LayerTable::kCount) return static_cast<int>(n);
    }
    return std::nullopt;
}

// Every number, string, reference, array and object counts one.
std::size_t count_values(const json& v) {
    // A container counts itself and then its contents, so {"a": [1, 2]} gives 4: the object, the
    // array and two numbers. Keys are not counted, and an empty object still counts one.
    std::size_t n = 1;
    if (v.is_array() || v.is_object())
        for (const auto& x : v) n += count_values(x);
    return n;
}

// What a tree of objects adds to a scene each time it is placed.
struct Totals {
    std::size_t objects = 0;
    std::size_t components = 0;
    std::size_t values = 0;
    int height = 0;  // levels of objects, the root's included
};

// Sums a finished tree by recursion. Objects, components and values add up over the children,
// while height takes the tallest child plus one, so a lone object has height 1. The values match
// what components() counts: a component without fields still adds one for its empty object.
Totals totals_of(const ObjectData& o) {
    Totals t;
    t.objects = 1;
    t.components = o.components.size();
    for (const auto& c : o.components) t.values += count_values(c.fields);
    int below = 0;
    for (const auto& child : o.children) {
        const Totals ct = totals_of(*child);
        t.objects += ct.objects;
        t.components += ct.components;
        t.values += ct.values;
        below = std::max(below, ct.height);
    }
    t.height = below + 1;
    return t;
}

bool valid_template_id(const std::string& id) {
    // Ids name files in one folder: no way out of it.
    if (id.empty() || id.size() > 100) return false;
    // The cast keeps isalnum defined for bytes above 127, which may be negative as plain char.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    // Dots are allowed inside an id, so "door.v2" passes, while "a..b" and ".door" do not.
    return id.find("..") == std::string::npos && id.front() != '.';
}

// Copies one node and then its children, noting in map which copy stands for which source node.
// The copy's base stays null here; instance() sets it with set_base once the tree is complete.
std::unique_ptr<ObjectData> copy_tree(const ObjectData& src, ObjectData* parent,
                                      std::unordered_map<const ObjectData*, const ObjectData*>& map) {
    auto o = std::make_unique<ObjectData>();
    o->name = src.name;
    o->tag = src.tag;
    o->layer = src.layer;
    o->active = src.active;
    o->position = src.position;
    o->rotation = src.rotation;
    o->scale = src.scale;
    // This also copies overridden_by, whose pointers still name nodes of the source tree until
    // deep_copy redirects them.
    o->components = src.components;
    o->parent = parent;
    // Kept so that set_base can tell, in the copy as well, where a nested instance begins and give
    // it a base of its own.
    o->instance_root = src.instance_root;
    o->file = src.file;
    map[&src] = o.get();
    for (const auto& c : src.children) o->children.push_back(copy_tree(*c, o.get(), map));
    return o;
}

// A copy of a template's data; overrides made inside it point at the copies of their instances.
std::unique_ptr<ObjectData> deep_copy(const ObjectData& src, ObjectData* parent) {
    std::unordered_map<const ObjectData*, const ObjectData*> map;
    auto root = copy_tree(src, parent, map);
    // A local struct with a call operator, because it has to call itself for the children. A
    // pointer with no entry in the map is left as it is.
    struct Fix {
        const std::unordered_map<const ObjectData*, const ObjectData*>& map;
        void operator()(ObjectData& o) const {
            for (auto& c : o.components)
                for (auto& [field, instance] : c.overridden_by)
                    if (auto it = map.find(instance); it != map.end()) instance = it->second;
            for (auto& child : o.children) (*this)(*child);
        }
    };
    Fix{map}(*root);
    return root;
}

// Where a field's references resolve from: the object's base, or for a field set by an override
// on a template instance, the base of the place the instance stands in.
const ObjectData* field_base(const ObjectData& o, const ComponentData& c, const std::string& field) {
    // Example: a template instance stands under the scene object Room, and an override sets one of
    // its fields. Room's base is null, so that field's path starts at the scene's roots, while
    // fields the template set itself start below the instance's root. The bases must have been set
    // before this is called.
    auto it = c.overridden_by.find(field);
    if (it == c.overridden_by.end()) return o.base;
    const ObjectData* instance = it->second;
    // An instance with no parent stands at the top, and null selects the scene's roots.
    return instance->parent ? instance->parent->base : nullptr;
}

// The object a reference path names: from the scene's roots, or below a template's root.
const ObjectData* resolve_path(const std::vector<std::unique_ptr<ObjectData>>& roots, const ObjectData* base,
                               std::string_view path) {
    // Walks one name at a time. For "A/B", part is "A" and the search moves to A's children, then
    // "B" is the last part and is returned, or null if absent. An empty path gives null. With a
    // base the walk only goes down, so such a path cannot reach the base's parent or siblings.
    std::string_view rest = path;
    // "." and "./" have this meaning only with a base; from the scene's roots they are looked up
    // as ordinary names.
    if (base && rest == ".") return base;
    if (base && rest.substr(0, 2) == "./") rest.remove_prefix(2);
    const std::vector<std::unique_ptr<ObjectData>>* level = base ? &base->children : &roots;
    const ObjectData* at = nullptr;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        at = nullptr;
        // Among siblings of the same name the first in order wins, in the check as well as in the
        // build.
        for (const auto& o : *level)
            if (o->name == part) {
                at = o.get();
                break;
            }
        // Either a part was not found, and at is null, or this was the last part and at is the
        // answer.
        if (!at || slash == std::string_view::npos) return at;
        rest.remove_prefix(slash + 1);
        level = &at->children;
    }
    return at;
}

// Reads the scene and its templates into SceneData while keeping the running totals, the error
// list and the stop flag. object() calls instance(), which calls template_data(), which calls
// object() again for the template's file. Call check_references() once all roots have been stored
// in the scene.
class Parser {
public:
    Parser(const Assets& assets, const Registry& types, LayerTable& layers, SceneData& scene,
           std::vector<std::string>& errors)
        : assets_(assets), types_(types), layers_(layers), scene_(scene), errors_(errors) {}

    std::optional<json> parse_json(const std::string& file, const std::string& text) {
        // Adds up over the scene file and every template parsed, so many files that are each
        // within the per-file limit can still pass the limit for the scene.
        bytes_ += text.size();
        if (bytes_ > limits::kMaxSceneBytes) {
            // The shift by 20 turns bytes into MiB for the message.
            limit_reached(file + ": the scene's files hold more than " +
                          std::to_string(limits::kMaxSceneBytes >> 20) + " MiB together");
            return std::nullopt;
        }
        JsonLimits bounds;
        bounds.max_bytes = limits::kMaxFileBytes;
        bounds.max_depth = limits::kMaxJsonDepth;
        std::string why;
        auto j = parse_json_text(file, text, &why, bounds);
        if (!j) add(why);
        return j;
    }

    // An error line, while there are not too many already.
    void add(std::string line) {
        // Lines past the maximum are counted instead of kept, and parse_scene_text reports their
        // number at the end.
        if (errors_.size() < limits::kMaxErrors) errors_.push_back(std::move(line));
        else ++dropped_;
    }
    std::size_t dropped() const { return dropped_; }

    // A limit of the whole scene is passed: one message, and nothing more is read or copied.
    void limit_reached(std::string line) {
        // Later calls say nothing, so the recursion can unwind through many callers without
        // repeating the message.
        if (!stopped_) add(std::move(line));
        stopped_ = true;
    }
    bool stopped() const { return stopped_; }

    // Reads an object; returns null (with errors) when it cannot be built at all.
    // `depth` is the object's level in its file's tree, 1 for a root.
    std::unique_ptr<ObjectData> object(const json& j, const std::string& file, const std::string& parent_path,
                                       ObjectData* parent, std::size_t index, int depth) {
        if (stopped_) return nullptr;
        // Until the name is known, messages place the object by its index, for example
        // "Room/(child 2)".
        const std::string where_index = parent_path.empty() ? "object " + std::to_string(index)
                                                            : parent_path + "/(child " + std::to_string(index) + ")";
        if (depth > limits::kMaxHierarchyDepth) {
            error(file, where_index,
                  "objects nested deeper than " + std::to_string(limits::kMaxHierarchyDepth) + " levels");
            return nullptr;
        }
        if (!j.is_object()) {
            error(file, where_index, "expected an object, found " + describe_json(j));
            return nullptr;
        }
        std::unique_ptr<ObjectData> o;
        std::string name;
        // The name is read before anything else because it is part of the path used in later
        // messages. An absent name is not yet an error here: an instance may take the name of its
        // template.
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) {
                error(file, where_index, "name: expected a non-empty string, found " + describe_json(*it));
                return nullptr;
            }
            name = it->get<std::string>();
            if (name.size() > limits::kMaxNameBytes) {
                error(file, where_index, "name: " + std::to_string(name.size()) + " bytes, more than the " +
                                             std::to_string(limits::kMaxNameBytes) + " a name may have");
                return nullptr;
            }
            // A name holding a slash could never be matched by resolve_path, which splits paths
            // there.
            if (name.find('/') != std::string::npos) {
                error(file, where_index, "name: \"" + name + "\" must not contain '/' (it separates path parts)");
                return nullptr;
            }
        }
        if (auto it = j.find("template"); it != j.end()) {
            // The copy comes back already counted against the limits, so only the plain branch
            // below counts an object itself.
            o = instance(*it, file, where_index, parent, depth);
            if (!o) return nullptr;
            if (!name.empty()) o->name = name;
        } else {
            if (name.empty()) {
                error(file, where_index, "name: missing (every object needs a name)");
                return nullptr;
            }
            // One object with no components or values yet; components() counts those as it reads
            // them.
            if (!count(file, where_index, Totals{1, 0, 0, 1})) return nullptr;
            o = std::make_unique<ObjectData>();
            o->name = name;
        }
        // For an instance this replaces the file taken from the template, so messages about its
        // root name the file that places it, while the objects below keep the template's file.
        o->parent = parent;
        o->file = file;
        const std::string path = parent_path.empty() ? o->name : parent_path + "/" + o->name;
        o->path = path;
        // An instance takes its components and children from the template, so those keys fall
        // through to the unknown-key error, as "overrides" does on a plain object.
        const bool is_instance = j.contains("template");

        // A bad value is reported and the default or the template's value stays in place, so one
        // run can list many mistakes. Nothing half-read gets out, since any error keeps the
        // scene's data from being returned.
        for (const auto& [key, value] : j.items()) {
            if (key == "name" || key == "template") continue;
            if (key == "tag") {
                if (value.is_string() && value.get_ref<const std::string&>().size() <= limits::kMaxNameBytes)
                    o->tag = value.get<std::string>();
                else if (value.is_string())
                    error(file, path, "tag: more than the " + std::to_string(limits::kMaxNameBytes) + " bytes a tag may have");
                else
                    error(file, path, "tag: expected a string, found " + describe_json(value));
            } else if (key == "layer") {
                if (value.is_string() && value.get_ref<const std::string&>().size() > limits::kMaxNameBytes) {
                    error(file, path, "layer: more than the " + std::to_string(limits::kMaxNameBytes) +
                                          " bytes a layer name may have");
                } else if (value.is_string()) {
                    // A name goes through the layer table and may get no layer there; a number is
                    // used directly and is checked only for range.
                    if (auto l = layers_.intern(value.get<std::string>())) o->layer = *l;
                    else error(file, path, "layer: no free layer left for " + describe_json(value));
                } else if (const auto n = layer_number(value)) {
                    o->layer = *n;
                } else {
                    error(file, path, "layer: expected a layer name or 0..31, found " + describe_json(value));
                }
            } else if (key == "active") {
                if (value.is_boolean()) o->active = value.get<bool>();
                else error(file, path, "active: expected true or false, found " + describe_json(value));
            } else if (key == "position" || key == "rotation" || key == "scale") {
                vec3* target = key == "position" ? &o->position : key == "rotation" ? &o->rotation : &o->scale;
                if (value.is_array() && value.size() == 3 && value[0].is_number() && value[1].is_number() &&
                    value[2].is_number()) {
                    // 1e39 would be an infinite float: a placement no transform can use.
                    bool finite = true;
                    for (std::size_t k = 0; k < 3 && finite; ++k) {
                        // Compared as doubles, before narrowing. The first number that does not
                        // fit ends the loop, and the whole vector is then left unchanged.
                        finite = std::fabs(value[k].get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
                        if (!finite)
                            error(file, path, key + ": " + value[k].dump() +
                                                  " does not fit a 32-bit float (within 3.4e38 either way)");
                    }
                    if (finite) *target = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
                } else {
                    error(file, path, key + ": expected [x, y, z], found " + describe_json(value));
                }
            } else if (key == "overrides" && is_instance) {
            overrides(value, file, path, *o);
        } else if (key == "components" && !is_instance) {
                components(value, file, path, *o);
            } else if (key == "children" && !is_instance) {
                if (!value.is_array()) {
                    error(file, path, "children: expected an array of objects, found " + describe_json(value));
                    continue;
                }
                // A child that cannot be built is skipped and its siblings are still read. The
                // index is the position in the JSON array, so messages stay right after a skipped
                // child.
                for (std::size_t i = 0; i < value.size(); ++i)
                    if (auto child = object(value[i], file, path, o.get(), i, depth + 1))
                        o->children.push_back(std::move(child));
            } else {
                error(file, path,
                      "unknown key \"" + clip(key) + "\"" +
                          (is_instance ? " (a template instance takes name, tag, layer, active, position, rotation, scale, overrides)"
                                       : " (expected name, tag, layer, active, position, rotation, scale, components, children, template)"));
            }
        }
        return o;
    }

    // The data of a template, read and checked once per scene.
    const ObjectData* template_data(const std::string& id, const std::string& from_file, const std::string& from_path) {
        if (!valid_template_id(id)) {
            error(from_file, from_path, "template id \"" + clip(id) + "\" is not a plain name (letters, digits, _ - .)");
            return nullptr;
        }
        if (auto it = scene_.templates.find(id); it != scene_.templates.end()) return it->second.get();
        if (failed_templates_.count(id)) return nullptr;  // reported the first time
        // loading_ holds the chain of templates now being read. If A places B and B places A, it
        // is [A, B] when A is asked for again, and stopping here prevents endless recursion.
        if (std::find(loading_.begin(), loading_.end(), id) != loading_.end()) {
            error(from_file, from_path, "template \"" + id + "\" contains an instance of itself");
            return nullptr;
        }
        if (loading_.size() >= static_cast<std::size_t>(limits::kMaxHierarchyDepth)) {
            error(from_file, from_path, "template \"" + id + "\": templates nested in templates deeper than " +
                                            std::to_string(limits::kMaxHierarchyDepth) + " levels");
            return nullptr;
        }
        if (stopped_) return nullptr;
        const std::string file = template_file(id);
        std::string why;
        bool too_large = false;
        auto text = assets_.read(file, &why, limits::kMaxFileBytes, &too_large);
        if (!text) {
            failed_templates_.insert(id);
            error(from_file, from_path, "template \"" + id + "\" " + (too_large ? "cannot be used (" : "not found (") + why + ")");
            return nullptr;
        }
        auto j = parse_json(file, *text);
        if (!j) {
            failed_templates_.insert(id);
            return nullptr;
        }
        // Pushed before object() runs, because nested instances come back into this method from
        // there; popped whether or not the root could be built.
        loading_.push_back(id);
        auto root = object(*j, file, "", nullptr, 0, 1);
        loading_.pop_back();
        if (!root) {
            failed_templates_.insert(id);
            return nullptr;
        }
        root->path = root->name;
        // Run on the complete tree, so every node gets a base: this root, or the root of the
        // nested instance it belongs to.
        set_base(*root, root.get());
        // Taken before the move; the map's unique_ptr then owns the same node at the same address.
        const ObjectData* raw = root.get();
        // Stored together with the template, since instance() looks the totals up for any template
        // it gets.
        template_totals_.emplace(id, totals_of(*root));
        scene_.templates.emplace(id, std::move(root));
        return raw;
    }

    void check_references() {
        // Runs after every root is stored, so a path may point to an object that comes later in
        // the file.
        for (auto& root : scene_.roots) check_tree(*root);
        // Checking a template can load more templates (the ones its fields name): go on until a
        // pass finds none left unchecked.
        std::set<std::string> checked;
        for (bool more = true; more && !stopped_;) {
            more = false;
            // Collected first, so the map is not being walked while check_tree may add templates
            // to it. New ones are found by the next pass, and checked ensures that each id is
            // handled once.
            std::vector<ObjectData*> todo;
            for (auto& [id, root] : scene_.templates)
                if (checked.insert(id).second) todo.push_back(root.get());
            for (ObjectData* root : todo) {
                check_tree(*root);
                more = true;
            }
        }
    }

private:
    // Answers the questions a field's check asks about references, giving a message for a bad one
    // and nothing for a good one. It lives for one field, because the base can differ between
    // fields of the same component.
    class Checker final : public FieldChecker {
    public:
        Checker(Parser& p, const ObjectData& at, const ObjectData* base) : p_(p), at_(at), base_(base) {}
        std::optional<std::string> object(std::string_view path, const FieldInfo& field) override {
            const ObjectData* target = p_.resolve(base_, path);
            if (!target) return "no object at path \"" + clip(path) + "\"" +
                                (base_ ? " (template paths start below the template's root; \".\" is the root)" : "");
            // For other field kinds it is enough that the object exists. A component field also
            // needs a component of the wanted type, and a derived type satisfies it.
            if (field.kind != FieldKind::component) return std::nullopt;
            const TypeInfo* want = p_.types_.find(field.component_type);
            if (!want) return std::nullopt;
            for (const auto& c : target->components)
                if (c.type->is_a(*want)) return std::nullopt;
            return "object \"" + clip(path) + "\" has no " + want->name + " component";
        }
        std::optional<std::string> template_ref(std::string_view id) override {
            // May read and parse the template now, if no object has placed it. The reason for a
            // failure is reported by template_data, and the message below adds which field asked
            // for it.
            if (p_.template_data(std::string(id), at_.file, at_.path)) return std::nullopt;
            return "template \"" + clip(id) + "\" cannot be used (see the error above)";
        }
        // Interning also gives the name its entry in the layer table, so a layer may first be
        // named by a component's field.
        bool layer(std::string_view name) override { return p_.layers_.intern(name).has_value(); }
        std::optional<std::string> call(std::string_view path, std::string_view method) override {
            const ObjectData* target = p_.resolve(base_, path);
            if (!target) return "no object at path \"" + clip(path) + "\"";
            for (const auto& c : target->components)
                if (c.type->method(method)) return std::nullopt;
            return "no component of \"" + clip(path) + "\" has an operation \"" + clip(method) + "\"";
        }

    private:
        Parser& p_;
        // Only used to say in messages where a template was asked for; paths resolve from base_.
        const ObjectData& at_;
        const ObjectData* base_;
    };

    // Sets where references resolve from; a nested template instance resolves inside itself.
    void set_base(ObjectData& o, const ObjectData* base) {
        o.base = base;
        for (auto& c : o.children) set_base(*c, c->instance_root ? c.get() : base);
    }

    // {"path": "GameManager", "type": "GameManager", "<field>": <value>, ...}: sets fields of a
    // component inside the instance, with references written from where the instance stands.
    void overrides(const json& value, const std::string& file, const std::string& path, ObjectData& root) {
        if (!value.is_array()) {
            error(file, path, "overrides: expected an array of {\"path\": ..., \"type\": ..., <field>: <value>}");
            return;
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            const json& ov = value[i];
            const std::string where = path + ": override " + std::to_string(i);
            if (!ov.is_object() || !ov.contains("type") || !ov["type"].is_string()) {
                add(file + ": " + where + ": expected {\"path\": <object in the template>, \"type\": <component type>, ...}");
                continue;
            }
            // A missing "path", or one that is not a string, means the instance's root.
            const std::string target_path = ov.contains("path") && ov["path"].is_string() ? ov["path"].get<std::string>() : ".";
            // With the instance as base, the scene's roots are not searched. The cast removes the
            // const that resolve_path adds; the node found is in the tree under root, which the
            // caller passed as changeable.
            ObjectData* target = const_cast<ObjectData*>(resolve_path(scene_.roots, &root, target_path));
            if (!target) {
                add(file + ": " + where + ": no object \"" + clip(target_path) + "\" in the template");
                continue;
            }
            const std::string type_name = ov["type"].get<std::string>();
            ComponentData* comp = nullptr;
            // The type name must match exactly, so a base type does not select a derived
            // component. With two components of one type, the first is changed.
            for (auto& c : target->components)
                if (c.type->name == type_name) {
                    comp = &c;
                    break;
                }
            if (!comp) {
                add(file + ": " + where + ": \"" + clip(target_path) + "\" has no " + clip(type_name) + " component");
                continue;
            }
            for (const auto& [key, v] : ov.items()) {
                if (key == "path" || key == "type") continue;
                if (!comp->type->field(key)) {
                    add(file + ": " + where + ": " + type_name + "." + clip(key) + ": unknown field");
                    continue;
                }
                // Counted before it is stored. The value it replaces was counted with the copy and
                // is not taken off again.
                if (!count(file, where, Totals{0, 0, count_values(v), 0})) return;
                comp->fields[key] = v;
                // Records who set the field, so field_base resolves its references from where the
                // instance stands.
                comp->overridden_by[key] = &root;
            }
        }
    }

    std::unique_ptr<ObjectData> instance(const json& id, const std::string& file, const std::string& path,
                                         ObjectData* parent, int depth) {
        if (!id.is_string()) {
            error(file, path, "template: expected a template id, found " + describe_json(id));
            return nullptr;
        }
        // On success the totals are there too, because template_data stores both before it
        // returns.
        const ObjectData* data = template_data(id.get<std::string>(), file, path);
        if (!data) return nullptr;
        // Counted before it is copied, so a scene of many large copies is refused without making them.
        const Totals& totals = template_totals_.at(id.get<std::string>());
        // The copy's root takes the level depth itself, hence the minus one: at depth 3 with
        // height 2 the copy fills levels 3 and 4, and 3 - 1 + 2 = 4 is compared with the limit.
        if (depth - 1 + totals.height > limits::kMaxHierarchyDepth) {
            error(file, path, "template \"" + id.get<std::string>() + "\" placed here nests objects deeper than " +
                                  std::to_string(limits::kMaxHierarchyDepth) + " levels");
            return nullptr;
        }
        if (!count(file, path, totals)) return nullptr;
        auto o = deep_copy(*data, parent);
        // Set before set_base, and kept by copy_tree, so this root is still recognised when the
        // tree around it is copied as part of another template.
        o->instance_root = true;
        // References inside the copy keep resolving inside the copy.
        set_base(*o, o.get());
        return o;
    }

    void components(const json& value, const std::string& file, const std::string& path, ObjectData& o) {
        if (!value.is_array()) {
            error(file, path, "components: expected an array, found " + describe_json(value));
            return;
        }
        // Refused as a whole before any component is read, instead of being cut at the limit.
        if (value.size() > limits::kMaxComponentsPerObject) {
            error(file, path, "components: " + std::to_string(value.size()) + " components, more than the " +
                                  std::to_string(limits::kMaxComponentsPerObject) + " an object may have");
            return;
        }
        for (std::size_t i = 0; i < value.size(); ++i) {
            const json& c = value[i];
            const std::string where = path + ": component " + std::to_string(i);
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                add(file + ": " + where + ": expected {\"type\": \"<component type>\", ...}");
                continue;
            }
            const std::string type_name = c["type"].get<std::string>();
            const TypeInfo* type = types_.find(type_name);
            if (!type) {
                add(file + ": " + path + ": " + clip(type_name) + ": unknown component type");
                continue;
            }
            // A type without a create function can serve as a base or as the wanted type of a
            // reference, but there is nothing to build it with.
            if (!type->create) {
                add(file + ": " + path + ": " + type_name + ": a base type, not placeable (use one of its kinds)");
                continue;
            }
            ComponentData data;
            data.type = type;
            for (const auto& [key, v] : c.items()) {
                if (key == "type") continue;
                if (key == "enabled") {
                    if (v.is_boolean()) data.enabled = v.get<bool>();
                    else add(file + ": " + path + ": " + type_name + ".enabled: expected true or false, found " + describe_json(v));
                    continue;
                }
                if (!type->field(key)) {
                    add(file + ": " + path + ": " + type_name + "." + clip(key) + ": unknown field");
                    continue;
                }
                // Stored unread; whether the value suits the field is decided by check_tree, when
                // paths can be resolved.
                data.fields[key] = v;
            }
            if (!count(file, path, Totals{0, 1, count_values(data.fields), 0})) return;
            o.components.push_back(std::move(data));
        }
    }

    void check_tree(ObjectData& o) {
        if (stopped_) return;
        for (const auto& c : o.components) {
            bool fields_ok = true;
            for (const FieldInfo* f : c.type->fields()) {
                // Each field gets its own base, since an override may have set this field and not
                // its neighbour.
                Checker checker(*this, o, field_base(o, c, f->name));
                auto it = c.fields.find(f->name);
                if (it == c.fields.end()) {
                    // An array of fixed length has to be given even when it is not marked as
                    // required; any other missing field is passed over.
                    if (f->required || (f->is_array && f->fixed_size > 0)) {
                        add(o.file + ": " + o.path + ": " + c.type->name + "." + f->name + ": missing (expected " +
                            f->expected() + ")");
                        fields_ok = false;
                    }
                    continue;
                }
                if (auto e = f->check(*it, checker)) {
                    add(o.file + ": " + o.path + ": " + c.type->name + "." + f->name + ": " + *e);
                    fields_ok = false;
                }
            }
            // The type's own check sees only components whose fields all passed one by one, so it
            // does not run on values already known to be bad.
            if (!fields_ok) continue;
            // Runs the checks of the type and then of each base type up the chain. One that fails
            // is reported and the next still runs.
            for (const TypeInfo* t = c.type; t; t = t->base) {
                if (!t->check_fields) continue;
                // Starts at zero for each type; the check reports through it how much it would
                // build, and that is added to the scene's values.
                std::size_t built = 0;
                if (auto e = t->check_fields(c.fields, built)) {
                    add(o.file + ": " + o.path + ": " + c.type->name + ": " + *e);
                    continue;
                }
                if (!count(o.file, o.path, Totals{0, 0, built, 0})) return;
            }
        }
        for (auto& child : o.children) check_tree(*child);
    }

    // Adds to the scene's size; false (with the one message) once a limit of the whole scene is passed.
    bool count(const std::string& file, const std::string& path, const Totals& more) {
        if (stopped_) return false;
        // Added first and compared after, so a total equal to its limit is still accepted and the
        // next one more is refused. The height in more is not used here.
        objects_ += more.objects;
        components_ += more.components;
        values_ += more.values;
        const char* what = objects_ > limits::kMaxObjects           ? "objects"
                           : components_ > limits::kMaxComponents    ? "components"
                           : values_ > limits::kMaxSceneValues       ? "values in component fields and path tables"
                                                                     : nullptr;
        if (!what) return true;
        // Tests in the same order as the choice of what above, so the number and the word in the
        // message belong together.
        const std::size_t limit = objects_ > limits::kMaxObjects ? limits::kMaxObjects
                                  : components_ > limits::kMaxComponents ? limits::kMaxComponents
                                                                         : limits::kMaxSceneValues;
        limit_reached(file + ": " + path + ": the scene holds more than " + std::to_string(limit) + " " + what +
                      " (templates and every copy of one placed count)");
        return false;
    }

public:
    const ObjectData* resolve(const ObjectData* base, std::string_view path) const {
        return resolve_path(scene_.roots, base, path);
    }

private:
    void error(const std::string& file, const std::string& path, const std::string& message) {
        add(file + ": " + path + ": " + message);
    }

    const Assets& assets_;
    const Registry& types_;
    LayerTable& layers_;
    SceneData& scene_;
    std::vector<std::string>& errors_;
    // Used as a stack: ids of the templates being read, the outermost first.
    std::vector<std::string> loading_;
    // Ids that could not be used, remembered so that each is read and reported only once however
    // often it is placed.
    std::set<std::string> failed_templates_;
    // Holds an entry for each id in scene_.templates, which instance() relies on.
    std::map<std::string, Totals> template_totals_;
    std::size_t objects_ = 0, components_ = 0, values_ = 0, bytes_ = 0;
    std::size_t dropped_ = 0;
    // Once true it stays true; object(), count() and check_tree() then return at once.
    bool stopped_ = false;
};

}  // namespace

SceneLoad parse_scene_text(const Assets& assets, const std::string& file, const std::string& text,
                           const Registry& types, LayerTable& layers) {
    SceneLoad result;
    auto scene = std::make_shared<SceneData>();
    scene->file = file;
    // The parser writes straight into result.errors and the scene, so both are declared before it.
    Parser parser(assets, types, layers, *scene, result.errors);
    auto j = parser.parse_json(file, text);
    if (!j) return result;
    if (!j->is_object()) {
        parser.add(file + ": expected {\"scene\": <name>, \"objects\": [...]}, found " + describe_json(*j));
        return result;
    }
    for (const auto& [key, value] : j->items()) {
        if (key == "scene") {
            if (value.is_string() && value.get_ref<const std::string&>().size() <= limits::kMaxNameBytes)
                scene->name = value.get<std::string>();
            else
                parser.add(file + ": scene: expected the scene's name (a string of at most " +
                           std::to_string(limits::kMaxNameBytes) + " bytes), found " + describe_json(value));
        } else if (key == "objects") {
            if (!value.is_array()) {
                parser.add(file + ": objects: expected an array, found " + describe_json(value));
                continue;
            }
            // Stops at a whole-scene limit; an object that merely fails is left out and the rest
            // are still read.
            for (std::size_t i = 0; i < value.size() && !parser.stopped(); ++i)
                if (auto o = parser.object(value[i], file, "", nullptr, i, 1)) scene->roots.push_back(std::move(o));
        } else {
            parser.add(file + ": unknown key \"" + clip(key) + "\" (expected scene, objects)");
        }
    }
    // Covers a missing, an empty and a refused name. For "scenes/level1.json" the part after the
    // last slash is "level1.json", cut at its first dot to "level1". Without a slash, npos + 1
    // wraps to 0 and the whole name is used.
    if (scene->name.empty()) {
        std::string base = file.substr(file.find_last_of('/') + 1);
        scene->name = base.substr(0, base.find('.'));
    }
    parser.check_references();
    // Pushed directly, because add() would drop this line too once the list is full.
    if (parser.dropped() > 0)
        result.errors.push_back(file + ": " + std::to_string(parser.dropped()) + " more errors not listed (the first " +
                                std::to_string(limits::kMaxErrors) + " are)");
    // The only place where data is set: a caller gets either errors or a complete scene, never
    // both.
    if (result.errors.empty()) result.data = std::move(scene);
    return result;
}

SceneLoad load_scene_data(const Assets& assets, const std::string& file, const Registry& types, LayerTable& layers) {
    std::string why;
    auto text = assets.read(file, &why, limits::kMaxFileBytes);
    if (!text) {
        SceneLoad result;
        result.errors.push_back(why);
        return result;
    }
    return parse_scene_text(assets, file, *text, types, layers);
}

namespace {

// Builds world objects from checked data and serves as the reader that fields ask for references.
// All build() calls come first and read_fields() once after them. It keeps pointers into the
// SceneData, which must outlive it and stay unchanged.
class Builder final : public FieldReader {
public:
    Builder(World& world, Scene& scene, const SceneData& data) : world_(world), scene_(scene), data_(data) {}

    Object* build(const ObjectData& d, Object* parent, bool is_template) {
        Object* o = world_.build_object(scene_, d.name, parent, is_template);
        o->set_tag(d.tag);
        o->set_layer(d.layer);
        o->set_active(d.active);
        o->transform().set_local_position(d.position);
        o->transform().set_local_euler_angles(d.rotation);
        o->transform().set_local_scale(d.scale);
        // Remembers which world object stands for which data node, so that a resolved path can be
        // turned into a reference.
        built_[&d] = o;
        for (const auto& c : d.components) {
            Component* comp = world_.build_component(*o, *c.type);
            comp->set_enabled(c.enabled);
            // The fields wait here: a path may name an object that has not been built yet.
            pending_.push_back({&d, &c, comp});
        }
        for (const auto& child : d.children) build(*child, o, is_template);
        return o;
    }

    void read_fields() {
        for (const auto& p : pending_) {
            for (const auto& [key, value] : p.component->fields.items()) {
                // Set before each read, because object() below is called from inside read() and
                // resolves from base_.
                base_ = field_base(*p.data, *p.component, key);
                if (const FieldInfo* f = p.component->type->field(key)) f->read(*p.built, value, *this);
            }
        }
    }

    ObjectRef object(std::string_view path) override {
        // Checked already; resolve again against the same data tree.
        const ObjectData* target = resolve(base_, path);
        // An unresolved path looks up null, which is never a key here, and so gives an empty
        // reference.
        auto it = built_.find(target);
        return it == built_.end() ? ObjectRef() : ObjectRef(it->second);
    }
    TemplateRef template_ref(std::string_view id) override { return TemplateRef{scene_.template_named(id)}; }
    int layer(std::string_view name) override { return world_.layers().intern(name).value_or(0); }

private:
    const ObjectData* resolve(const ObjectData* base, std::string_view path) const {
        return resolve_path(data_.roots, base, path);
    }

    // A component whose fields are still to be read, with the data node that owns it; all three
    // pointers are borrowed.
    struct Pending {
        const ObjectData* data;
        const ComponentData* component;
        Component* built;
    };
    World& world_;
    Scene& scene_;
    const SceneData& data_;
    const ObjectData* base_ = nullptr;
    std::unordered_map<const ObjectData*, Object*> built_;
    std::vector<Pending> pending_;
};

}  // namespace

std::unique_ptr<Scene> instantiate_scene(World& world, const SceneData& data, int build_index) {
    auto scene = std::make_unique<Scene>();
    scene->id = world.next_scene_id();
    scene->name = data.name;
    scene->file = data.file;
    scene->build_index = build_index;
    Builder builder(world, *scene, data);
    // Templates are built with the template flag and entered in the scene's table before any field
    // is read, because template_ref() looks them up there.
    for (const auto& [id, root] : data.templates) scene->templates[id] = ObjectRef(builder.build(*root, nullptr, true));
    for (const auto& root : data.roots) builder.build(*root, nullptr, false);
    // Comes after every template and root exists, so references can point either way between them.
    // The objects are not made live here; go_live does that.
    builder.read_fields();
    return scene;
}

void go_live(World& world, Scene& scene) {
    // Works from a copy of the list taken at the start, so changes to scene.roots during the loop
    // do not disturb it and a root added meanwhile is not visited. Template roots are not in this
    // list.
    const std::vector<Object*> roots = scene.roots;
    // Held as references instead of plain pointers, so each root is looked up again when its turn
    // comes and skipped if it no longer exists.
    std::vector<ObjectRef> refs(roots.begin(), roots.end());
    for (const auto& r : refs)
        if (Object* o = r.get()) world.make_live(*o);
}

}  // namespace lt
