// The local publishing SDK.
#include "engine/platform/publishing/publishing_sdk.h"

#include <memory>
#include <stdexcept>

namespace lt {

// Holds the ready listeners until a frame starts after initialisation was asked for, then calls
// each once, with publishing_sdk finding or adding the layer that keeps them.
void PublishingSdk::before_update(World&) {
    if (!initialize_asked_ || listeners_.empty()) return;
    ready_ = true;
    std::vector<std::function<void()>> listeners;
    // Emptied before the calls, so a listener that registers another one does not grow the vector
    // being walked.
    listeners.swap(listeners_);
    for (auto& l : listeners) l();
}

void install_publishing(World& world) {
    if (!world.system<PublishingSdk>()) world.add_system(std::make_unique<PublishingSdk>());
}

PublishingSdk& publishing_sdk(World& world) {
    if (auto* sdk = world.system<PublishingSdk>()) return *sdk;
    auto sdk = std::make_unique<PublishingSdk>();
    PublishingSdk& ref = *sdk;
    if (!world.add_system(std::move(sdk)))
        throw std::logic_error("the publishing SDK is not installed (install_publishing) and a frame is stepping");
    return ref;
}

}  // namespace lt
