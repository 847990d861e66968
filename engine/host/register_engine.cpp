// The explicit list of engine subsystems, in the order their types and services are installed.
#include "engine/host/register_engine.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/look/camera.h"
#include "engine/look/register_render.h"
#include "engine/particles/particle_system.h"
#include "engine/path/path_creator.h"
#include "engine/physics/physics.h"
#include "engine/platform/publishing/publishing_sdk.h"
#include "engine/tween/ease.h"
#include "engine/tween/tweens.h"
#include "engine/ui/register_ui.h"
#include "engine/world/device.h"

namespace lt {

void register_engine_types(Registry& registry) {
    register_camera(registry);
    register_path(registry);
    register_physics(registry);
    register_ease(registry);
    register_anim(registry);
    register_audio(registry);
    register_particles(registry);
    register_ui(registry);      // after the cameras: canvases refer to them
    register_render(registry);  // after the paths: ribbons follow them
}

void install_engine_systems(World& world) {
    // Physics steps first in the frame's fixed steps; the UI routes touches before the game's
    // per-frame steps; tweens run after sequences; the camera brain places the camera last.
    install_physics(world);
    install_ui(world);
    install_tween(world);
    install_anim(world);
    install_audio(world);
    install_device(world);
    install_particles(world);
    install_camera(world);
    install_publishing(world);
}

}  // namespace lt
