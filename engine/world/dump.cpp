// Scene and store dumps.
#include "engine/world/dump.h"

#include "engine/store/store.h"
#include "engine/world/world.h"

namespace lt {

namespace {

// Turns the active scene and the store into JSON. dump_scene walks the objects, then each one's
// components, and lets every registered field write itself; DumpWriter supplies the text for what
// a field cannot name alone, namely objects, templates and layers. dump_store needs no writer,
// since its values are plain numbers.
class DumpWriter final : public FieldWriter {
public:
    explicit DumpWriter(World& w) : world_(w) {}
    json object(const Object* o) override { return o ? json(o->path()) : json(nullptr); }
    json template_ref(const Object* root) override {
        if (!root) return nullptr;
        // Scene data names a template by its id, which only the scene's table knows, so the table
        // is searched by root object; a root that is not in it falls back to its object name.
        if (Scene* s = world_.active_scene())
            for (const auto& [id, ref] : s->templates)
                if (ref.get() == root) return id;
        return root->name();
    }
    std::string layer_name(int layer) override {
        const std::string& n = world_.layers().name(layer);
        return n.empty() ? std::to_string(layer) : n;
    }

private:
    World& world_;
};

json vec(vec3 v) { return json::array({float_json(v.x), float_json(v.y), float_json(v.z)}); }

}  // namespace

json dump_scene(World& world) {
    json out;
    Scene* scene = world.active_scene();
    // Without an active scene the name is empty and the index -1, so the keys are present either
    // way.
    out["scene"] = scene ? scene->name : "";
    out["buildIndex"] = scene ? scene->build_index : -1;
    out["time"] = float_json(world.time().time());
    json objects = json::array();
    DumpWriter writer(world);
    for (Object* o : world.scene_objects()) {
        json j;
        j["path"] = o->path();
        j["name"] = o->name();
        j["tag"] = o->tag_name();
        j["layer"] = writer.layer_name(o->layer());
        j["active"] = o->active_in_hierarchy();
        j["position"] = vec(o->transform().position());
        j["rotation"] = vec(o->transform().euler_angles());
        j["scale"] = vec(o->transform().local_scale());
        json comps = json::array();
        for (const Component* c : o->components()) {
            json cj;
            cj["type"] = c->type().name;
            cj["enabled"] = c->enabled();
            // Fields share one JSON object with "type" and "enabled", so a field registered under
            // either name would overwrite that entry.
            for (const FieldInfo* f : c->type().fields()) cj[f->name] = f->write(*c, writer);
            comps.push_back(std::move(cj));
        }
        j["components"] = std::move(comps);
        objects.push_back(std::move(j));
    }
    out["objects"] = std::move(objects);
    return out;
}

json dump_store(const Store& store) {
    // Made an object explicitly so that an empty store prints as {} and not as null.
    json out = json::object();
    for (const auto& [key, value] : store.sorted()) {
        if (value.type == StoreType::integer)
            out[key] = {{"int", value.i}};
        else
            out[key] = {{"float", float_json(value.f)}};
    }
    return out;
}

}  // namespace lt
