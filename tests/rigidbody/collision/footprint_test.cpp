#include "pair_checks.h"

#include <numbers>

namespace vek::test {
namespace {

/// Places a static ground in a world that may be turned, and scaled with all in it.
struct Setting {
    Frame turn;
    float scale = 1;
};

using AddGround = std::function<RigidBody*(World&, const Setting&)>;

RigidBody* addMesh(World& world, const Frame& frame, const std::vector<Point>& points,
                   const std::vector<int>& corners) {
    auto* mesh = world.add<RBTriangleMeshGeometry>();
    mesh->loadGeometry(points.data(), static_cast<unsigned>(points.size()), corners.data(),
                       static_cast<unsigned>(corners.size() / 3));
    return world.addShape<RBTriangleMeshElement>(frame, mesh);
}

/// A level grid of `cells` by `cells` squares over `size` by `size`, every other one wound the other way if
/// asked, with its body turned by `lie`.
AddGround grid(int cells, float size, bool alternate = false, const Vector& lie = {}) {
    return [=](World& world, const Setting& setting) {
        std::vector<Point> points = gridPoints(cells, size * setting.scale, level);
        std::vector<int> corners;
        for (int row = 0; row < cells; ++row) {
            for (int column = 0; column < cells; ++column) {
                const int near = row * (cells + 1) + column;
                const int far = near + cells + 1;
                if (alternate && (row + column) % 2 != 0)
                    corners.insert(corners.end(), {near, near + 1, far, near + 1, far + 1, far});
                else
                    corners.insert(corners.end(), {near, far, near + 1, near + 1, far, far + 1});
            }
        }
        Frame frame;
        frame.rotate(lie);
        return addMesh(world, setting.turn.transformToParent(frame), points, corners);
    };
}

RigidBody* addField(World& world, const Setting& setting) {
    auto* field = world.add<RBHeightFieldGeometry>();
    loadGrid(*field, 20, 20 * setting.scale, level);
    return world.addShape<RBHeightFieldElement>(setting.turn, field);
}

/// A round platform of 96 slivers around one vertex at the origin.
RigidBody* addFan(World& world, const Setting& setting) {
    constexpr int slivers = 96;
    const float radius = 10 * setting.scale;
    std::vector<Point> points = {Point()};
    std::vector<int> corners;
    for (int i = 0; i < slivers; ++i) {
        const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / slivers;
        points.emplace_back(radius * std::cos(angle), 0, radius * std::sin(angle));
        corners.insert(corners.end(), {0, 1 + (i + 1) % slivers, 1 + i});
    }
    return addMesh(world, setting.turn, points, corners);
}

RigidBody* addFloor(World& world, const Setting& setting) {
    const float size = setting.scale;
    return world.addBox(setting.turn.transformToParent(Frame(Point(0, -size, 0))),
                        {50 * size, size, 50 * size}, 0);
}

const struct {
    const char* name;
    AddGround add;
} meshes[] = {
    {"unit cells", grid(20, 20)},
    {"height field", addField},
    {"8 cm cells wound both ways", grid(100, 8, true)},
    {"fan of slivers", addFan},
    {"8 cm cells turned over", grid(100, 8, false, {std::numbers::pi_v<float>, 0, 0})},
};

/// How far a body strays from what it would do on level ground, over the steps that follow.
struct Motion {
    float spin = 0;     ///< The largest angular speed.
    float tilt = 0;     ///< The largest angle by which its level axis leans.
    float bob = 0;      ///< The largest vertical speed, over the scale.
    float swerve = 0;   ///< The farthest it strays sideways from its straight path, over the scale.
    float contacts = 0; ///< How many contacts it has in a step, on average.
};

Motion watch(World& world, RigidBody* body, const Setting& setting, const Vector& levelAxis, int steps) {
    const Point start = setting.turn.transformToLocal(body->getOrigin());
    const Vector heading = setting.turn.transformToLocal(body->getVelocity());
    Motion motion;
    int contacts = 0;
    for (int step = 0; step < steps; ++step) {
        world.step();
        const Frame pose = setting.turn.transformToLocal(body->getFrame());
        const Vector velocity = setting.turn.transformToLocal(body->getVelocity());
        const Vector axis = pose.transformToParent(levelAxis);
        Vector away = pose.getOrigin() - start;
        away.setY(0);
        if (heading.getLength() > 0)
            away = Direction(heading).getPerpendicularProjection(away);
        motion.spin = std::max(motion.spin, body->getAngularVelocity().getLength());
        motion.tilt = std::max(motion.tilt, std::asin(std::min(1.f, std::abs(axis.getY()))));
        motion.bob = std::max(motion.bob, std::abs(velocity.getY()) / setting.scale);
        motion.swerve = std::max(motion.swerve, away.getLength() / setting.scale);
        for (RBConstraint* row : world.module->getSolvedConstraints())
            contacts += itemCast<RBContactConstraint>(row) != nullptr;
    }
    motion.contacts = static_cast<float>(contacts) / static_cast<float>(steps);
    return motion;
}

enum class Shape { Box, Polyhedron, Capsule };

/// A body lying level near the origin, at rest or sliding without friction, in a world that is turned and
/// scaled as the setting says.
Motion run(const AddGround& addGround, const Setting& setting, Shape shape, const Vector& velocity) {
    constexpr int steps = 60;
    const float scale = setting.scale;
    World world;
    world.material->setNominalStaticFriction(0);
    world.material->setNominalDynamicFriction(0);
    world.engine.setGravity(setting.turn.transformToParent(Vector(0, -World::gravity * scale, 0)));
    world.module->setCollisionEpsilon(world.module->getCollisionEpsilon() * scale);
    addGround(world, setting);

    const float half = 0.25f * scale;
    const float radius = 0.6f * half;
    Frame pose(
        Point(0.37f * scale, (shape == Shape::Capsule ? radius : half) + 0.01f * scale, 0.23f * scale));
    pose.rotate({0, 0.3f, 0}, pose.getOrigin());
    pose = setting.turn.transformToParent(pose);
    RigidBody* body = shape == Shape::Box          ? world.addBox(pose, {half, half, half})
                      : shape == Shape::Polyhedron ? addPolyhedron(world, pose, {half, half, half})
                                                   : world.addCapsule(pose, {half, 0, 0}, radius);
    body->setVelocity(setting.turn.transformToParent(velocity * scale), true);
    // A box's face and a capsule's axis lie level.
    return watch(world, body, setting, shape == Shape::Capsule ? Vector(1, 0, 0) : Vector(0, 0, 1), steps);
}

/// A world turned all round, and one a hundred times as large.
std::vector<std::pair<const char*, Setting>> settings() {
    Frame turned;
    turned.rotate({0.4f, 0.9f, -0.7f});
    turned.setOrigin(Point(3, -2, 5));
    return {{"level", {}}, {"turned world", {turned, 1}}, {"scale 100", {{}, 100}}};
}

const Vector sliding(3, 0, 0.4f);

TEST(MeshFootprints, ABoxOrPolyhedronStandsOnItsWholeFaceAsOnABox) {
    // At rest, a body spins only as it settles.
    const struct {
        const char* name;
        Vector velocity;
        float spinTolerance;
    } runs[] = {{"at rest", {}, 0.03f}, {"sliding", sliding, 0.15f}};
    for (const Shape shape : {Shape::Box, Shape::Polyhedron}) {
        for (const auto& [runName, velocity, spinTolerance] : runs) {
            for (const auto& [settingName, setting] : settings()) {
                const Motion onFloor = run(addFloor, setting, shape, velocity);
                for (const auto& mesh : meshes) {
                    SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(shape) << " " << runName
                                                    << " " << settingName << " " << mesh.name);
                    const Motion onMesh = run(mesh.add, setting, shape, velocity);
                    EXPECT_GT(onMesh.contacts, 3.9f);
                    EXPECT_LT(onMesh.spin, onFloor.spin + spinTolerance);
                    EXPECT_LT(onMesh.tilt, onFloor.tilt + 0.003f);
                    EXPECT_LT(onMesh.bob, onFloor.bob + 0.01f);
                    EXPECT_LT(onMesh.swerve, onFloor.swerve + 0.002f);
                }
            }
        }
    }
}

TEST(MeshFootprints, ACapsuleRestsAndSlidesOnBothEndsAsOnABox) {
    for (const Vector& velocity : {Vector(), Vector(0, 0, 3)}) {
        for (const auto& [settingName, setting] : settings()) {
            const Motion onFloor = run(addFloor, setting, Shape::Capsule, velocity);
            for (const auto& mesh : meshes) {
                SCOPED_TRACE(testing::Message()
                             << "speed " << velocity.getLength() << " " << settingName << " " << mesh.name);
                const Motion onMesh = run(mesh.add, setting, Shape::Capsule, velocity);
                EXPECT_LT(onMesh.spin, onFloor.spin + (velocity.getLength() == 0 ? 0.03f : 0.15f));
                EXPECT_LT(onMesh.tilt, onFloor.tilt + 0.002f);
                EXPECT_LT(onMesh.swerve, onFloor.swerve + 0.002f);
            }
        }
    }
}

/// Two planes that meet along the z axis and fall away from it by half of `fold` each, as a mesh of four
/// triangles or as two tilted boxes whose top faces meet there.
AddGround crest(float fold, bool asMesh) {
    return [=](World& world, const Setting&) -> RigidBody* {
        constexpr float reach = 5;
        const float slope = std::tan(0.5f * fold);
        if (asMesh) {
            const std::vector<Point> points = {{-reach, -reach * slope, -reach},
                                               {-reach, -reach * slope, reach},
                                               {0, 0, -reach},
                                               {0, 0, reach},
                                               {reach, -reach * slope, -reach},
                                               {reach, -reach * slope, reach}};
            return addMesh(world, Frame(), points, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5});
        }
        constexpr float depth = 0.5f;
        for (const float side : {-1.f, 1.f}) {
            Frame pose;
            pose.rotate({0, 0, -side * 0.5f * fold});
            const Vector up = pose.transformToParent(Vector(0, 1, 0));
            const Vector along = pose.transformToParent(Vector(side * reach, 0, 0));
            pose.setOrigin(Point() + along - up * depth);
            world.addBox(pose, {reach, depth, reach}, 0);
        }
        return nullptr;
    };
}

/// Where a body set down on a ground comes to rest, and how fast it turns on the way.
struct Rest {
    float height = 0;
    float spin = 0;
};

Rest settle(const AddGround& addGround, Shape shape, const Vector& lie) {
    constexpr int steps = 120;
    World world;
    addGround(world, {});
    constexpr float halfLength = 1;
    constexpr float halfHeight = 0.05f;
    constexpr float halfWidth = 0.25f;
    constexpr float radius = 0.1f;
    Frame pose(Point(0, (shape == Shape::Capsule ? radius : halfHeight) + 0.01f, 0));
    pose.rotate(lie, pose.getOrigin());
    const Vector plank(halfLength, halfHeight, halfWidth);
    RigidBody* body = shape == Shape::Box          ? world.addBox(pose, plank)
                      : shape == Shape::Polyhedron ? addPolyhedron(world, pose, plank)
                                                   : world.addCapsule(pose, {halfLength, 0, 0}, radius);
    Rest rest;
    for (int step = 0; step < steps; ++step) {
        world.step();
        rest.spin = std::max(rest.spin, body->getAngularVelocity().getLength());
    }
    rest.height = body->getOrigin().getY();
    return rest;
}

TEST(MeshFootprints, APlankOrCapsuleRestsOnAGentleCrestAsOnTwoBoxes) {
    constexpr float degree = std::numbers::pi_v<float> / 180;
    const Vector along(0, std::numbers::pi_v<float> / 2, 0);
    const std::vector<Shape> all = {Shape::Box, Shape::Polyhedron, Shape::Capsule};
    // Along a crest, a capsule rolls off it.
    const std::vector<Shape> planks = {Shape::Box, Shape::Polyhedron};
    const struct {
        const char* name;
        Vector lie;
        float fold;
        std::vector<Shape> shapes;
    } cases[] = {
        {"across, 0.5 degrees", {}, 0.5f * degree, all},
        {"across, 1 degree", {}, degree, all},
        {"across, 1.5 degrees", {}, 1.5f * degree, all},
        {"across, 2 degrees", {}, 2 * degree, all},
        {"along, level", along, 0, all},
        {"along, 0.5 degrees", along, 0.5f * degree, planks},
        {"along, 4 degrees", along, 4 * degree, planks},
    };
    for (const Shape shape : all) {
        // A capsule rests a little lower on a mesh than on a box, even where both are level.
        const float lower =
            settle(crest(0, false), shape, {}).height - settle(crest(0, true), shape, {}).height;
        for (const auto& [name, lie, fold, shapes] : cases) {
            if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
                continue;
            SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(shape) << " " << name);
            const Rest onBoxes = settle(crest(fold, false), shape, lie);
            const Rest onMesh = settle(crest(fold, true), shape, lie);
            EXPECT_NEAR(onMesh.height, onBoxes.height - lower, 0.001f);
            // Across the crest, it comes to rest as it lands.
            if (lie.getLength() == 0) {
                EXPECT_LT(onMesh.spin, onBoxes.spin + 0.06f);
            }
        }
    }
}

} // namespace
} // namespace vek::test
