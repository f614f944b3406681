#include "support/grounds.h"

#include <cmath>
#include <numbers>
#include <span>

namespace vek::test {
namespace {

using FrictionModel = HarvaneSolver::FrictionModel;

constexpr float dt = World::dt;

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180;
}

/// A world whose material holds with `friction` against itself.
void setFriction(World& world, float friction) {
    world.material->setNominalStaticFriction(std::sqrt(friction));
    world.material->setNominalDynamicFriction(std::sqrt(friction));
}

struct Ground {
    const char* name;
    std::function<void(World&, float slope)> add; ///< Falling towards +x, through the origin.
};

/// A static box whose top passes through the origin, with its centre `offset` down the slope from there.
void addRamp(World& world, float slope, float offset) {
    Frame pose(
        Point(offset * std::cos(slope) - std::sin(slope), -offset * std::sin(slope) - std::cos(slope), 0));
    pose.rotate({0, 0, -slope});
    world.addBox(pose, {2 * offset + 20, 1, 5}, 0);
}

const Ground grounds[] = {
    {"box ramp", [](World& world, float slope) { addRamp(world, slope, 0); }},
    // A body tips about its own origin, not about that of the ground.
    {"far up a long box ramp", [](World& world, float slope) { addRamp(world, slope, 60); }},
    {"mesh",
     [](World& world, float slope) {
         addTerrain(world, ElementId::TriangleMesh, 8, 40,
                    [slope](float x, float) { return -std::tan(slope) * x; });
     }},
};

/// A unit cube set down on the slope, where it has settled for half a second.
RigidBody* addCrate(World& world, float slope) {
    Frame pose(Point(std::sin(slope), std::cos(slope), 0) * 0.51f);
    pose.rotate({0, 0, -slope});
    RigidBody* crate = world.addBox(pose, {0.5f, 0.5f, 0.5f});
    world.step(30);
    return crate;
}

constexpr FrictionModel models[] = {FrictionModel::OneDirection, FrictionModel::TwoDirections,
                                    FrictionModel::Fast};

/// Builds, for each model, ground and slope, a world with a friction of 0.5 in which a crate has settled, and
/// hands the crate to `check`.
void forEachSlope(std::span<const FrictionModel> frictionModels, std::initializer_list<float> degrees,
                  const std::function<void(World&)>& configure,
                  const std::function<void(World&, RigidBody& crate, float slope)>& check) {
    for (const FrictionModel model : frictionModels) {
        for (const Ground& ground : grounds) {
            for (const float slopeDegrees : degrees) {
                SCOPED_TRACE(testing::Message() << "model " << static_cast<int>(model) << ", " << ground.name
                                                << ", " << slopeDegrees << " degrees");
                World world;
                configure(world);
                world.solver->setFrictionModel(model);
                setFriction(world, 0.5f);
                const float slope = radians(slopeDegrees);
                ground.add(world, slope);
                check(world, *addCrate(world, slope), slope);
            }
        }
    }
}

void expectStays(World& world, const RigidBody& crate) {
    const Point start = crate.getOrigin();
    world.step(600);
    EXPECT_LT((crate.getOrigin() - start).getLength(), 0.005f);
}

TEST(Friction, HoldsACrateOnASlopeBelowItsFrictionAngleUntilItSleeps) {
    const auto withDefaults = [](World& world) {
        world.setDamping(0.1f);
        world.allowSleep();
    };
    forEachSlope(models, {10, 20}, withDefaults, [](World& world, RigidBody& crate, float) {
        expectStays(world, crate);
        EXPECT_FALSE(crate.isActive());
    });
}

// Awake, fast friction holds the crate as still as the rows of the other models hold it asleep.
TEST(Friction, FastFrictionHoldsAnAwakeCrateOnASlope) {
    for (const float damping : {0.1f, 0.0f}) {
        SCOPED_TRACE(damping);
        forEachSlope(
            std::span(models).last(1), {10, 20}, [damping](World& world) { world.setDamping(damping); },
            [](World& world, RigidBody& crate, float) { expectStays(world, crate); });
    }
}

// Past its friction angle, a crate slides at g (sin a - µ cos a).
TEST(Friction, ACrateSlidesPastItsFrictionAngleAsTheClosedFormHasIt) {
    forEachSlope(
        models, {29, 35}, [](World&) {},
        [](World& world, RigidBody& crate, float slope) {
            const float speed = crate.getVelocity().getLength();
            world.step(120);
            const float acceleration = (crate.getVelocity().getLength() - speed) / (120 * dt);
            const float expected = World::gravity * (std::sin(slope) - 0.5f * std::cos(slope));
            EXPECT_NEAR(acceleration, expected, 0.01f * expected);
        });
}

// A cube 2.13 from the axis of a platform turned at 0.6 rad/s needs 0.77 m/s² of the 8 that friction
// gives: it goes round where it was put, after slipping for the 10 steps that friction takes to bring it up
// to speed.
TEST(Friction, ARiderOnATurningPlatformKeepsItsPlace) {
    for (const bool isMesh : {false, true}) {
        SCOPED_TRACE(isMesh ? "mesh" : "box");
        World world;
        setFriction(world, 0.8f);
        RigidBody* platform = isMesh ? addTerrain(world, ElementId::TriangleMesh, 4, 8)
                                     : world.addBox({0, -0.5f, 0}, {4, 0.5f, 4}, 0);
        const RigidBody* rider = world.addBox({2.13f, 0.51f, 0}, {0.5f, 0.5f, 0.5f});
        world.step(30);
        const auto radius = [rider] {
            return std::hypot(rider->getOrigin().getX(), rider->getOrigin().getZ());
        };
        const float start = radius();
        Frame pose = platform->getFrame();
        for (int step = 0; step < 360; ++step) {
            pose.rotate({0, 0.6f * dt, 0});
            platform->setFrameWithDynamics(pose, dt, true);
            world.step();
        }
        EXPECT_NEAR(radius(), start, 0.01f);
        EXPECT_NEAR(rider->getAngularVelocity().getY(), 0.6f, 0.01f);
    }
}

// Friction at the corners of a manifold also stops a crate from spinning, and shares its hold between the
// spin and the slide.
TEST(Friction, StopsASpinningAndSlidingCrate) {
    for (const FrictionModel model : models) {
        SCOPED_TRACE(static_cast<int>(model));
        World world;
        world.solver->setFrictionModel(model);
        world.addFloor();
        RigidBody* crate = world.addBox({0, 0.51f, 0}, {0.5f, 0.5f, 0.5f});
        world.step(30);
        crate->setAngularVelocity({0, 5, 0}, true);
        crate->setVelocity({2, 0, 0}, true);
        world.step(60);
        EXPECT_LT(crate->getAngularVelocity().getLength(), 0.05f);
        EXPECT_LT(crate->getVelocity().getLength(), 0.05f);
        // Sliding alone, it would stop 2² / (2 µ g) = 0.4 on.
        EXPECT_GT(crate->getOrigin().getX(), 0.45f);
        EXPECT_LT(crate->getOrigin().getX(), 0.65f);
    }
}

} // namespace
} // namespace vek::test
