// The device's motor and the progress transfer.
#include "engine/world/device.h"

#include <algorithm>
#include <memory>

namespace lt {

// Passes each request to the function a front end has set, or drops it if none is. vibrate counts
// the request first, then clamps it: 0 becomes 1, 5000 becomes 1000.
void Device::vibrate(int milliseconds) {
    ++vibrations_;
    if (vibrate_output) vibrate_output(std::clamp(milliseconds, 1, 1000));
}

void Device::export_progress() {
    if (export_output) export_output();
}

void Device::import_progress() {
    if (import_output) import_output();
}

void Device::save_replay() {
    if (replay_output) replay_output();
}

void install_device(World& world) { world.add_system(std::make_unique<Device>()); }

}  // namespace lt
