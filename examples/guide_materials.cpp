// Two crates slide off at the same speed, one on ice and one on rubber; a ball bounces on a trampoline.

#include "vek.h"

#include <cstdio>

using namespace vek;

int main() {
    DebugAllocator allocator;
    MemoryManager::setAllocator(&allocator);

    Engine engine(new DefaultProximityDetector);
    auto* rigidBodies = new RigidBodyModule(new HarvaneSolver);
    engine.insert(rigidBodies);

    // Static friction, dynamic friction, restitution.
    RBMaterial stone(0.8f, 0.6f, 0.1f);
    RBMaterial ice(0.1f, 0.05f, 0);
    RBMaterial rubber(1.0f, 0.9f, 0.4f);
    RBMaterial trampoline(0.8f, 0.6f, 0.1f);

    // A pair without a rule of its own mixes the nominal values: friction by product, restitution by sum.
    // This pair has its own: dynamic friction, static friction, restitution.
    rigidBodies->setMaterialProperties(&rubber, &trampoline, 0.9f, 1.0f, 0.9f);

    RBBoxGeometry slab(40, 1, 40); // full lengths of the edges
    RBBoxGeometry crate(1, 1, 1);
    RBSphereGeometry sphere(0.3f);

    auto* floor = new RigidBody(Frame(Point(0, -0.5f, 0)));
    floor->insertElement(new RBBoxElement(&slab, &stone));
    engine.insert(floor);

    auto* pad = new RigidBody(Frame(Point(10, 0, 0)));
    pad->insertElement(new RBBoxElement(&crate, &trampoline));
    engine.insert(pad);

    const auto addBody = [&](const Point& place, RBElement* element) {
        auto* body = new RigidBody(Frame(place), /*mass*/ 10);
        body->insertElement(element);
        RBUtil::computeInertiaTensor(body);
        engine.insert(body);
        return body;
    };
    RigidBody* onIce = addBody(Point(0, 0.5f, -5), new RBBoxElement(&crate, &ice));
    RigidBody* onRubber = addBody(Point(0, 0.5f, 5), new RBBoxElement(&crate, &rubber));
    RigidBody* ball = addBody(Point(10, 3, 0), new RBSphereElement(&sphere, &rubber));
    onIce->setVelocity(Vector(4, 0, 0), true);
    onRubber->setVelocity(Vector(4, 0, 0), true);

    float highestBounce = 0;
    bool bounced = false;
    for (int step = 0; step < 3 * 60; ++step) {
        engine.simulate(1.0f / 60);
        bounced = bounced || ball->getVelocity().getY() > 0;
        if (bounced && ball->getOrigin().getY() > highestBounce)
            highestBounce = ball->getOrigin().getY();
    }
    const float iceSlide = onIce->getOrigin().getX();
    const float rubberSlide = onRubber->getOrigin().getX();
    std::printf("On ice the crate slid %.2f m, on rubber %.2f m; the ball bounced back up to %.2f m.\n",
                iceSlide, rubberSlide, highestBounce);

    engine.destroyAll();
    MemoryManager::flush();
    return iceSlide > 2 * rubberSlide && highestBounce > 1.5f ? 0 : 1;
}
