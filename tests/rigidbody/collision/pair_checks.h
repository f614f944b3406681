#pragma once

#include "rigidbody/vek_rbcollisiondetector.h"
#include "support/grounds.h"

namespace vek::test {

/// A contact as the ground sees it: the normal points towards the body that was asked about.
struct Touch {
    Point point;
    Vector normal;
    float error;
};

/// The contacts of `body` where it stands, found by a step in which nothing moves.
inline std::vector<Touch> findContacts(World& world, const RigidBody* body) {
    world.engine.simulate(0);
    std::vector<Touch> touches;
    for (RBConstraint* row : world.module->getSolvedConstraints()) {
        const auto* contact = itemCast<RBContactConstraint>(row);
        if (contact && (contact->getBody1() == body || contact->getBody2() == body)) {
            const Vector normal = contact->getBody2() == body ? contact->getAxis() : -contact->getAxis();
            touches.push_back({contact->getPoint(), normal, contact->getConstraintError()});
        }
    }
    return touches;
}

/// The detector of a body that has only one.
inline RBCollisionDetector* detectorOf(const RigidBody* body) {
    const auto& interactions = elementOf(body)->getVolatileInteractions();
    return interactions.getCount() == 1 ? itemCast<RBCollisionDetector>(interactions[0]) : nullptr;
}

/// Gives the body five seconds to fall asleep, with the module's default damping.
inline testing::AssertionResult settlesAt(World& world, const RigidBody* body, float height,
                                          float tolerance = 0.003f) {
    world.allowSleep();
    world.setDamping(0.1f);
    for (int step = 0; step < 300 && (step == 0 || body->isActive()); ++step)
        world.step();
    if (!body->isActive() && std::abs(body->getOrigin().getY() - height) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << (body->isActive() ? "awake" : "asleep") << " at " << testing::PrintToString(body->getOrigin());
}

} // namespace vek::test
