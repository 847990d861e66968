// The UI subsystem's registration.
#include "engine/ui/register_ui.h"

#include <memory>

#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphics.h"
#include "engine/ui/joystick.h"
#include "engine/ui/stack_layout.h"
#include "engine/world/world.h"

namespace lt {

// Hands each group of UI types to the registry, canvases first, and gives the world the UiSystem
// that serves them. Call register_ui before install_ui; the world takes ownership of the system.
void register_ui(Registry& registry) {
    register_canvas(registry);
    register_graphics(registry);
    register_controls(registry);
    register_event_system(registry);
    register_joystick(registry);
    register_stack_layout(registry);
}

void install_ui(World& world) { world.add_system(std::make_unique<UiSystem>()); }

}  // namespace lt
