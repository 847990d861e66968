// JSON dumps of the active scene and of the store, in the formats the headless tool prints.
#pragma once

#include "engine/world/field_codec.h"

namespace lt {

class World;
class Store;

// {"scene": name, "buildIndex": n, "time": t, "objects": [...]} with every object of the active
// scene in creation order and its components' registered fields.
json dump_scene(World& world);
// {"Money": {"int": 500}, "speedC01": {"float": 0.5}, ...}, keys sorted.
json dump_store(const Store& store);

}  // namespace lt
