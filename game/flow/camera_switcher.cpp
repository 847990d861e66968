// The camera switcher.
#include "game/flow/camera_switcher.h"

namespace game {

namespace {
// Raises one virtual camera to priority 1 and lowers others to 0, skipping references that are not
// set. The first switcher created stays reachable through the static intance, and a later one
// destroys its own object.
void set_priority(const lt::Ref<lt::VirtualCamera>& cam, int priority) {
    if (lt::VirtualCamera* c = cam.get()) c->priority = priority;
}
}  // namespace

void CameraSwitcher::on_create() {
    if (intance.get()) {
        world().destroy(&object());
        return;
    }
    intance = this;
}

void CameraSwitcher::SwitchCam(int pro) {
    // Valid numbers are 0 to 3: 2 raises vcam3, and anything outside changes nothing.
    if (pro < 0 || pro > 3) return;
    const lt::Ref<lt::VirtualCamera>* cams[] = {&vcam1, &vcam2, &vcam3, &vcam4};
    for (int i = 0; i < 4; ++i) set_priority(*cams[i], i == pro ? 1 : 0);
}

// Touches the first two cameras only; true raises vcam2.
void CameraSwitcher::SwitchPriority(bool maincam) {
    set_priority(vcam1, maincam ? 0 : 1);
    set_priority(vcam2, maincam ? 1 : 0);
}

void CameraSwitcher::bind(lt::Registry& registry) {
    registry.add<CameraSwitcher>("CameraSwitcher")
        .field("vcam1", &CameraSwitcher::vcam1)
        .field("vcam2", &CameraSwitcher::vcam2)
        .field("vcam3", &CameraSwitcher::vcam3)
        .field("vcam4", &CameraSwitcher::vcam4);
}

}  // namespace game
