// The one warning the avatar and money-point components give when a scene reference they need is
// empty: the use is skipped, and the log names the object and the field once.
#pragma once

#include <string>
#include <string_view>

#include "engine/lt.h"

namespace game {

inline void report_missing_reference(const lt::Component& owner, std::string_view field) {
    const std::string where = owner.object().path() + ": " + owner.type().name + "." + std::string(field);
    owner.log().warn_once(where, where + " is empty; the step that needs it is skipped");
}

}  // namespace game
