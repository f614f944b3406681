// A ball falls through a sensor onto the floor; then a ray finds its top, and a sphere cast its side.

#include "vek.h"

#include <cmath>
#include <cstdio>

using namespace vek;

// Sensor events are handed over at once, in the middle of the step, and last only for the call.
class EnterCounter : public EventHandler {
public:
    int enters = 0;
    void handleEvent(Event* event) override {
        if (itemCast<SensorEnterEvent>(event))
            ++enters;
    }
};

int main() {
    DebugAllocator allocator;
    MemoryManager::setAllocator(&allocator);

    EnterCounter counter; // declared before the engine, so that it outlives the sensor
    Engine engine(new DefaultProximityDetector);
    auto* rigidBodies = new RigidBodyModule(new HarvaneSolver);
    engine.insert(rigidBodies);
    engine.insert(new SensorModule);
    engine.insert(new ShapeCastModule);

    RBMaterial material(0.7f, 0.7f, 0);
    RBBoxGeometry slab(20, 1, 20);
    RBSphereGeometry sphere(0.5f);
    auto* floor = new RigidBody(Frame(Point(0, -0.5f, 0)));
    floor->insertElement(new RBBoxElement(&slab, &material));
    engine.insert(floor);
    auto* ball = new RigidBody(Frame(Point(0, 4, 0)), /*mass*/ 1);
    ball->insertElement(new RBSphereElement(&sphere, &material));
    RBUtil::computeInertiaTensor(ball);
    engine.insert(ball);

    // A flat box sensor across the ball's path; its corner is its half extents.
    auto* gate = new BoxSensor(Point(1, 0.1f, 1), Frame(Point(0, 2, 0)));
    gate->setSensorEventHandler(&counter);
    engine.insert(gate);

    for (int step = 0; step < 2 * 60; ++step)
        engine.simulate(1.0f / 60);

    // A ray straight down from above the ball.
    RigidBody* hitBody = nullptr;
    Point hitPoint;
    const bool rayHit = rigidBodies->raycast(Point(0, 10, 0), Direction(0, -1, 0), &hitBody, &hitPoint);

    // A sphere of radius 0.25 swept along +x at the height of the ball's centre, at most 20 m. Without an
    // event handler a cast casts only when asked.
    auto* cast = new ShapeCast;
    cast->insertElement(new SphereShapeCastElement(0.25f));
    cast->setFrame(Frame(Point(-5, ball->getOrigin().getY(), 0)));
    cast->setDirection(Direction(1, 0, 0));
    cast->setMaximumLength(20);
    engine.insert(cast);
    cast->forceUpdate(ShapeCast::ForceUpdateType::Commit);

    std::printf("The ball entered the sensor %d time(s). The ray hit %s at height %.2f; the cast hit after "
                "%.2f m.\n",
                counter.enters, hitBody == ball ? "the ball" : "something else", hitPoint.getY(),
                cast->getLength());
    const bool sound = counter.enters == 1 && rayHit && hitBody == ball && cast->hasContact() &&
                       std::fabs(cast->getLength() - 4.25f) < 0.02f;

    engine.destroyAll();
    MemoryManager::flush();
    return sound ? 0 : 1;
}
