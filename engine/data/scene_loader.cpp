// Scene loading: parse, check, expand template instances, then build.
#include "engine/data/scene_loader.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/text.h"
#include "engine/core/world.h"
#include "engine/data/registry.h"

namespace lt {

// Turns scene JSON into a checked tree of plain data, and that tree into world objects. Parser
// reads the text into ObjectData nodes, loads each template the first time it is named and places
// deep copies of it as instances; references are checked after that, since a path may name an
// object written further down. Messages gather in one list, and a scene with any message yields no
// data. Builder then takes the finished SceneData as read-only input, creates every object and
// component, and fills in fields last. Both sides resolve paths with the same functions on the
// same tree, so a checked path finds the same object again. go_live is a separate, final step.
struct ObjectData;

// One component as written in the file, not yet created. A type is always set before the component
// is stored on its object, so the code that walks components uses it without a null test.
struct ComponentData {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    // Holds just the fields the file or an override gives. A field absent here is reported by
    // check_tree if it must be present, and otherwise Builder never touches it.
    json fields = json::object();
    // Fields set by an override on a template instance: their references are written where the
    // instance is placed, so they resolve from there (the instance root's parent), not inside it.
    std::unordered_map<std::string, const ObjectData*> overridden_by;
};

// A node of the data tree. Other nodes and overridden_by keep raw pointers to it, so nodes live on
// the heap behind unique_ptr and keep their address when ownership moves from the parser into a
// children, roots or templates list.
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
    // Does not own: the parent's children list owns this node. Null for scene roots and for the
    // root of a template's own data.
    ObjectData* parent = nullptr;
    bool instance_root = false;  // the root of a copy of a template
    // Where this object's references are resolved from: null for the scene's roots, else the root
    // of the template the data came from.
    const ObjectData* base = nullptr;
    std::string file;  // for messages
    std::string path;  // for messages: path in the scene (or in the template)
};

struct SceneData {
    std::string name;
    std::string file;
    std::vector<std::unique_ptr<ObjectData>> roots;
    // One master tree per template id. Instances are copies of it, so an override never changes
    // the master, and Builder also builds each master once to give fields that name a template an
    // object to refer to.
    std::map<std::string, std::unique_ptr<ObjectData>> templates;
};

namespace {

std::string template_file(const std::string& id) { return "scenes/templates/" + id + ".json"; }

// For example "door_2" and "lamp.red" pass, while "", ".lamp", "a..b" and "props/door" fail.
bool valid_template_id(const std::string& id) {
    // Ids name files in one folder: no way out of it.
    if (id.empty() || id.size() > 100) return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes outside ASCII.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return id.find("..") == std::string::npos && id.front() != '.';
}

// Copies the nodes and records in `map` which copy stands for which source node. `base` stays null
// in the copies, so the caller has to run set_base on the result.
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
    // This also copies overridden_by, whose pointers still lead into the source tree until
    // deep_copy redirects them.
    o->components = src.components;
    o->parent = parent;
    o->instance_root = src.instance_root;
    o->file = src.file;
    map[&src] = o.get();
    for (const auto& c : src.children) o->children.push_back(copy_tree(*c, o.get(), map));
    return o;
}

// A copy of a template's data; overrides made inside it point at the copies of their instances.
std::unique_ptr<ObjectData> deep_copy(const ObjectData& src, ObjectData* parent) {
    // Two passes are needed: a pointer can be redirected once the node it names has been copied,
    // so the whole tree is copied first and the finished map is then applied. Without the second
    // pass field_base would read the parent of the template's own instance, not that of the copy.
    std::unordered_map<const ObjectData*, const ObjectData*> map;
    auto root = copy_tree(src, parent, map);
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
    // Say an instance stands under the scene object "Room" and its template sets a field to
    // "Lamp": that path is looked up below the instance root. If an override sets the same field
    // to "Room/Lamp", the instance's parent is "Room", whose base is null, so the path is looked
    // up from the scene's roots.
    auto it = c.overridden_by.find(field);
    if (it == c.overridden_by.end()) return o.base;
    // The pointer names the instance that carried the override, which may be an ancestor of `o`
    // and not `o` itself.
    const ObjectData* instance = it->second;
    return instance->parent ? instance->parent->base : nullptr;
}

// The object a reference path names: from the scene's roots, or below a template's root.
const ObjectData* resolve_path(const std::vector<std::unique_ptr<ObjectData>>& roots, const ObjectData* base,
                               std::string_view path) {
    // With "Room/Lamp" and no base, the first round finds "Room" among the roots and leaves
    // "Lamp", and the second finds "Lamp" among its children and returns it. An empty path gives
    // null. The "." and "./" forms have a meaning only with a base; without one they are looked up
    // as ordinary names.
    std::string_view rest = path;
    if (base && rest == ".") return base;
    if (base && rest.substr(0, 2) == "./") rest.remove_prefix(2);
    const std::vector<std::unique_ptr<ObjectData>>* level = base ? &base->children : &roots;
    const ObjectData* at = nullptr;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        at = nullptr;
        // Sibling names need not be unique; the first match in file order wins, and there is no
        // going back to try a later sibling if the rest of the path fails below it.
        for (const auto& o : *level)
            if (o->name == part) {
                at = o.get();
                break;
            }
        if (!at || slash == std::string_view::npos) return at;
        rest.remove_prefix(slash + 1);
        level = &at->children;
    }
    return at;
}

// Holds the state of loading one scene. It keeps references to the scene data and the error list,
// so both must outlive it. The order is: object() for every root, then check_references() once.
class Parser {
public:
    Parser(const Assets& assets, const Registry& types, LayerTable& layers, SceneData& scene,
           std::vector<std::string>& errors)
        : assets_(assets), types_(types), layers_(layers), scene_(scene), errors_(errors) {}

    std::optional<json> parse_json(const std::string& file, const std::string& text) {
        try {
            return json::parse(text);
        } catch (const json::parse_error& e) {
            std::string what = e.what();
            // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line…".
            if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
            // The library counts bytes from 1 and text_position is given an offset from 0, so byte
            // 1 becomes offset 0. Byte 0 is kept as it is, because subtracting from an unsigned
            // zero would wrap to a huge offset.
            errors_.push_back(text_position(file, text, e.byte == 0 ? 0 : e.byte - 1) + ": malformed JSON: " + what);
            return std::nullopt;
        }
    }

    // Reads an object; returns null (with errors) when it cannot be built at all.
    std::unique_ptr<ObjectData> object(const json& j, const std::string& file, const std::string& parent_path,
                                       ObjectData* parent, std::size_t index) {
        const std::string where_index = parent_path.empty() ? "object " + std::to_string(index)
                                                            : parent_path + "/(child " + std::to_string(index) + ")";
        if (!j.is_object()) {
            error(file, where_index, "expected an object, found " + describe_json(j));
            return nullptr;
        }
        std::unique_ptr<ObjectData> o;
        std::string name;
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) {
                error(file, where_index, "name: expected a non-empty string, found " + describe_json(*it));
                return nullptr;
            }
            name = it->get<std::string>();
            if (name.find('/') != std::string::npos) {
                error(file, where_index, "name: \"" + name + "\" must not contain '/' (it separates path parts)");
                return nullptr;
            }
        }
        // The template must be resolved before the other keys are read: the copy brings the
        // template's values, and the keys below then replace the ones this instance sets itself.
        if (auto it = j.find("template"); it != j.end()) {
            o = instance(*it, file, parent_path.empty() ? where_index : parent_path + "/" + where_index, parent);
            if (!o) return nullptr;
            if (!name.empty()) o->name = name;
        } else {
            if (name.empty()) {
                error(file, where_index, "name: missing (every object needs a name)");
                return nullptr;
            }
            o = std::make_unique<ObjectData>();
            o->name = name;
        }
        o->parent = parent;
        o->file = file;
        // Built only now because an instance without a "name" takes the name of its template's
        // root.
        const std::string path = parent_path.empty() ? o->name : parent_path + "/" + o->name;
        o->path = path;
        const bool is_instance = j.contains("template");

        // A bad value here adds a message and leaves the earlier value in place without giving up
        // the object, so one load reports faults in the remaining keys and children too.
        for (const auto& [key, value] : j.items()) {
            if (key == "name" || key == "template") continue;
            if (key == "tag") {
                if (value.is_string()) o->tag = value.get<std::string>();
                else error(file, path, "tag: expected a string, found " + describe_json(value));
            } else if (key == "layer") {
                if (value.is_string()) {
                    if (auto l = layers_.intern(value.get<std::string>())) o->layer = *l;
                    else error(file, path, "layer: no free layer left for " + describe_json(value));
                } else if (value.is_number_integer() && value.get<int>() >= 0 && value.get<int>() < 32) {
                    o->layer = value.get<int>();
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
                    *target = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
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
                // A child that cannot be read is left out and its siblings are still read. The
                // index passed down lets messages point at a child that has no usable name.
                for (std::size_t i = 0; i < value.size(); ++i)
                    if (auto child = object(value[i], file, path, o.get(), i)) o->children.push_back(std::move(child));
            } else {
                error(file, path,
                      "unknown key \"" + key + "\"" +
                          (is_instance ? " (a template instance takes name, tag, layer, active, position, rotation, scale, overrides)"
                                       : " (expected name, tag, layer, active, position, rotation, scale, components, children, template)"));
            }
        }
        return o;
    }

    // The data of a template, read and checked once per scene.
    const ObjectData* template_data(const std::string& id, const std::string& from_file, const std::string& from_path) {
        if (!valid_template_id(id)) {
            error(from_file, from_path, "template id \"" + id + "\" is not a plain name (letters, digits, _ - .)");
            return nullptr;
        }
        // Found again by id, so a second use costs no file read. The returned pointer stays valid
        // as templates are added, since the map owns each root through a unique_ptr.
        if (auto it = scene_.templates.find(id); it != scene_.templates.end()) return it->second.get();
        // If A places B and B places A, loading_ holds A and B when A is asked for again, which
        // stops the recursion here. Only placed instances count: fields that name a template are
        // followed later, from check_references, so a template may name itself in a field.
        if (std::find(loading_.begin(), loading_.end(), id) != loading_.end()) {
            error(from_file, from_path, "template \"" + id + "\" contains an instance of itself");
            return nullptr;
        }
        const std::string file = template_file(id);
        std::string why;
        auto text = assets_.read(file, &why);
        if (!text) {
            error(from_file, from_path, "template \"" + id + "\" not found (" + why + ")");
            return nullptr;
        }
        auto j = parse_json(file, *text);
        if (!j) return nullptr;
        loading_.push_back(id);
        auto root = object(*j, file, "", nullptr, 0);
        // Popped before the null test, so a template that fails to read leaves the list as it was.
        loading_.pop_back();
        if (!root) return nullptr;
        root->path = root->name;
        // Done once the whole tree is read, so that plain objects of the template get its root as
        // their base while nested instances keep their own.
        set_base(*root, root.get());
        // Taken before the move below empties `root`.
        const ObjectData* raw = root.get();
        scene_.templates.emplace(id, std::move(root));
        return raw;
    }

    // Must run after all roots are read, since a reference may point forward in the file.
    // Instances in the scene are checked as copies, with their overrides applied; the template
    // masters are checked on their own afterwards.
    void check_references() {
        for (auto& root : scene_.roots) check_tree(*root);
        // Checking a template can load more templates (the ones its fields name): go on until a
        // pass finds none left unchecked.
        std::set<std::string> checked;
        for (bool more = true; more;) {
            more = false;
            // The batch is collected before any checking, because check_tree can add to
            // scene_.templates. If the scene names A in a field and A names B, the first pass
            // checks A and loads B, the second checks B, and the third finds nothing new and ends
            // the loop.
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
    // Answers the questions a field's check asks about the scene around it. In the optional string
    // results, nullopt means the reference is fine and a string is the message to report. It is
    // made anew for each field, since an override can give one field a different base from the
    // next.
    class Checker final : public FieldChecker {
    public:
        Checker(Parser& p, const ObjectData& at, const ObjectData* base) : p_(p), at_(at), base_(base) {}
        std::optional<std::string> object(std::string_view path, const FieldInfo& field) override {
            const ObjectData* target = p_.resolve(base_, path);
            if (!target) return "no object at path \"" + std::string(path) + "\"" +
                                (base_ ? " (template paths start below the template's root; \".\" is the root)" : "");
            // Other kinds of reference need only the object to exist; a component reference also
            // needs a component of the wanted type, or of a type derived from it, on that object.
            if (field.kind != FieldKind::component) return std::nullopt;
            const TypeInfo* want = p_.types_.find(field.component_type);
            if (!want) return std::nullopt;
            for (const auto& c : target->components)
                if (c.type->is_a(*want)) return std::nullopt;
            return "object \"" + std::string(path) + "\" has no " + want->name + " component";
        }
        // Asking has an effect: a template not yet seen is loaded and stored, which is how a
        // template that is named only in fields gets into the scene data and is later built.
        std::optional<std::string> template_ref(std::string_view id) override {
            if (p_.template_data(std::string(id), at_.file, at_.path)) return std::nullopt;
            return "template \"" + std::string(id) + "\" cannot be used (see the error above)";
        }
        bool layer(std::string_view name) override { return p_.layers_.intern(name).has_value(); }
        std::optional<std::string> call(std::string_view path, std::string_view method) override {
            const ObjectData* target = p_.resolve(base_, path);
            if (!target) return "no object at path \"" + std::string(path) + "\"";
            // One component with the operation is enough, whatever its type.
            for (const auto& c : target->components)
                if (c.type->method(method)) return std::nullopt;
            return "no component of \"" + std::string(path) + "\" has an operation \"" + std::string(method) + "\"";
        }

    private:
        Parser& p_;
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
                errors_.push_back(file + ": " + where + ": expected {\"path\": <object in the template>, \"type\": <component type>, ...}");
                continue;
            }
            // Without a path the override applies to the instance root itself. Resolving with
            // `root` as base keeps the search inside this instance, so an override cannot reach
            // other objects.
            const std::string target_path = ov.contains("path") && ov["path"].is_string() ? ov["path"].get<std::string>() : ".";
            ObjectData* target = const_cast<ObjectData*>(resolve_path(scene_.roots, &root, target_path));
            if (!target) {
                errors_.push_back(file + ": " + where + ": no object \"" + target_path + "\" in the template");
                continue;
            }
            const std::string type_name = ov["type"].get<std::string>();
            ComponentData* comp = nullptr;
            // The type name must match exactly, unlike in reference checks where a derived type is
            // accepted; with several components of that type the first one is changed.
            for (auto& c : target->components)
                if (c.type->name == type_name) {
                    comp = &c;
                    break;
                }
            if (!comp) {
                errors_.push_back(file + ": " + where + ": \"" + target_path + "\" has no " + type_name + " component");
                continue;
            }
            for (const auto& [key, v] : ov.items()) {
                if (key == "path" || key == "type") continue;
                // Only the field's existence is tested here. The value is checked later by
                // check_tree, together with the fields from the template.
                if (!comp->type->field(key)) {
                    errors_.push_back(file + ": " + where + ": " + type_name + "." + key + ": unknown field");
                    continue;
                }
                // The value and its origin change together. When an outer instance overrides a
                // field that an inner one had already overridden, the outer value wins and its
                // references resolve from the outer instance's surroundings.
                comp->fields[key] = v;
                comp->overridden_by[key] = &root;
            }
        }
    }

    std::unique_ptr<ObjectData> instance(const json& id, const std::string& file, const std::string& path,
                                         ObjectData* parent) {
        if (!id.is_string()) {
            error(file, path, "template: expected a template id, found " + describe_json(id));
            return nullptr;
        }
        const ObjectData* data = template_data(id.get<std::string>(), file, path);
        if (!data) return nullptr;
        // Overrides are applied to this result after it is returned, so it has to be a full copy;
        // writing to `data` would alter every later instance of the template.
        auto o = deep_copy(*data, parent);
        // Lets a later set_base on an enclosing template stop at this node and give it its own
        // base.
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
        for (std::size_t i = 0; i < value.size(); ++i) {
            const json& c = value[i];
            const std::string where = path + ": component " + std::to_string(i);
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                errors_.push_back(file + ": " + where + ": expected {\"type\": \"<component type>\", ...}");
                continue;
            }
            const std::string type_name = c["type"].get<std::string>();
            const TypeInfo* type = types_.find(type_name);
            if (!type) {
                errors_.push_back(file + ": " + path + ": " + type_name + ": unknown component type");
                continue;
            }
            // A type without a create function can be asked for by a reference but has nothing to
            // build, so it is refused here, before Builder would try to make one.
            if (!type->create) {
                errors_.push_back(file + ": " + path + ": " + type_name + ": a base type, not placeable (use one of its kinds)");
                continue;
            }
            ComponentData data;
            data.type = type;
            for (const auto& [key, v] : c.items()) {
                if (key == "type") continue;
                // Handled apart from the type's fields: it goes to the component's own flag and is
                // never stored in `fields`.
                if (key == "enabled") {
                    if (v.is_boolean()) data.enabled = v.get<bool>();
                    else errors_.push_back(file + ": " + path + ": " + type_name + ".enabled: expected true or false, found " + describe_json(v));
                    continue;
                }
                if (!type->field(key)) {
                    errors_.push_back(file + ": " + path + ": " + type_name + "." + key + ": unknown field");
                    continue;
                }
                data.fields[key] = v;
            }
            o.components.push_back(std::move(data));
        }
    }

    // Walks the fields the type declares, not those in the data, because only that way is a
    // missing field noticed. Unknown fields were already refused when the components and overrides
    // were read.
    void check_tree(ObjectData& o) {
        for (const auto& c : o.components) {
            for (const FieldInfo* f : c.type->fields()) {
                Checker checker(*this, o, field_base(o, c, f->name));
                auto it = c.fields.find(f->name);
                if (it == c.fields.end()) {
                    if (f->required)
                        errors_.push_back(o.file + ": " + o.path + ": " + c.type->name + "." + f->name +
                                          ": missing (expected " + f->expected() + ")");
                    else if (f->is_array && f->fixed_size > 0)
                        errors_.push_back(o.file + ": " + o.path + ": " + c.type->name + "." + f->name +
                                          ": missing (expected " + f->expected() + ")");
                    continue;
                }
                if (auto e = f->check(*it, checker))
                    errors_.push_back(o.file + ": " + o.path + ": " + c.type->name + "." + f->name + ": " + *e);
            }
        }
        for (auto& child : o.children) check_tree(*child);
    }

public:
    // Searches the tree as read so far, so its answer is final only once all the scene's roots are
    // in place.
    const ObjectData* resolve(const ObjectData* base, std::string_view path) const {
        return resolve_path(scene_.roots, base, path);
    }

private:
    void error(const std::string& file, const std::string& path, const std::string& message) {
        errors_.push_back(file + ": " + path + ": " + message);
    }

    const Assets& assets_;
    const Registry& types_;
    LayerTable& layers_;
    SceneData& scene_;
    std::vector<std::string>& errors_;
    // Ids of the templates being read right now, outermost first; empty when no template is being
    // read.
    std::vector<std::string> loading_;
};

}  // namespace

SceneLoad parse_scene_text(const Assets& assets, const std::string& file, const std::string& text,
                           const Registry& types, LayerTable& layers) {
    SceneLoad result;
    auto scene = std::make_shared<SceneData>();
    scene->file = file;
    Parser parser(assets, types, layers, *scene, result.errors);
    auto j = parser.parse_json(file, text);
    if (!j) return result;
    if (!j->is_object()) {
        result.errors.push_back(file + ": expected {\"scene\": <name>, \"objects\": [...]}, found " + describe_json(*j));
        return result;
    }
    for (const auto& [key, value] : j->items()) {
        if (key == "scene") {
            if (value.is_string()) scene->name = value.get<std::string>();
            else result.errors.push_back(file + ": scene: expected the scene's name, found " + describe_json(value));
        } else if (key == "objects") {
            if (!value.is_array()) {
                result.errors.push_back(file + ": objects: expected an array, found " + describe_json(value));
                continue;
            }
            for (std::size_t i = 0; i < value.size(); ++i)
                if (auto o = parser.object(value[i], file, "", nullptr, i)) scene->roots.push_back(std::move(o));
        } else {
            result.errors.push_back(file + ": unknown key \"" + key + "\" (expected scene, objects)");
        }
    }
    if (scene->name.empty()) {
        // Without a "scene" name, "scenes/intro.level.json" gives "intro": the part after the last
        // slash, up to the first dot. With no slash, find_last_of returns npos and adding 1 wraps
        // to 0, which keeps the whole string.
        std::string base = file.substr(file.find_last_of('/') + 1);
        scene->name = base.substr(0, base.find('.'));
    }
    // Runs even when objects were refused above, so one load reports as much as it can; a
    // reference to a refused object then gets a message of its own.
    parser.check_references();
    // The only place where data is set, so a caller that has data knows that no message was
    // recorded.
    if (result.errors.empty()) result.data = std::move(scene);
    return result;
}

SceneLoad load_scene_data(const Assets& assets, const std::string& file, const Registry& types, LayerTable& layers) {
    std::string why;
    auto text = assets.read(file, &why);
    if (!text) {
        SceneLoad result;
        result.errors.push_back(why);
        return result;
    }
    return parse_scene_text(assets, file, *text, types, layers);
}

namespace {

// Builds one scene in two steps: build() for every tree, then read_fields() once. It keeps
// pointers into the SceneData, which must stay alive and unchanged until read_fields() is done.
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
        // The data node's address is the key by which object() later turns a resolved path into
        // the built object.
        built_[&d] = o;
        for (const auto& c : d.components) {
            Component* comp = world_.build_component(*o, *c.type);
            comp->set_enabled(c.enabled);
            // Fields wait because a reference may lead to an object that is built later, such as a
            // first root that refers to the second.
            pending_.push_back({&d, &c, comp});
        }
        for (const auto& child : d.children) build(*child, o, is_template);
        return o;
    }

    void read_fields() {
        for (const auto& p : pending_) {
            for (const auto& [key, value] : p.component->fields.items()) {
                // The field's read calls back into object() with just a path, so the base that
                // path belongs to has to be set beforehand, anew for every field.
                base_ = field_base(*p.data, *p.component, key);
                if (const FieldInfo* f = p.component->type->field(key)) f->read(*p.built, value, *this);
            }
        }
    }

    ObjectRef object(std::string_view path) override {
        // Checked already; resolve again against the same data tree.
        const ObjectData* target = resolve(base_, path);
        auto it = built_.find(target);
        return it == built_.end() ? ObjectRef() : ObjectRef(it->second);
    }
    // Depends on the scene's template table being filled, so no field may be read before all
    // templates are built.
    TemplateRef template_ref(std::string_view id) override { return TemplateRef{scene_.template_named(id)}; }
    int layer(std::string_view name) override { return world_.layers().intern(name).value_or(0); }

private:
    const ObjectData* resolve(const ObjectData* base, std::string_view path) const {
        return resolve_path(data_.roots, base, path);
    }

    struct Pending {
        const ObjectData* data;
        const ComponentData* component;
        Component* built;
    };
    World& world_;
    Scene& scene_;
    const SceneData& data_;
    // Where the field now being read resolves its references from; null means the scene's roots.
    const ObjectData* base_ = nullptr;
    std::unordered_map<const ObjectData*, Object*> built_;
    std::vector<Pending> pending_;
};

}  // namespace

// Leaves `data` untouched and keeps its lookup tables in a Builder of its own, so the same data
// can be instantiated more than once. The objects are built and their fields filled, but none is
// made live here.
std::unique_ptr<Scene> instantiate_scene(World& world, const SceneData& data, int build_index) {
    auto scene = std::make_unique<Scene>();
    scene->id = world.next_scene_id();
    scene->name = data.name;
    scene->file = data.file;
    scene->build_index = build_index;
    Builder builder(world, *scene, data);
    // Templates come before the fields are read so that template_ref finds them, and each is
    // entered under its id as soon as its tree is built.
    for (const auto& [id, root] : data.templates) scene->templates[id] = ObjectRef(builder.build(*root, nullptr, true));
    for (const auto& root : data.roots) builder.build(*root, nullptr, false);
    builder.read_fields();
    return scene;
}

void go_live(World& world, Scene& scene) {
    // Works on a copy of the root list, so the loop is not disturbed if making one root live
    // changes scene.roots. Going through ObjectRef lets a root whose reference no longer yields an
    // object be skipped.
    const std::vector<Object*> roots = scene.roots;
    std::vector<ObjectRef> refs(roots.begin(), roots.end());
    for (const auto& r : refs)
        if (Object* o = r.get()) world.make_live(*o);
}

}  // namespace lt
