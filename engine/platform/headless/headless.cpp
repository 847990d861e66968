// The headless platform.
#include "engine/platform/headless/headless.h"

#include <cstdlib>

namespace lt {

// An empty variable counts as unset. Without either one the path starts at ./.local/share,
// relative to the working directory; nothing is created here.
std::string default_store_path() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return base + "/laptown/progress.sqlite";
}

}  // namespace lt
