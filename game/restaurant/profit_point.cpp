// The counter holder has no behaviour of its own.
#include "game/restaurant/profit_point.h"
