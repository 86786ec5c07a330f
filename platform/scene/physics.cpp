#include "platform/scene/physics.h"

namespace platform {

void SKPhysicsWorld::simulate(SKScene&, double) {}

void SKPhysicsWorld::deliverContacts(SKScene&) {}

} // namespace platform
