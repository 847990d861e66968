// The local publishing SDK.
#include "engine/platform/publishing/publishing_sdk.h"

namespace lt {

void PublishingSdk::before_update(World&) {
    if (!initialize_asked_ || listeners_.empty()) return;
    ready_ = true;
    std::vector<std::function<void()>> listeners;
    listeners.swap(listeners_);
    for (auto& l : listeners) l();
}

PublishingSdk& publishing_sdk(World& world) {
    if (auto* sdk = world.system<PublishingSdk>()) return *sdk;
    auto sdk = std::make_unique<PublishingSdk>();
    PublishingSdk& ref = *sdk;
    world.add_system(std::move(sdk));
    return ref;
}

}  // namespace lt
