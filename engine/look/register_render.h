// Registration of the components that say how the scene looks (no GL needed).
#pragma once

namespace lt {

class Registry;

// Registers MeshKind, MeshRenderer, Light and PathRibbon. PathRibbon refers to PathCreator, which
// register_path registers.
void register_render(Registry& registry);

}  // namespace lt
