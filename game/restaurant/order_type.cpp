// The item kind marker (no behaviour).
#include "game/restaurant/order_type.h"
