// Scene and template data: JSON files read and checked completely before anything is built, then
// instantiated into the world in one go.
//
// A scene file:    {"scene": "level2", "objects": [ <object>, ... ]}
// A template file: scenes/templates/<id>.json holding one <object>.
// An object:       {"name": "Car", "tag": "Car01", "layer": "Default", "active": true,
//                   "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//                   "components": [{"type": "CarType", "enabled": true, "<field>": <value>, ...}],
//                   "children": [ <object>, ... ]}
//                  or an instance of a template: {"template": "<id>", "name": ..., "position": ...}
// References name objects by path: in a scene from a root ("Canvas/BottomBar/addCar"), in a template
// from the template's root ("." is the root itself, "Body/Wheel" a descendant).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/text.h"
#include "engine/world/scene.h"

namespace lt {

class Registry;
class LayerTable;
class World;
struct SceneData;

struct SceneLoad {
    std::shared_ptr<const SceneData> data;  // null when there were errors
    std::vector<std::string> errors;        // each names file, object path, component, field
};

// Reads and checks a scene and every template it uses. `file` is relative to the assets root.
SceneLoad load_scene_data(const Assets& assets, const std::string& file, const Registry& types, LayerTable& layers);
// The same, from text already read (for tests and the web).
SceneLoad parse_scene_text(const Assets& assets, const std::string& file, const std::string& text,
                           const Registry& types, LayerTable& layers);

// Builds the checked data into a new scene; its objects go live when the caller makes it active.
std::unique_ptr<Scene> instantiate_scene(World& world, const SceneData& data, int build_index);
// Puts the built roots into play (on_create, start queue), in order.
void go_live(World& world, Scene& scene);

}  // namespace lt
