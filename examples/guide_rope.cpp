// A rope of Verlet particles, pinned at one end, swings down from the horizontal.

#include "vek.h"

#include <cmath>
#include <cstdio>
#include <limits>

using namespace vek;

int main() {
    DebugAllocator allocator;
    MemoryManager::setAllocator(&allocator);

    // One relaxation per step is the default; a rope of many links needs more to keep its length.
    auto* solver = new VLTIterativeSolver;
    solver->setMaximumIterations(20);
    Engine engine(new DefaultProximityDetector);
    engine.insert(new VLTModule(solver));

    // Twenty links of 10 cm along x. The first particle is pinned: inactive and of infinite mass.
    const int links = 20;
    const float linkLength = 0.1f;
    auto* rope = new VLTObject;
    rope->insertParticle(Point(0, 3, 0), std::numeric_limits<float>::infinity());
    rope->setParticleIsActive(0, false);
    for (int i = 1; i <= links; ++i) {
        rope->insertParticle(Point(i * linkLength, 3, 0), /*mass*/ 0.05f);
        rope->insertLinearConstraint(new VLTStiffLinearConstraint(rope, i - 1, i));
    }
    engine.insert(rope);

    for (int step = 0; step < 4 * 60; ++step)
        engine.simulate(1.0f / 60);

    float length = 0;
    for (int i = 0; i < links; ++i)
        length += (rope->getParticlePosition(i + 1) - rope->getParticlePosition(i)).getLength();
    const Point end = rope->getParticlePosition(links);
    std::printf("The rope is %.3f m long, and its end is at (%.2f, %.2f).\n", length, end.getX(), end.getY());

    engine.destroyAll();
    MemoryManager::flush();
    return std::fabs(length - links * linkLength) < 0.05f * links * linkLength && end.getY() < 2 ? 0 : 1;
}
