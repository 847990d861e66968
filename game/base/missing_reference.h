// The one warning a game component gives when a scene reference it needs is empty: the use is
// skipped, and the log names the object, the component and the field once.
#pragma once

#include <string>
#include <string_view>

#include "engine/lt.h"

namespace game {

inline void note_missing(const lt::Component& owner, std::string_view field) {
    const std::string where = owner.object().path() + ": " + owner.type().name + "." + std::string(field);
    owner.log().warn_once(where, where + " is not set; the step that needs it is skipped");
}

}  // namespace game
