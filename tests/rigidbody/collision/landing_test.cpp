#include "support/grounds.h"

#include <numbers>
#include <random>

namespace vek::test {
namespace {

/// Level ground: a box floor, or a grid of `cell` squares as a mesh or a height field, `size` wide.
struct Ground {
    const char* name;
    float cell = 0;
    bool isField = false;
    float size = 8;

    void add(World& world) const {
        if (cell == 0) {
            world.addFloor();
            return;
        }
        const int cells = static_cast<int>(std::lround(size / cell));
        addTerrain(world, isField ? ElementId::HeightField : ElementId::TriangleMesh, cells, size);
    }
};

const Ground boxFloor{"box floor"};

RigidBody* addBody(World& world, const Frame& pose, const Vector& halfExtents, bool isPolyhedron) {
    return isPolyhedron ? addPolyhedron(world, pose, halfExtents) : world.addBox(pose, halfExtents);
}

/// The corners of a box body, in world space.
std::vector<Point> cornersOf(const RigidBody& body, const Vector& halfExtents) {
    std::vector<Point> corners;
    for (int i = 0; i < 8; ++i) {
        corners.push_back(body.getFrame().transformToParent(Point(
            halfExtents.multiplyComponentWise(Vector(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1)))));
    }
    return corners;
}

float lowestCorner(const RigidBody& body, const Vector& halfExtents) {
    const std::vector<Point> corners = cornersOf(body, halfExtents);
    return std::min_element(corners.begin(), corners.end(),
                            [](const Point& a, const Point& b) { return a.getY() < b.getY(); })
        ->getY();
}

/// How a body set down at rest, flat on level ground, moves over three seconds, once it has risen to where
/// it rests, in the first half second.
struct Rest {
    float rise = 0;
    float fastest = 0;
    float fastestSpin = 0;
};

Rest setDown(const Ground& ground, const Vector& halfExtents, float yaw, bool isPolyhedron) {
    World world;
    ground.add(world);
    Frame pose(Point(0.013f, halfExtents.getY(), 0.029f));
    pose.rotate({0, yaw, 0}, pose.getOrigin());
    RigidBody* body = addBody(world, pose, halfExtents, isPolyhedron);
    Rest rest;
    world.step(30);
    for (int step = 0; step < 150; ++step) {
        world.step();
        rest.fastest = std::max(rest.fastest, body->getVelocity().getLength());
        rest.fastestSpin = std::max(rest.fastestSpin, body->getAngularVelocity().getLength());
    }
    rest.rise = body->getOrigin().getY() - halfExtents.getY();
    return rest;
}

// A face that covers dozens of triangles has more candidates than a patch keeps contacts. Those kept must
// span it all: clustered on one part of it, they let the rest tip into the mesh.
TEST(MeshLandings, ABodyLyingOnManySmallTrianglesRestsAsOnABoxFloor) {
    const Vector plank(1, 0.03f, 0.15f);
    const Vector cube(0.5f, 0.5f, 0.5f);
    const Vector smallCube(0.3f, 0.3f, 0.3f);
    // A polyhedron plank on cells a twentieth of its length may still rest tilted on three points and rock.
    const struct {
        Vector halfExtents;
        Ground ground;
        bool forPolyhedra;
    } cases[] = {
        {plank, {"0.25 m cells", 0.25f, false, 4}, true},
        {plank, {"0.1 m cells", 0.1f, false, 4}, false},
        {plank, {"field of 0.1 m cells", 0.1f, true, 4}, false},
        {cube, {"0.125 m cells", 0.125f, false, 4}, true},
        {cube, {"0.1 m cells", 0.1f, false, 4}, true},
        {smallCube, {"0.05 m cells", 0.05f, false, 2}, true},
    };
    for (const bool isPolyhedron : {false, true}) {
        for (const auto& [halfExtents, ground, forPolyhedra] : cases) {
            if (isPolyhedron && !forPolyhedra)
                continue;
            const Rest onFloor = setDown(boxFloor, halfExtents, 0, isPolyhedron);
            for (const float yaw : {0.f, 0.3f}) {
                SCOPED_TRACE(testing::Message()
                             << (isPolyhedron ? "polyhedron " : "box ") << halfExtents.getX() << " on "
                             << ground.name << ", turned " << yaw);
                const Rest onMesh = setDown(ground, halfExtents, yaw, isPolyhedron);
                EXPECT_NEAR(onMesh.rise, onFloor.rise, 0.015f);
                EXPECT_LT(onMesh.fastest, 0.2f);
                EXPECT_LT(onMesh.fastestSpin, 0.5f);
            }
        }
    }
}

/// Whether a body dropped onto level ground ends up below it, or stuck more than 5 cm in.
bool isLost(const RigidBody& body, const Vector& halfExtents) {
    return body.getOrigin().getY() < 0 || lowestCorner(body, halfExtents) < -0.05f;
}

/// Drops a body from where its lowest corner is `height` up, tilted and turned, and lets it come to rest.
bool dropIsLost(const Ground& ground, const Vector& halfExtents, const Frame& turn, float height,
                bool isPolyhedron) {
    World world;
    ground.add(world);
    RigidBody* body = addBody(world, turn, halfExtents, isPolyhedron);
    body->setOrigin(body->getOrigin() + Vector(0, height - lowestCorner(*body, halfExtents), 0));
    world.step(300);
    return isLost(*body, halfExtents);
}

// A thin body whose far end comes down fast, once it has landed on its near end, can pass through a
// triangle's face within a step. Pushed out along the shallowest way, it would go on through; as off a
// floor, it goes back the way it came.
TEST(MeshLandings, PlanksAndPlatesDroppedAtATiltLandOnTheMesh) {
    const Ground grounds[] = {
        {"2 m cells", 2}, {"0.5 m cells", 0.5f}, {"field of 0.5 m cells", 0.5f, true}, {"0.1 m cells", 0.1f}};
    constexpr int dropCount = 8;
    for (const bool isPolyhedron : {false, true}) {
        for (const Ground& ground : grounds) {
            std::mt19937 random(1234);
            std::uniform_real_distribution<float> unit(0, 1);
            int lost = 0;
            for (int drop = 0; drop < dropCount; ++drop) {
                const Vector halfExtents = drop % 2 ? Vector(0.4f, 0.015f, 0.4f) : Vector(1, 0.03f, 0.15f);
                const float tilt = (20 + 60 * unit(random)) * std::numbers::pi_v<float> / 180;
                const float height = 1 + 4 * unit(random);
                const float yaw = 2 * std::numbers::pi_v<float> * unit(random);
                Frame turn(Point(2 * unit(random) - 1, 0, 2 * unit(random) - 1));
                turn.rotate({0, 0, tilt}, turn.getOrigin());
                turn.rotate({0, yaw, 0}, turn.getOrigin());
                lost += dropIsLost(ground, halfExtents, turn, height, isPolyhedron);
            }
            EXPECT_LE(lost, 1) << (isPolyhedron ? "polyhedra on " : "boxes on ") << ground.name;
        }
    }
}

// The smallest such scene: tilted by 20° with its low end 2 m up, a plank lands on that end and pivots, and
// its far end comes down at over 4 m/s.
TEST(MeshLandings, APlankThatPivotsOntoItsFarEndRestsAsOnABoxFloor) {
    const Vector plank(1, 0.03f, 0.15f);
    Frame turn;
    turn.rotate({0, 0, 20 * std::numbers::pi_v<float> / 180});
    const auto restingHeight = [&](const Ground& ground) {
        World world;
        ground.add(world);
        RigidBody* body = world.addBox(turn, plank);
        body->setOrigin(Point(0, 2 - lowestCorner(*body, plank), 0));
        world.step(300);
        return body->getOrigin().getY();
    };
    EXPECT_NEAR(restingHeight({"2 m cells", 2}), restingHeight(boxFloor), 0.002f);
}

TEST(MeshLandings, CratesDroppedOnFineCellsAreNeverLost) {
    const Ground grounds[] = {{"0.125 m cells", 0.125f, false, 6},
                              {"field of 0.125 m cells", 0.125f, true, 6}};
    const Vector turns[] = {
        {}, {0.3f, 0, 0}, {0, 0, 0.785f}, {0.615f, 0.785f, 0}, {0.2f, 0.5f, 0.9f}, {1.1f, 0.3f, 0.4f}};
    for (const bool isPolyhedron : {false, true}) {
        for (const Ground& ground : grounds) {
            std::mt19937 random(99);
            std::uniform_real_distribution<float> unit(0, 1);
            for (int drop = 0; drop < 8; ++drop) {
                const float half = drop % 2 ? 0.5f : 0.3f;
                const Vector halfExtents(half, half, half);
                Frame turn(Point(unit(random) - 0.5f, 0, unit(random) - 0.5f));
                turn.rotate(turns[(drop / 2) % std::size(turns)], turn.getOrigin());
                EXPECT_FALSE(dropIsLost(ground, halfExtents, turn, 1 + 4 * unit(random), isPolyhedron))
                    << (isPolyhedron ? "polyhedron " : "box ") << half << " on " << ground.name << ", drop "
                    << drop;
            }
        }
    }
}

/// How far the top of a stack of unit boxes, kept awake, moves sideways in ten seconds.
float stackCreep(const Ground& ground, int count) {
    World world;
    ground.add(world);
    std::vector<RigidBody*> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back(world.addBox(Point(0.1f, 0.5f + static_cast<float>(i), 0.07f), {0.5f, 0.5f, 0.5f}));
    world.step(30);
    const Point start = boxes.back()->getOrigin();
    world.step(600);
    Vector creep = boxes.back()->getOrigin() - start;
    creep.setY(0);
    return creep.getLength();
}

// A solver that takes a body's contacts in a fixed order loads the first more, and tilts a stack's bottom box
// by a fraction of a milliradian, down which the boxes above it creep.
TEST(MeshLandings, StacksCreepNoMoreThanOnABoxFloor) {
    // Over a range of starting places, the top of five boxes creeps up to 1 cm on a box floor. Pass order,
    // which follows heap addresses, moves it by a few millimetres either way.
    constexpr float floorCreep = 0.01f;
    constexpr float passOrderSlack = 0.005f;
    for (const Ground& ground : {Ground{"0.5 m cells", 0.5f}, Ground{"field of 0.5 m cells", 0.5f, true}}) {
        for (const int count : {3, 5}) {
            SCOPED_TRACE(testing::Message() << count << " boxes on " << ground.name);
            EXPECT_LT(stackCreep(ground, count), floorCreep + passOrderSlack);
        }
    }
}

} // namespace
} // namespace vek::test
