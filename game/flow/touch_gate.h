// The touch gate: whether the pointer is over UI that should swallow a tap. UI that lets taps
// through to the game carries the marker IgnoreGameUI.
#pragma once

#include "engine/lt.h"

namespace game {

class IgnoreGameUI : public lt::Component {
public:
    static void bind(lt::Registry& registry);
};

// True when the pointer (the first touch) is over at least one UI element whose own object does
// not carry IgnoreGameUI. A marker on a parent does not count.
bool pointer_over_ui(lt::World& world);

}  // namespace game
