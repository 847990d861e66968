// The engine's own component types and frame services, installed into a world in a known order.
#pragma once

namespace lt {

class Registry;
class World;

// Registers every engine component type (colliders, UI elements, cameras, ...).
void register_engine_types(Registry& registry);
// Adds the engine's frame services (physics, tweens, UI events, camera brain, ...) to the world.
void install_engine_systems(World& world);

}  // namespace lt
