// A chain swings from the world on ball joints, its top link held within a cone, and a motor turns a wheel
// on a hinge.

#include "vek.h"

#include <cmath>
#include <cstdio>

using namespace vek;

int main() {
    DebugAllocator allocator;
    MemoryManager::setAllocator(&allocator);

    Engine engine(new DefaultProximityDetector);
    auto* rigidBodies = new RigidBodyModule(new HarvaneSolver);
    engine.insert(rigidBodies);
    RigidBody* world = rigidBodies->getWorldAnchor();

    RBMaterial material(0.7f, 0.7f, 0.2f);
    RBBoxGeometry bar(1, 0.2f, 0.2f);
    RBSphereGeometry disc(0.5f);

    const auto addBody = [&](const Point& place, RBElement* element) {
        auto* body = new RigidBody(Frame(place), /*mass*/ 2);
        body->insertElement(element);
        RBUtil::computeInertiaTensor(body);
        engine.insert(body);
        return body;
    };

    // Three links, laid out along x from the point (0, 5, 0) where the chain hangs. Each joint keeps the two
    // bodies it joins from colliding.
    const Point top(0, 5, 0);
    RigidBody* above = world;
    RigidBody* links[3];
    for (int i = 0; i < 3; ++i) {
        links[i] = addBody(top + Vector(0.5f + i, 0, 0), new RBBoxElement(&bar, &material));
        engine.insert(new RBBallJoint(above, links[i], top + Vector(float(i), 0, 0), true));
        above = links[i];
    }
    // The top link's x axis stays within 1 radian of straight down.
    engine.insert(new RBAngularJointLimit(world, Direction(0, -1, 0), links[0], Direction(1, 0, 0), 1));

    // A wheel that turns about z at one turn a second, with a torque of at most 50.
    const float turnRate = 2 * 3.14159265f;
    RigidBody* wheel = addBody(Point(5, 2, 0), new RBSphereElement(&disc, &material));
    engine.insert(new RBHingeJoint(wheel, world, Point(5, 2, 0), Direction(0, 0, 1), true));
    auto* motor = new RBAngularMotor(wheel, world, Direction(0, 0, 1), turnRate);
    motor->setMaximumTorque(50);
    engine.insert(motor);

    float worstGap = 0;
    float widestAngle = 0;
    for (int step = 0; step < 3 * 60; ++step) {
        engine.simulate(1.0f / 60);
        const Vector topAxis = links[0]->getFrame().getBase().transform(Vector(1, 0, 0));
        if (step >= 60) // the chain starts level, outside the cone
            widestAngle = std::fmax(widestAngle, std::acos(-topAxis.getY()));
        const Point upperEnd = links[0]->getFrame().transformToParent(Point(-0.5f, 0, 0));
        worstGap = std::fmax(worstGap, (upperEnd - top).getLength());
    }
    const float spin = wheel->getAngularVelocity().getZ();
    std::printf("The chain hung within %.3f m of its hook and %.2f rad of the vertical; the wheel turns at "
                "%.2f rad/s.\n",
                worstGap, widestAngle, spin);

    engine.destroyAll();
    MemoryManager::flush();
    return worstGap < 0.05f && widestAngle < 1.2f && std::fabs(spin - turnRate) < 0.1f ? 0 : 1;
}
