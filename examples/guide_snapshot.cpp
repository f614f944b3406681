// A world is saved to a snapshot in memory and read into a second engine, and a body is cloned; the copies
// move as their originals do.

#include "vek.h"

#include <cmath>
#include <cstdio>

using namespace vek;

namespace {

void step(Engine& engine, int steps) {
    for (int i = 0; i < steps; ++i)
        engine.simulate(1.0f / 60);
}

// Both engines need the modules of the classes that a snapshot holds, and a `SerializeModule` to read it.
void insertModules(Engine& engine) {
    engine.insert(new RigidBodyModule(new HarvaneSolver));
    engine.insert(new SerializeModule);
}

} // namespace

int main() {
    DebugAllocator allocator;
    MemoryManager::setAllocator(&allocator);

    Engine engine(new DefaultProximityDetector);
    insertModules(engine);

    RBMaterial material(0.7f, 0.7f, 0.2f);
    RBBoxGeometry slab(20, 1, 20);
    RBSphereGeometry sphere(0.5f);
    auto* floor = new RigidBody(Frame(Point(0, -0.5f, 0)));
    floor->insertElement(new RBBoxElement(&slab, &material));
    engine.insert(floor);
    auto* ball = new RigidBody(Frame(Point(0, 3, 0)), /*mass*/ 1);
    ball->insertElement(new RBSphereElement(&sphere, &material));
    RBUtil::computeInertiaTensor(ball);
    engine.insertNamedItem(ball, "ball"); // a name to find it by in the copy
    step(engine, 20);

    // Every item of the engine, with the geometries and materials that they use. The adapter writes the
    // table of contents when it is closed or goes, and must go before any item that it has written.
    GrowableMemoryBuffer buffer;
    {
        MemoryOutputStream output(&buffer);
        BinarySerializeOutputAdapter writer(&output, nullptr);
        writer.writeAllItems(&engine);
    }

    // The buffer has one position for writing and reading: go back to the start before reading.
    buffer.seek(0);
    Engine copy(new DefaultProximityDetector);
    insertModules(copy);
    {
        MemoryInputStream input(&buffer);
        BinarySerializeInputAdapter reader(&input, copy.findModule<SerializeModule>());
        reader.readAllItems(&copy);
    }
    auto* copiedBall = itemCast<RigidBody>(copy.find("ball"));

    // A clone is a copy in memory that is in no engine yet. It shares the geometries and materials.
    auto* twin = itemCast<RigidBody>(ball->clone());
    twin->setFrame(Frame(Point(3, ball->getOrigin().getY(), 0)));
    twin->setVelocity(ball->getVelocity(), true);
    engine.insert(twin);

    step(engine, 40);
    step(copy, 40);
    const float height = ball->getOrigin().getY();
    const float copiedHeight = copiedBall ? copiedBall->getOrigin().getY() : NAN;
    const float twinHeight = twin->getOrigin().getY();
    std::printf("After a second the ball is at %.3f m, its copy from the snapshot at %.3f m and its clone at "
                "%.3f m.\n",
                height, copiedHeight, twinHeight);

    copy.destroyAll();
    engine.destroyAll();
    MemoryManager::flush();
    return std::fabs(copiedHeight - height) < 0.01f && std::fabs(twinHeight - height) < 0.01f ? 0 : 1;
}
