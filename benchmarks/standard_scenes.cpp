// The scenes of docs/performance.md. Times are per step, except for `rays`.

#include "scene.h"

#include "rigidbody/vek_rbballjoint.h"
#include "rigidbody/vek_rbcapsuleelement.h"
#include "rigidbody/vek_rbconvexpolyhedronelement.h"
#include "rigidbody/vek_rbsphereelement.h"
#include "serialize/vek_binaryserializeinputadapter.h"
#include "serialize/vek_binaryserializeoutputadapter.h"
#include "serialize/vek_serializemodule.h"
#include "vek_growablememorybuffer.h"
#include "vek_memoryinputstream.h"
#include "vek_memoryoutputstream.h"

#include <algorithm>
#include <map>
#include <numbers>
#include <vector>

namespace vek::bench {
namespace {

RBBoxGeometry* addUnitCube(Scene& scene) {
    return scene.add<RBBoxGeometry>(1.f, 1.f, 1.f);
}

RBConvexPolyhedronGeometry* addIcosahedron(Scene& scene, float circumradius) {
    constexpr float g = std::numbers::phi_v<float>;
    // The raw corners lie sqrt(1 + g * g), about 1.902, from the centre. For a circumradius of 0.5
    // the loop below scales them by about 0.263, which keeps the shape regular.
    Point vertices[] = {{-1, g, 0},  {1, g, 0},  {-1, -g, 0}, {1, -g, 0}, {0, -1, g},  {0, 1, g},
                        {0, -1, -g}, {0, 1, -g}, {g, 0, -1},  {g, 0, 1},  {-g, 0, -1}, {-g, 0, 1}};
    for (Point& vertex : vertices)
        vertex = vertex * (circumradius / vertex.getMagnitude());
    // The corners run counterclockwise as seen from outside: {0, 11, 5} has a normal along (-1, 1,
    // 1), away from the centre. A change to the order of `vertices` would break these indices.
    constexpr int faces[][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    // Each face takes four entries, three corners and the end mark, so the 20 faces give 80. The
    // size passed on counts the marks too.
    std::vector<int> polygons;
    for (const auto& [a, b, c] : faces)
        polygons.insert(polygons.end(), {a, b, c, RBConvexPolyhedronGeometry::endOfPolygon});
    auto* icosahedron = scene.add<RBConvexPolyhedronGeometry>();
    require(icosahedron->loadGeometry(vertices, std::size(vertices), polygons.data(), polygons.size()),
            "load the icosahedron");
    return icosahedron;
}

/// 20 pyramids of 55 cubes.
void stacks(benchmark::State& state) {
    Scene scene;
    scene.addFloor();
    RBBoxGeometry* cube = addUnitCube(scene);
    std::vector<std::pair<const RigidBody*, Point>> cubes;
    for (int pyramid = 0; pyramid < 20; ++pyramid) {
        for (int row = 0; row < 10; ++row) {
            for (int i = 0; i < 10 - row; ++i) {
                // Cubes start with small gaps, 0.1 sideways and 0.01 upwards, so none overlap at
                // first. Each row is shifted by half a place, 0.55, to rest across the joins of
                // the row below. Pyramids 3 apart leave 2 clear between them and do not touch
                // while they stand.
                const Point start(1.1f * (i + row / 2.f), 0.51f + 1.01f * row, 3.f * pyramid);
                cubes.emplace_back(scene.addBody<RBBoxElement>(start, cube), start);
            }
        }
    }
    scene.measure(state, 300);

    // Drift includes the closing of the starting gaps. The top row starts at 9.6 and would rest at
    // 9.5, so even a pyramid that stands perfectly gives about 0.1.
    float drift = 0;
    for (const auto& [body, start] : cubes)
        drift = largest(drift, body->getOrigin().getDistanceTo(start));
    state.counters["largest_drift"] = drift;
}
VEK_BENCHMARK(stacks);

/// 2,000 mixed shapes that fall into the terrain.
void pile(benchmark::State& state) {
    Scene scene;
    scene.addTerrain();
    auto* sphere = scene.add<RBSphereGeometry>(0.5f);
    auto* cube = addUnitCube(scene);
    auto* capsule = scene.add<RBCapsuleGeometry>(Vector(0, 0.3f, 0), 0.3f);
    auto* icosahedron = addIcosahedron(scene, 0.5f);
    // The bodies of one kind share a single geometry. Each entry makes a body at the given place,
    // so the loop below can pick a shape by index.
    const std::function<RigidBody*(const Point&)> shapes[] = {
        [&](const Point& place) { return scene.addBody<RBSphereElement>(place, sphere); },
        [&](const Point& place) { return scene.addBody<RBBoxElement>(place, cube); },
        [&](const Point& place) { return scene.addBody<RBCapsuleElement>(place, capsule); },
        [&](const Point& place) { return scene.addBody<RBConvexPolyhedronElement>(place, icosahedron); },
    };

    std::vector<const RigidBody*> bodies;
    for (int layer = 0; layer < 5; ++layer) {
        // Centres the 20 places about zero, from -14.25 to 14.25, and shifts each layer by 0.1 so
        // that bodies do not start exactly above one another. Within this square the terrain stays
        // below 2.2, while the lowest centres start at 4, so nothing starts inside it.
        const auto across = [&](int i) { return 1.5f * (i - 9.5f) + 0.1f * layer; };
        for (int row = 0; row < 20; ++row) {
            for (int column = 0; column < 20; ++column)
                bodies.push_back(
                    shapes[(layer + row + column) % 4]({across(column), 4 + 1.5f * layer, across(row)}));
        }
    }
    scene.measure(state, 600);

    // Judges by the centre, so a body that has only partly sunk in is not counted. The negated
    // comparison also counts a body whose position is NaN, which `<=` would miss.
    state.counters["under_terrain"] = std::count_if(bodies.begin(), bodies.end(), [](const RigidBody* body) {
        const Point& place = body->getOrigin();
        return !(place.getY() > Scene::getTerrainHeight(place.getX(), place.getZ()));
    });
}
VEK_BENCHMARK(pile);

/// 100 chains of 20 beads that swing down.
void chains(benchmark::State& state) {
    Scene scene;
    auto* sphere = scene.add<RBSphereGeometry>(0.2f);
    std::vector<std::pair<const RigidBody*, const RigidBody*>> neighbours;
    for (int chain = 0; chain < 100; ++chain) {
        RigidBody* previous = scene.module->getWorldAnchor();
        for (int i = 0; i < 20; ++i) {
            // The joint lies midway between two beads: for i = 1 it is at x = 0.5, with the beads
            // at 0.25 and 0.75. The first joint, at x = 0, ties its bead to the world.
            const Point link(0.5f * i, 0, chain);
            RigidBody* bead = scene.addBody<RBSphereElement>(link + Vector(0.25f, 0, 0), sphere);
            scene.add<RBBallJoint>(previous, bead, link, true);
            // The world anchor is no bead, so the first link has no spacing to check.
            if (i > 0)
                neighbours.emplace_back(previous, bead);
            previous = bead;
        }
    }

    // Keeps the largest value over all steps, not just the last. Joined beads are 0.5 apart when
    // in line and closer when the chain bends, so anything above 0.5 shows how far a joint has
    // been pulled open.
    float spacing = 0;
    scene.measure(state, 300, [&] {
        for (const auto& [a, b] : neighbours)
            spacing = largest(spacing, a->getOrigin().getDistanceTo(b->getOrigin()));
    });
    state.counters["largest_spacing"] = spacing;
}
VEK_BENCHMARK(chains);

unsigned countBodies(const Engine& engine) {
    const Array<Item*>& items = engine.getItems();
    return static_cast<unsigned>(std::count_if(items.begin(), items.end(),
                                               [](const Item* item) { return itemCast<RigidBody>(item); }));
}

// Empties `engine`, so the caller must have finished with its items. The bodies are counted before
// they are destroyed, and the old scene goes before the copy is built, so the two do not add up in
// the peak of heap use.
void measureSnapshot(benchmark::State& state, Engine& engine) {
    GrowableMemoryBuffer buffer;
    state.counters["save_ms"] = timeOf([&] {
        MemoryOutputStream stream(&buffer);
        BinarySerializeOutputAdapter(&stream, nullptr).writeAllItems(&engine);
    });
    const unsigned bodies = countBodies(engine);
    state.counters["destroy_ms"] = timeOf([&] { engine.destroyAll(); });

    Scene copy;
    // Reading has to start again at the first byte written.
    buffer.seek(0);
    MemoryInputStream stream(&buffer);
    BinarySerializeInputAdapter reader(&stream, copy.add<SerializeModule>());
    state.counters["restore_ms"] = timeOf([&] { reader.readAllItems(&copy.engine); });
    // Only bodies are compared, since the copy also holds items of its own, such as its serialize
    // module.
    require(!reader.hasFailed() && countBodies(copy.engine) == bodies, "load every body of the snapshot");
}

/// The milliseconds of a step of each size of field measured so far in this run, awake and asleep.
struct FieldSteps {
    std::vector<double> awake;
    std::vector<double> asleep;
};

// Outlives the single benchmarks, so a larger field can find the figures of a smaller one.
// Repeated runs of a size add to the same entry.
std::map<int, FieldSteps>& measuredFields() {
    static std::map<int, FieldSteps> fields;
    return fields;
}

/// As the benchmark library takes it: of an even count, the mean of the two middle values.
double median(std::vector<double> values) {
    // Sorts its own copy, so the stored figures keep their order. The list must not be empty, or
    // the indices below would leave it. For 1, 2, 4 and 9, `middle` is 2 and the result (2 + 4) /
    // 2 = 3.
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// Keeps the steps of a field of `side` cubes a side for later fields, and compares them with those of a
/// field with half as many a side, if this run has measured one before: how many times as long they take.
void reportGrowth(benchmark::State& state, int side, double awake, double asleep) {
    FieldSteps& own = measuredFields()[side];
    own.awake.push_back(awake);
    own.asleep.push_back(asleep);
    // `find` adds no entry, where `[]` would leave an empty list that `median` cannot take. An odd
    // side has no exact half: 101 / 2 would wrongly pick 50.
    const auto quarter = measuredFields().find(side / 2);
    if (side % 2 != 0 || quarter == measuredFields().end())
        return;
    // Half the side means a quarter of the cubes, so a growth of 4 is a cost in proportion to
    // their number.
    state.counters["awake_growth"] = awake / median(quarter->second.awake);
    state.counters["asleep_growth"] = asleep / median(quarter->second.asleep);
}

/// A square of cubes, each alone on the floor, that fall asleep. The time is that of a step while they are
/// awake.
void field(benchmark::State& state) {
    constexpr int stepsAwake = 15;
    constexpr int stepsFallingAsleep = 200;
    constexpr int stepsAsleep = 100;
    const auto side = static_cast<int>(state.range(0));
    // Drops the peak of earlier benchmarks. Bytes still held from before remain part of the new
    // one.
    heapUse().peakBytes = heapUse().bytes;
    Scene scene;
    // `Scene` has switched sleep off; a temporary module supplies the library's default threshold
    // to switch it on again.
    scene.module->setDeactivationThreshold(RigidBodyModule().getDeactivationThreshold());
    state.counters["load_ms"] = timeOf([&] {
        scene.addFloor();
        RBBoxGeometry* cube = addUnitCube(scene);
        // Cubes stand 2 apart: for a side of 100 their centres run from -100 to 98. The floor ends
        // at 250 either way, so a side has to stay below 250.
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column)
                scene.addBody<RBBoxElement>({2.f * column - side, 0.51f, 2.f * row - side}, cube);
        }
        // The first step counts as loading, which keeps its cost out of the mean for the awake
        // steps.
        scene.step();
    });
    const double awake = scene.measure(state, stepsAwake);

    double worst = 0;
    for (int step = 0; step < stepsFallingAsleep; ++step)
        worst = std::max(worst, scene.step());
    state.counters["worst_ms"] = worst;
    // Unless this is 0, `asleep_ms` also contains work for whatever is still active.
    state.counters["left_awake"] = scene.engine.getActiveEntities().getCount();

    // One pair of clock readings spans all the steps, so the cost of reading the clock hardly
    // shows in very short ones.
    const double asleep = timeOf([&] {
                              for (int step = 0; step < stepsAsleep; ++step)
                                  scene.engine.simulate(dt);
                          }) /
                          stepsAsleep;
    state.counters["asleep_ms"] = asleep;
    reportGrowth(state, side, awake, asleep);

    // Has to follow the other measurements because it destroys the scene's items. The peak is read
    // after it and so covers the snapshot and the restored copy as well.
    measureSnapshot(state, scene.engine);
    state.counters["peak_MB"] = heapUse().peakBytes / 1e6;
}
// The smaller field must come first: 200 looks up the figures of 100, while 100 finds none for 50
// and reports no growth.
VEK_BENCHMARK(field)->Arg(100)->Arg(200);

/// 100,000 nearly vertical rays, in rows over the terrain. The time is that of them all.
void rays(benchmark::State& state) {
    Scene scene;
    scene.addTerrain();
    scene.step();

    constexpr int rows = 250;
    constexpr int columns = 400;
    int misses = 0;
    for (auto _ : state) {
        const double milliseconds = timeOf([&] {
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column) {
                    // Origins stay within 48 of the centre, on terrain that reaches 50, and above
                    // its highest point there, about 19. A ray drifts at most 0.02 sideways per
                    // metre of fall, some 0.6 in all, so none should pass the edge and `misses`
                    // should be 0.
                    const Point origin(96.f * column / columns - 48, 30, 96.f * row / rows - 48);
                    const Direction direction(0.01f * (column % 5 - 2), -1, 0.01f * (row % 5 - 2));
                    Point point;
                    Direction normal;
                    misses += !scene.module->raycast(origin, direction, nullptr, &point, &normal);
                }
            }
        });
        state.SetIterationTime(milliseconds / 1000);
    }
    state.counters["misses"] = misses;
}
VEK_BENCHMARK(rays);

} // namespace
} // namespace vek::bench
