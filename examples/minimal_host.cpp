/*
 * Drops a ball from height 3 onto a fixed slab and steps the engine until the ball falls asleep,
 * then prints its height.
 */
#include "vek.h"

#include <cstdio>

int main() {
    using namespace vek;

    DebugAllocator allocator;
    MemoryManager::setAllocator(&allocator);

    Engine engine(new DefaultProximityDetector);
    engine.insert(new RigidBodyModule(new HarvaneSolver));

    RBMaterial material(0.7f, 0.7f, 0.2f);
    RBBoxGeometry slab(20, 1, 20);
    RBSphereGeometry sphere(0.5f);

    // The slab is 1 thick, so centring it at -0.5 puts its top at height 0, and the ball's centre
    // should settle near its radius, 0.5.
    auto* floor = new RigidBody(Frame(Point(0, -0.5f, 0)));
    floor->insertElement(new RBBoxElement(&slab, &material));
    engine.insert(floor);

    auto* ball = new RigidBody(Frame(Point(0, 3, 0)), /*mass*/ 1);
    ball->insertElement(new RBSphereElement(&sphere, &material));
    RBUtil::computeInertiaTensor(ball);
    engine.insert(ball);

    while (ball->isActive())
        engine.simulate(1.0f / 60);
    std::printf("The ball sleeps at height %.2f.\n", ball->getOrigin().getY());

    engine.destroyAll();
    MemoryManager::flush();
}
