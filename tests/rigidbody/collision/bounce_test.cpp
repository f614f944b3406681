#include "support/grounds.h"

#include <algorithm>

namespace vek::test {
namespace {

constexpr float dt = World::dt;

/// Without friction, and with restitutions that add up to `restitution` between two of the world's material.
void makeBouncy(World& world, float restitution) {
    world.material->setNominalRestitution(restitution / 2);
    world.material->setNominalStaticFriction(0);
    world.material->setNominalDynamicFriction(0);
}

struct Ground {
    const char* name;
    std::function<void(World&)> add; ///< Its surface is at y = 0.
};

const Ground grounds[] = {
    {"box floor", [](World& world) { world.addFloor(); }},
    {"height field", [](World& world) { addTerrain(world, ElementId::HeightField); }},
    {"mesh", [](World& world) { addTerrain(world, ElementId::TriangleMesh); }},
};

struct Shape {
    const char* name;
    std::function<RigidBody*(World&, float height)> add; ///< With its lowest point at `height`.
};

const Shape shapes[] = {
    {"sphere",
     [](World& world, float height) {
         return world.addSphere({0, height + 1, 0}, 1);
     }},
    {"box",
     [](World& world, float height) {
         return world.addBox({0, height + 1, 0}, {1, 1, 1});
     }},
    {"polyhedron",
     [](World& world, float height) {
         return addPolyhedron(world, {0, height + 1, 0}, {1, 1, 1});
     }},
    // Ends up and down: detectors may tell the ends of the axis apart.
    {"upright capsule",
     [](World& world, float height) {
         return world.addCapsule({0, height + 1.5f, 0}, {0, 0.5f, 0}, 1);
     }},
    {"upside-down capsule",
     [](World& world, float height) {
         return world.addCapsule({0, height + 1.5f, 0}, {0, -0.5f, 0}, 1);
     }},
};

struct Motion {
    float height, speed; ///< Of the origin, upwards.
};

/// Dropped from rest with its lowest point at `height`: the motion after each step.
std::vector<Motion> drop(const Ground& ground, const Shape& shape, float restitution, float height,
                         int steps) {
    World world;
    makeBouncy(world, restitution);
    ground.add(world);
    const RigidBody* body = shape.add(world, height);
    std::vector<Motion> motions{{body->getOrigin().getY(), 0}};
    for (int step = 0; step < steps; ++step) {
        world.step();
        motions.push_back({body->getOrigin().getY(), body->getVelocity().getY()});
    }
    return motions;
}

/// Drops from this many heights meet the ground at every point of a step.
constexpr int dropCount = 10;
float dropHeight(int drop) {
    return 4 + 0.016f * static_cast<float>(drop);
}

/// Whether the body is at rest from the first step after which free fall would have taken it below that.
testing::AssertionResult landsAtOnce(const std::vector<Motion>& motions) {
    const float rest = motions.back().height;
    bool hasMet = false;
    for (std::size_t step = 1; step < motions.size(); ++step) {
        const Motion& before = motions[step - 1];
        hasMet = hasMet || before.height + (before.speed - World::gravity * dt) * dt <= rest;
        if (hasMet && std::abs(motions[step].height - rest) > 0.01f)
            return testing::AssertionFailure()
                   << "at " << motions[step].height << " in step " << step << ", where it rests at " << rest;
    }
    return hasMet ? testing::AssertionSuccess() : testing::AssertionFailure() << "never landed";
}

TEST(Bounces, ABodyWithoutRestitutionLandsInTheStepInWhichItMeetsTheGround) {
    for (const Ground& ground : grounds) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(testing::Message() << shape.name << " on " << ground.name);
            for (int i = 0; i < dropCount; ++i)
                EXPECT_TRUE(landsAtOnce(drop(ground, shape, 0, dropHeight(i), 120))) << "drop " << i;
        }
    }
}

// Triangles report their contacts less evenly than a box floor, but a body set down on them, with the
// world's own friction, rests as still.
TEST(Bounces, ABodySetDownOnTrianglesRestsAsOnABoxFloor) {
    std::vector<Shape> bodies(std::begin(shapes), std::end(shapes));
    bodies.push_back({"plank", [](World& world, float height) {
                          return world.addBox({0, height + 0.25f, 0}, {2, 0.25f, 0.5f});
                      }});
    for (const Shape& shape : bodies) {
        for (const Ground& ground : grounds) {
            SCOPED_TRACE(testing::Message() << shape.name << " on " << ground.name);
            World world;
            ground.add(world);
            const RigidBody* body = shape.add(world, 0.001f);
            world.step(60);
            float highest = body->getOrigin().getY(), lowest = highest, fastestRise = 0;
            for (int step = 0; step < 600; ++step) {
                world.step();
                highest = std::max(highest, body->getOrigin().getY());
                lowest = std::min(lowest, body->getOrigin().getY());
                fastestRise = std::max(fastestRise, body->getVelocity().getY());
            }
            EXPECT_LT(fastestRise, 0.05f);
            EXPECT_LT(highest - lowest, 0.002f);
        }
    }
}

// An elastic body keeps its energy: it rises back to where it fell from.
TEST(Bounces, AnElasticBodyRisesBackToItsHeight) {
    for (const Ground& ground : grounds) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(testing::Message() << shape.name << " on " << ground.name);
            for (int i = 0; i < dropCount; ++i) {
                const float rest = drop(ground, shape, 0, 0, 60).back().height;
                const std::vector<Motion> motions = drop(ground, shape, 1, dropHeight(i), 120);
                const auto rising = std::find_if(motions.begin(), motions.end(),
                                                 [](const Motion& motion) { return motion.speed > 0; });
                const auto falling = std::find_if(rising, motions.end(),
                                                  [](const Motion& motion) { return motion.speed < 0; });
                ASSERT_NE(falling, motions.end());
                const float apex = std::max_element(rising, falling, [](const Motion& a, const Motion& b) {
                                       return a.height < b.height;
                                   })->height;
                EXPECT_NEAR(apex - rest, motions[0].height - rest, 0.01f * (motions[0].height - rest))
                    << "drop " << i;
            }
        }
    }
}

TEST(Bounces, ABallRisesToItsRestitutionSquaredOfTheHeightItFellFrom) {
    World world;
    makeBouncy(world, 0.9f);
    world.addFloor();
    RigidBody* ball = world.addSphere({0, 10, 0}, 2);
    const float rest = 2.01f; // Resting shapes stand half a collision epsilon apart.
    float apex = 0;
    bool hasBounced = false;
    for (int step = 0; step < 200 && !(hasBounced && ball->getVelocity().getY() < 0); ++step) {
        world.step();
        hasBounced = hasBounced || ball->getVelocity().getY() > 0;
        apex = std::max(apex, hasBounced ? ball->getOrigin().getY() : 0);
    }
    const float expected = rest + 0.81f * (10 - rest);
    EXPECT_NEAR(apex, expected, 0.01f * (expected - rest));
}

// Restitutions that add up past 1 bounce as elastic ones do, and never rise above where they fell from.
TEST(Bounces, MaterialsWhoseRestitutionsAddUpPastOneMakeNoEnergy) {
    for (const bool isDamped : {true, false}) {
        SCOPED_TRACE(isDamped ? "defaults" : "no damping, no sleep");
        World world;
        if (isDamped) {
            world.setDamping(0.1f);
            world.allowSleep();
        }
        makeBouncy(world, 1.2f);
        world.addFloor();
        RigidBody* ball = world.addSphere({0, 2.5f, 0}, 0.5f);
        float apex = 0;
        for (int step = 0; step < 600; ++step) {
            world.step();
            if (step > 60)
                apex = std::max(apex, ball->getOrigin().getY());
        }
        EXPECT_LT(apex, 2.5f);
        EXPECT_GT(apex, isDamped ? 1.5f : 2.45f) << "It bounces as an elastic ball.";
    }
}

TEST(Bounces, ABallThatDoesNotReachTheFloorInAStepBouncesInTheNext) {
    World world;
    world.engine.setGravity(0);
    makeBouncy(world, 1);
    world.addFloor();
    RigidBody* ball = world.addSphere({0, 1.01f + 0.018f, 0}, 1);
    ball->setVelocity({0, -0.97f, 0}, true);
    world.step();
    EXPECT_NEAR(ball->getVelocity().getY(), -0.97f, 1e-4f);
    world.step();
    EXPECT_NEAR(ball->getVelocity().getY(), 0.97f, 1e-4f);
}

// Elastic collisions of free spheres, which keep both momentum and energy, at any size and step. The speeds
// stay as they are, since the rest velocity does not scale.
TEST(Bounces, ElasticSpheresExchangeTheirSpeedsAsTheClosedFormHasIt) {
    struct Case {
        float mass1, speed1, mass2, speed2;
    };
    const Case cases[] = {{1, 5, 1, -10}, {1, 4, 3, 0}, {5, 0.5f, 1, -0.5f}};
    for (const float scale : {0.01f, 1.0f, 100.0f}) {
        for (const int stepsPerStep : {1, 2, 4}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << ", step " << stepsPerStep
                                                << "/60, masses " << c.mass1 << " and " << c.mass2);
                World world;
                world.engine.setGravity(0);
                makeBouncy(world, 1);
                // A metre apart, so that they meet within a second.
                RigidBody* first = world.addSphere({-scale - 0.5f, 0, 0}, scale, c.mass1);
                RigidBody* second = world.addSphere({scale + 0.5f, 0, 0}, scale, c.mass2);
                first->setVelocity({c.speed1, 0, 0}, true);
                second->setVelocity({c.speed2, 0, 0}, true);
                for (int step = 0; step < 120 / stepsPerStep; ++step)
                    world.engine.simulate(dt * static_cast<float>(stepsPerStep));

                const float total = c.mass1 + c.mass2;
                const float centre = (c.mass1 * c.speed1 + c.mass2 * c.speed2) / total;
                const float after1 = 2 * centre - c.speed1;
                const float after2 = 2 * centre - c.speed2;
                const float tolerance = 0.01f * std::abs(c.speed1 - c.speed2);
                EXPECT_NEAR(first->getVelocity().getX(), after1, tolerance);
                EXPECT_NEAR(second->getVelocity().getX(), after2, tolerance);
                EXPECT_NEAR(c.mass1 * first->getVelocity().getX() + c.mass2 * second->getVelocity().getX(),
                            total * centre, 1e-4f * total * std::abs(c.speed1 - c.speed2));
            }
        }
    }
}

TEST(Bounces, SpheresBounceFullyJustAboveTheRestVelocity) {
    World world;
    world.engine.setGravity(0);
    world.module->setRestVelocity(0.99f);
    makeBouncy(world, 1);
    RigidBody* first = world.addSphere({-3, 0, 0}, 1);
    RigidBody* second = world.addSphere({0, 0, 0}, 1);
    first->setVelocity({1, 0, 0}, true);
    world.step(120);
    EXPECT_NEAR(first->getVelocity().getX(), 0, 0.01f);
    EXPECT_NEAR(second->getVelocity().getX(), 1, 0.01f);
}

} // namespace
} // namespace vek::test
