// The control-point marker has no behaviour of its own; PlayerRotation reads its number.
#include "game/avatar/control_point.h"
