// Rigid bodies join the physics service that integrates them.
#include "engine/physics/rigidbody.h"

#include "engine/physics/physics.h"
#include "engine/world/world.h"

namespace lt {

void Rigidbody::on_create() {
    if (physics_) return;
    if (Physics* p = world().system<Physics>()) p->add(*this);
}

void Rigidbody::on_destroy() {
    if (physics_) physics_->remove(*this);
}

}  // namespace lt
