// A rag doll of seven bones falls onto the floor and comes to rest.

#include "vek.h"

#include <cstdio>

using namespace vek;

int main() {
    DebugAllocator allocator;
    MemoryManager::setAllocator(&allocator);

    Engine engine(new DefaultProximityDetector);
    engine.insert(new RigidBodyModule(new HarvaneSolver));
    engine.insert(new CharacterModule);

    RBMaterial material(0.7f, 0.7f, 0.1f);
    RBBoxGeometry slab(20, 1, 20);
    auto* floor = new RigidBody(Frame(Point(0, -0.5f, 0)));
    floor->insertElement(new RBBoxElement(&slab, &material));
    engine.insert(floor);

    // Bones are given in the character's space here; a bone of mass 0 only ends a capsule. Each capsule
    // joins a bone to its parent.
    CharacterFactory factory(CharacterFactory::CoordinateType::Absolute);
    const unsigned allGroups = ~0u;
    const float height = 1.5f; // of the feet above the floor
    const auto bone = [&](const char* name, const char* parent, float x, float y, float mass, float radius) {
        factory.insertBone(name, parent, Frame(Point(x, height + y, 0)), mass, mass > 0);
        if (*parent)
            factory.insertGeometry(parent, name, radius, allGroups);
    };
    bone("pelvis", "", 0, 1, 14, 0);
    bone("chest", "pelvis", 0, 1.3f, 20, 0.12f);
    bone("head", "chest", 0, 1.6f, 0, 0.1f);
    for (const float x : {0.12f, -0.12f}) {
        const bool left = x > 0;
        bone(left ? "leftThigh" : "rightThigh", "pelvis", x, 0.9f, 7, 0.08f);
        bone(left ? "leftShin" : "rightShin", left ? "leftThigh" : "rightThigh", x, 0.5f, 4, 0.07f);
        bone(left ? "leftFoot" : "rightFoot", left ? "leftShin" : "rightShin", x, 0.06f, 0, 0.06f);
        // Knees bend one way only, up to 2.3 radians; hips swing within a cone of 1 radian.
        factory.setHingeJoint(left ? "leftShin" : "rightShin", Direction(1, 0, 0), -0.05f, 2.3f, 0.5f);
        factory.setBallJoint(left ? "leftThigh" : "rightThigh", Direction(0, -1, 0), Direction(0, -1, 0), 1,
                             0.4f, 0.5f);
    }
    Character* doll = factory.computeCharacter();
    engine.insert(doll);
    doll->synchronize(0); // joins the bones before the first step

    int steps = 0;
    while (doll->isActive() && steps < 20 * 60) {
        engine.simulate(1.0f / 60);
        ++steps;
    }
    const bool resting = !doll->isActive();
    const float pelvis = doll->getBone("pelvis")->getAbsoluteFrame().getOrigin().getY();
    std::printf("The doll came to rest after %.1f s with its pelvis %.2f m above the floor.\n", steps / 60.0f,
                pelvis);

    engine.destroyAll();
    MemoryManager::flush();
    return resting && pelvis > 0.05f && pelvis < 1.2f ? 0 : 1;
}
