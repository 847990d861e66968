// The explicit list of engine subsystems, in the order their types and services are installed.
#include "engine/register_engine.h"

#include "engine/render/camera.h"

namespace lt {

void register_engine_types(Registry& registry) { register_camera(registry); }

void install_engine_systems(World& world) { install_camera(world); }

}  // namespace lt
