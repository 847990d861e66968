// The explicit list of engine subsystems, in the order their types and services are installed.
#include "engine/register_engine.h"

namespace lt {

void register_engine_types(Registry& /*registry*/) {}

void install_engine_systems(World& /*world*/) {}

}  // namespace lt
