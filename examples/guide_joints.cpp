// A chain hangs from the world on ball joints and is swung hard, but its top link stays within a cone; a
// motor turns a wheel on a hinge.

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
    RBBoxGeometry bar(0.2f, 1, 0.2f);
    RBSphereGeometry disc(0.5f);

    const auto addBody = [&](const Point& place, RBElement* element) {
        auto* body = new RigidBody(Frame(place), /*mass*/ 2);
        body->insertElement(element);
        RBUtil::computeInertiaTensor(body);
        engine.insert(body);
        return body;
    };

    // Three links of 1 m hang from the point (0, 5, 0). Each joint keeps the two bodies it joins from
    // colliding. The chain is set swinging as a rod at 3.2 rad/s, enough to carry it up to the level.
    const Point top(0, 5, 0);
    const float swing = 3.2f;
    RigidBody* above = world;
    RigidBody* links[3];
    for (int i = 0; i < 3; ++i) {
        const float depth = 0.5f + i;
        links[i] = addBody(top - Vector(0, depth, 0), new RBBoxElement(&bar, &material));
        links[i]->setVelocity(Vector(swing * depth, 0, 0), true);
        links[i]->setAngularVelocity(Vector(0, 0, swing), true);
        engine.insert(new RBBallJoint(above, links[i], top - Vector(0, float(i), 0), true));
        above = links[i];
    }
    // The top link's long axis stays within 1 radian of straight down.
    const Direction down(0, -1, 0);
    engine.insert(new RBAngularJointLimit(world, down, links[0], down, 1));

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
        const Vector topAxis = links[0]->getFrame().getBase().transform(Vector(down));
        widestAngle = std::fmax(widestAngle, std::acos(-topAxis.getY()));
        const Point upperEnd = links[0]->getFrame().transformToParent(Point(0, 0.5f, 0));
        worstGap = std::fmax(worstGap, (upperEnd - top).getLength());
    }
    const float spin = wheel->getAngularVelocity().getZ();
    std::printf("The chain hung within %.3f m of its hook and %.2f rad of the vertical; the wheel turns at "
                "%.2f rad/s.\n",
                worstGap, widestAngle, spin);

    engine.destroyAll();
    MemoryManager::flush();
    return worstGap < 0.05f && widestAngle < 1.1f && std::fabs(spin - turnRate) < 0.1f ? 0 : 1;
}
