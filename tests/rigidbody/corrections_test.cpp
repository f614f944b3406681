#include "rigidbody/vek_rbangularjointlimit.h"
#include "rigidbody/vek_rbballjoint.h"
#include "rigidbody/vek_rbhingejoint.h"
#include "rigidbody/vek_rbsolveconstraintsevent.h"
#include "support/grounds.h"

#include <algorithm>
#include <array>
#include <functional>
#include <numbers>
#include <vector>

namespace vek::test {
namespace {

float kineticEnergy(const std::vector<RigidBody*>& bodies) {
    float energy = 0;
    for (const RigidBody* body : bodies)
        energy += body->getKineticEnergy();
    return energy;
}

// Bodies set down exactly touching are within the resting gap of each other, and are pushed apart to it.
TEST(Corrections, BodiesSetDownTouchingAreMovedApartButNotSetMoving) {
    for (const bool boxes : {false, true}) {
        for (const float gap : {0.0f, 0.005f}) {
            SCOPED_TRACE(testing::Message() << (boxes ? "boxes" : "spheres") << ", gap " << gap);
            World world;
            world.engine.setGravity(0);
            const auto add = [&](float x) {
                return boxes ? world.addBox({x, 0, 0}, {0.5f, 0.5f, 0.5f}) : world.addSphere({x, 0, 0}, 0.5f);
            };
            RigidBody* left = add(0);
            RigidBody* right = add(1 + gap);
            world.step(60);

            EXPECT_LT(left->getVelocity().getLength(), 1e-3f);
            EXPECT_LT(right->getVelocity().getLength(), 1e-3f);
            EXPECT_NEAR(right->getOrigin().getX() - left->getOrigin().getX(), 1.01f, 0.005f);
        }
    }
}

// Elastic balls in a row, struck by one more: momentum is kept, and no energy is gained.
TEST(Corrections, ACradleNeverGainsEnergy) {
    struct Case {
        int balls;
        float spacing, speed;
    };
    for (const auto& [balls, spacing, speed] : {Case{5, 0, 1}, {5, 0.05f, 3}, {3, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << balls << " balls " << spacing << " apart, struck at " << speed);
        World world;
        world.engine.setGravity(0);
        world.material = world.add<RBMaterial>(0.0f, 0.0f, 0.5f); // Two of them bounce fully.
        std::vector<RigidBody*> row;
        for (int i = 0; i < balls; ++i)
            row.push_back(world.addSphere({static_cast<float>(i) * (1 + spacing), 0, 0}, 0.5f));
        row[0]->setOrigin(-1 - spacing, 0, 0);
        row[0]->setVelocity(speed, 0, 0, false);

        const float start = kineticEnergy(row);
        for (int step = 0; step < 300; ++step) {
            world.step();
            ASSERT_LE(kineticEnergy(row), 1.01f * start) << "step " << step;
        }
        float momentum = 0;
        for (const RigidBody* ball : row)
            momentum += ball->getVelocity().getX();
        EXPECT_NEAR(momentum, speed, 1e-4f * speed);
    }
}

// The impulse that stops a box at a wall must not throw it back in the next step.
TEST(Corrections, ABoxThatStrikesAWallStopsThere) {
    for (const float speed : {10.0f, 30.0f}) {
        SCOPED_TRACE(speed);
        World world;
        world.engine.setGravity(0);
        world.addBox({5, 0, 0}, {0.5f, 5, 5}, 0);
        RigidBody* box = world.addBox({0, 0, 0}, {0.5f, 0.5f, 0.5f});
        box->setVelocity(speed, 0, 0, false);
        world.step(60);
        EXPECT_LT(box->getVelocity().getLength(), 0.05f);
        EXPECT_LT(box->getAngularVelocity().getLength(), 0.1f);
        EXPECT_NEAR(box->getOrigin().getX(), 3.99f, 0.005f);
    }
}

// A correction of more than the error would throw a resting body up, or down through its floor.
TEST(Corrections, ABodyRestsInStepsOfAnyLength) {
    for (const float step : {0.2f, 0.5f, 1.0f}) {
        SCOPED_TRACE(step);
        World world;
        world.setDamping(0.1f);
        world.allowSleep();
        world.addFloor();
        RigidBody* ball = world.addSphere({0, 0.5f, 0}, 0.5f);
        for (int i = 0; i < 10; ++i) {
            world.engine.simulate(step);
            ASSERT_NEAR(ball->getOrigin().getY(), 0.505f, 0.006f) << "step " << i;
        }
    }
}

TEST(Corrections, ABodyDoesNotSleepBeforeItHasFeltGravity) {
    for (const float step : {0.5f, 1.0f}) {
        SCOPED_TRACE(step);
        World world;
        world.setDamping(0.1f);
        world.allowSleep();
        RigidBody* ball = world.addSphere({0, 50, 0}, 0.5f);
        world.engine.simulate(step);
        EXPECT_TRUE(ball->isActive());
        world.engine.simulate(step);
        EXPECT_LT(ball->getOrigin().getY(), 50 - 0.5f * World::gravity * square(step));
    }
}

// Two light links, each of 1 kg and 0.25 m, hold one of 100 kg, all released level. Falling freely from its
// joint to the world, the heavy one would reach 3.9 m/s at the bottom of its swing.
TEST(Corrections, LightLinksHoldAHeavyOne) {
    World world;
    world.setDamping(0.1f);
    world.allowSleep();
    RigidBody* previous = world.module->getWorldAnchor();
    std::vector<RBBallJoint*> joints;
    std::vector<RigidBody*> links;
    for (const float mass : {1.0f, 1.0f, 100.0f}) {
        const float start = 0.25f * static_cast<float>(links.size());
        links.push_back(world.addBox({start + 0.125f, 5, 0}, {0.125f, 0.025f, 0.025f}, mass));
        joints.push_back(world.add<RBBallJoint>(previous, links.back(), Point(start, 5, 0), true));
        previous = links.back();
    }
    for (int step = 0; step < 600; ++step) {
        world.step();
        for (const RigidBody* link : links)
            ASSERT_LT(link->getVelocity().getLength(), 7.5f) << "step " << step;
        for (const RBBallJoint* joint : joints) {
            const Point anchor1 =
                joint->getRigidBody1()->getFrame().transformToParent(joint->getLocalPoint1());
            const Point anchor2 =
                joint->getRigidBody2()->getFrame().transformToParent(joint->getLocalPoint2());
            ASSERT_LT((anchor2 - anchor1).getLength(), 0.2f) << "step " << step;
        }
    }
}

// A box of 100 kg set on one, two or three stacked boxes of 1 kg, with the default damping and sleep, under
// each friction model, made from the bottom up and from the top down, and solved with the rows in their order
// and turned round. The heavy box may sag a little into the light ones, but does not squeeze them out.
TEST(Corrections, AHeavyBoxStandsOnLightOnes) {
    const auto stand = [](int lights, bool downward, bool reversed, HarvaneSolver::FrictionModel model) {
        Listener<RBSolveConstraintsEvent> turnRound([](RBSolveConstraintsEvent& event) {
            Array<RBConstraint*>& rows = *event.getConstraints();
            std::reverse(rows.begin(), rows.end());
        });
        World world;
        world.setDamping(0.1f);
        world.allowSleep();
        world.solver->setFrictionModel(model);
        if (reversed)
            world.module->setConstraintEventHandler(&turnRound);
        world.addFloor();
        std::vector<RigidBody*> boxes(lights + 1);
        for (int made = 0; made <= lights; ++made) {
            const int level = downward ? lights - made : made;
            const float mass = level == lights ? 100.0f : 1.0f;
            boxes[level] =
                world.addBox({0.3f, 0.5f + static_cast<float>(level), 0.2f}, {0.5f, 0.5f, 0.5f}, mass);
        }
        const float top = boxes[lights]->getOrigin().getY();
        for (int step = 0; step < 1800; ++step) {
            world.step();
            ASSERT_GT(boxes[lights]->getOrigin().getY(), top - 0.1f) << "step " << step;
            for (const RigidBody* box : boxes) {
                const Point at = box->getOrigin();
                ASSERT_LT(std::hypot(at.getX() - 0.3f, at.getZ() - 0.2f), 0.05f) << "step " << step;
            }
        }
    };
    using enum HarvaneSolver::FrictionModel;
    for (const auto model : {Fast, OneDirection, TwoDirections}) {
        for (const int lights : {1, 2, 3}) {
            for (const bool downward : {false, true}) {
                for (const bool reversed : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "friction " << static_cast<unsigned>(model) << ", " << lights
                                 << " light, made " << (downward ? "downward" : "upward")
                                 << (reversed ? ", rows turned round" : ""));
                    stand(lights, downward, reversed, model);
                }
            }
        }
    }
}

// A small bob far from its joint is far easier to turn than to push, which binds the joint's rows together.
TEST(Corrections, APendulumOnABallJointKeepsItsSwingAndPeriod) {
    constexpr float start = 0.2f;
    constexpr float inertia = 0.01f;
    World world;
    RigidBody* bob = world.addBody({std::sin(start), -std::cos(start), 0}, 1, InertiaTensor(inertia));
    world.add<RBBallJoint>(world.module->getWorldAnchor(), bob, Point(), false);

    // Small swings of a body of unit mass, with its centre 1 from the pivot.
    const float period = 2 * std::numbers::pi_v<float> * std::sqrt((1 + inertia) / World::gravity);
    std::vector<float> crossings;
    float swing = 0;
    for (int step = 0; step * World::dt < 7 * period; ++step) {
        const float before = bob->getOrigin().getX();
        world.step();
        const float after = bob->getOrigin().getX();
        if (before > 0 && after <= 0)
            crossings.push_back((static_cast<float>(step) + before / (before - after)) * World::dt);
        if (step * World::dt > 6 * period)
            swing = std::max(swing, std::atan2(after, -bob->getOrigin().getY()));
    }
    ASSERT_GE(crossings.size(), 6u);
    EXPECT_NEAR((crossings.back() - crossings.front()) / static_cast<float>(crossings.size() - 1), period,
                0.005f * period);
    EXPECT_GT(swing, 0.19f);
}

// A bob on a hinge, released level, falls onto a limit 0.5 below level and rests there. The joints hand over
// their rows in the order of their addresses, which does not follow the order in which they were made; the
// second scene turns the rows round before each solve, so that the two try both orders.
TEST(Corrections, AHingeHeldAgainstItsLimitKeepsItsAnchor) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        Listener<RBSolveConstraintsEvent> turnRound([](RBSolveConstraintsEvent& event) {
            Array<RBConstraint*>& rows = *event.getConstraints();
            std::reverse(rows.begin(), rows.end());
        });
        World world;
        world.setDamping(0.1f);
        world.allowSleep();
        if (reversed)
            world.module->setConstraintEventHandler(&turnRound);
        RigidBody* anchor = world.module->getWorldAnchor();
        RigidBody* bob = world.addBox({1, 0, 0}, {0.1f, 0.1f, 0.1f});
        auto* hinge = world.add<RBHingeJoint>(anchor, bob, Point(), Direction(0, 0, 1), false);
        world.add<RBAngularJointLimit>(anchor, Direction(1, 0, 0), bob, Direction(1, 0, 0), 0.5f);
        for (int step = 0; step < 300; ++step) {
            world.step();
            // It strikes the limit at about 3 rad/s, and rests on it from the second second on.
            const Point onBob = bob->getFrame().transformToParent(hinge->getLocalPoint2());
            ASSERT_LT(Vector(onBob).getLength(), step < 60 ? 0.01f : 0.005f) << "step " << step;
        }
        EXPECT_NEAR(std::atan2(-bob->getOrigin().getY(), bob->getOrigin().getX()), 0.5f, 0.03f);
    }
}

// A contact that is still apart stops the bodies only where they would meet within the step. A sphere passes
// 0.1 clear of a resting body, and another strikes one alike head on.
TEST(Corrections, BodiesThatPassEachOtherAreNotTouched) {
    const std::function<RigidBody*(World&, float y)> targets[] = {
        [](World& world, float y) {
            return world.addSphere({0, y, 0}, 0.5f);
        },
        [](World& world, float y) {
            return world.addBox({0, y, 0}, {0.5f, 0.5f, 0.5f});
        },
        [](World& world, float y) {
            return world.addCapsule({0, y, 0}, {0, 0, 0.5f}, 0.5f);
        },
        [](World& world, float y) {
            return addPolyhedron(world, {0, y, 0}, {0.5f, 0.5f, 0.5f});
        },
        [](World& world, float y) {
            // Turned to meet the sphere with an edge.
            RigidBody* box = world.addBox({0, y, 0}, {0.5f, 0.5f, 0.5f});
            box->setBase(Matrix().rotate({0, 0, 0.25f * std::numbers::pi_v<float>}));
            return box;
        },
    };
    for (const float speed : {60.0f, 1000.0f}) {
        for (std::size_t kind = 0; kind < std::size(targets); ++kind) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << ", target " << kind);
            World world;
            world.engine.setGravity(0);
            const bool edgeOn = kind + 1 == std::size(targets);
            const float clearance = edgeOn ? std::sqrt(0.5f) + 0.6f : 1.1f;
            RigidBody* resting = targets[kind](world, 0);
            RigidBody* passing = world.addSphere({-3 - speed / 30, clearance, 0}, 0.5f);
            RigidBody* struck = targets[kind](world, -20);
            RigidBody* striking = world.addSphere({-3 - speed / 30, -20, 0}, 0.5f);
            passing->setVelocity(speed, 0, 0, false);
            striking->setVelocity(speed, 0, 0, false);
            world.step(20);

            EXPECT_EQ(resting->getVelocity(), Vector());
            EXPECT_EQ(passing->getVelocity(), Vector(speed, 0, 0));
            EXPECT_LT(striking->getOrigin().getX(), struck->getOrigin().getX()) << "It has passed through.";
            EXPECT_NEAR(struck->getVelocity().getX(), 0.5f * speed, 1e-3f * speed)
                << "They share the momentum.";
        }
    }
}

// Shapes other than spheres that pass 0.1 clear of a resting one leave it alone and keep their speed.
TEST(Corrections, ShapesThatPassEachOtherAreNotTouched) {
    using Make = std::function<RigidBody*(World&, const Point&)>;
    const Make box = [](World& world, const Point& at) { return world.addBox(at, {0.5f, 0.5f, 0.5f}); };
    const Make polyhedron = [](World& world, const Point& at) {
        return addPolyhedron(world, at, {0.5f, 0.5f, 0.5f});
    };
    const Make capsule = [](World& world, const Point& at) {
        return world.addCapsule(at, {0, 0, 0.5f}, 0.5f);
    };
    const struct {
        const char* pair;
        Make resting;
        Make passing;
        float clearance; ///< From the resting body's centre to the passer's path.
    } pairs[] = {
        {"polyhedron, polyhedron", polyhedron, polyhedron, 1.1f},
        {"capsule, capsule", capsule, capsule, 1.1f},
        {"box, capsule", box, capsule, 1.1f},
        {"polyhedron, capsule", polyhedron, capsule, 1.1f},
    };
    for (const float speed : {60.0f, 1000.0f}) {
        for (const auto& pair : pairs) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << ", " << pair.pair);
            World world;
            world.engine.setGravity(0);
            RigidBody* resting = pair.resting(world, {0, 0, 0});
            RigidBody* passing = pair.passing(world, {-3 - speed / 30, pair.clearance, 0});
            passing->setVelocity(speed, 0, 0, false);
            world.step(20);

            EXPECT_EQ(resting->getVelocity(), Vector());
            EXPECT_EQ(resting->getAngularVelocity(), Vector());
            EXPECT_EQ(passing->getVelocity(), Vector(speed, 0, 0));
        }
    }
}

// A mesh shaped as a cube of side 1 around its origin.
RigidBody* addMeshCube(World& world, float mass) {
    std::vector<Point> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
    std::vector<int> indices;
    for (const auto& [a, b, c, d] :
         {std::array{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}})
        indices.insert(indices.end(), {a, b, c, a, c, d});
    auto* mesh = world.add<RBTriangleMeshGeometry>();
    mesh->loadGeometry(corners.data(), 8, indices.data(), 12);
    return world.addShape<RBTriangleMeshElement>(Point(), mesh, mass,
                                                 World::boxInertia({0.5f, 0.5f, 0.5f}, 1));
}

// Shapes that pass 0.1 clear over a ridge of triangles, or of a free cube made of them, keep their speed.
TEST(Corrections, ShapesThatPassTrianglesAreNotTouched) {
    using Make = std::function<RigidBody*(World&, const Point&)>;
    const Make shapes[] = {
        [](World& world, const Point& at) { return world.addSphere(at, 0.5f); },
        [](World& world, const Point& at) {
            return world.addCapsule(at, {0, 0, 0.5f}, 0.5f);
        },
        [](World& world, const Point& at) {
            return world.addBox(at, {0.5f, 0.5f, 0.5f});
        },
        [](World& world, const Point& at) {
            return addPolyhedron(world, at, {0.5f, 0.5f, 0.5f});
        },
    };
    const auto ridge = [](float x, float) { return std::max(0.0f, 1 - std::abs(x)); };
    struct Ground {
        const char* name;
        std::function<RigidBody*(World&)> add;
        float top;
    };
    const Ground grounds[] = {
        {"ridge of a height field",
         [&](World& world) { return addTerrain(world, ElementId::HeightField, 80, 80, ridge); }, 1},
        {"ridge of a mesh",
         [&](World& world) { return addTerrain(world, ElementId::TriangleMesh, 80, 80, ridge); }, 1},
        {"ridge of a custom mesh",
         [&](World& world) { return addTerrain(world, ElementId::CustomTriangleMesh, 80, 80, ridge); }, 1},
        {"free cube", [](World& world) { return addMeshCube(world, 1); }, 0.5f},
    };
    for (const float speed : {60.0f, 1000.0f}) {
        for (const Ground& ground : grounds) {
            for (std::size_t shape = 0; shape < std::size(shapes); ++shape) {
                SCOPED_TRACE(testing::Message()
                             << "speed " << speed << ", " << ground.name << ", shape " << shape);
                World world;
                world.engine.setGravity(0);
                RigidBody* passed = ground.add(world);
                RigidBody* passing = shapes[shape](world, {-3 - speed / 30, ground.top + 0.6f, 0.3f});
                passing->setVelocity(speed, 0, 0, false);
                world.step(8);

                EXPECT_GT(passing->getOrigin().getX(), 1) << "It has gone by.";
                EXPECT_EQ(passing->getVelocity(), Vector(speed, 0, 0));
                EXPECT_EQ(passing->getAngularVelocity(), Vector());
                EXPECT_EQ(passed->getVelocity(), Vector());
            }
        }
    }
}

// A shape that comes down fast as it slides leaves the triangle under it before it lands, on the ones beside
// it in the same plane, which the first stands for. It lands on the surface as on a floor.
TEST(Corrections, ShapesThatSlideOffATriangleAsTheyLandAreHeldByItsPlane) {
    const struct {
        const char* name;
        std::function<RigidBody*(World&, const Point&)> add;
        float below;
    } shapes[] = {
        {"sphere", [](World& world, const Point& at) { return world.addSphere(at, 0.25f); }, 0.25f},
        {"box",
         [](World& world, const Point& at) {
             return world.addBox(at, {0.5f, 0.25f, 0.5f});
         },
         0.25f},
        {"plank",
         [](World& world, const Point& at) {
             return world.addBox(at, {2, 0.05f, 0.5f});
         },
         0.05f},
    };
    const Vector velocity(30, -100, 10);
    for (const ElementId kind : {ElementId::HeightField, ElementId::TriangleMesh}) {
        for (const auto& shape : shapes) {
            for (int place = 0; place < 10; ++place) {
                const float offset = 0.05f * static_cast<float>(place);
                SCOPED_TRACE(testing::Message()
                             << static_cast<int>(kind) << ", " << shape.name << ", " << offset);
                World world;
                addTerrain(world, kind, 80, 40);
                // From 3 to 4 steps above the ground, so that it lands at any time within a step.
                const Point landing(offset, shape.below + 0.01f, 0.7f * offset);
                const float steps = 3 + 0.1f * static_cast<float>(place);
                RigidBody* body = shape.add(world, landing - velocity * (steps * World::dt));
                body->setVelocity(velocity.getX(), velocity.getY(), velocity.getZ(), false);
                float lowest = maxFloat;
                for (int step = 0; step < 30; ++step) {
                    world.step();
                    lowest = std::min(lowest, body->getOrigin().getY());
                }
                EXPECT_GT(lowest, shape.below - 0.01f);
            }
        }
    }
}

// A plank spinning end over end just above gently rolling ground, with a low ridge, dips its ends into it
// within a step although its centre does not move toward it: the ground still holds it.
TEST(Corrections, ShapesThatTurnTowardTrianglesAreHeld) {
    const auto rolling = [](float x, float z) {
        return 0.06f * std::sin(1.3f * x) * std::cos(0.9f * z) +
               0.3f * std::max(0.0f, 0.2f - std::abs(x - 0.7f));
    };
    for (const ElementId kind : {ElementId::HeightField, ElementId::TriangleMesh}) {
        SCOPED_TRACE(static_cast<int>(kind));
        World world;
        addTerrain(world, kind, 20, 40, rolling);
        const Vector halfExtents(2, 0.05f, 0.5f);
        RigidBody* plank = world.addBox({0, 0.15f, 0}, halfExtents);
        plank->setVelocity(0, -2, 0, false);
        plank->setAngularVelocity(0, 0, 40, false);
        float lowest = maxFloat;
        for (int step = 0; step < 10; ++step) {
            world.step();
            const Vector up = plank->getFrame().transformToLocal(Vector(0, 1, 0)).abs();
            lowest = std::min(lowest, plank->getOrigin().getY() - up.dot(halfExtents));
        }
        EXPECT_GT(lowest, -0.3f) << "Its end went into the ground.";
    }
}

TEST(Corrections, FastBodiesDoNotPassThroughThinOrTriangleGround) {
    {
        World world;
        world.engine.setGravity(0);
        world.addBox({5, 0, 0}, {0.005f, 5, 5}, 0);
        RigidBody* ball = world.addSphere({0, 0, 0}, 0.1f);
        ball->setVelocity(200, 0, 0, false);
        world.step(30);
        EXPECT_LT(ball->getOrigin().getX(), 5);
    }
    for (const ElementId kind : triangleSources) {
        SCOPED_TRACE(static_cast<int>(kind));
        World world;
        addTerrain(world, kind);
        RigidBody* ball = world.addSphere({0, 5, 0}, 0.25f);
        ball->setVelocity(0, -100, 0, false);
        world.step(30);
        EXPECT_NEAR(ball->getOrigin().getY(), 0.26f, 0.015f);
    }
}

} // namespace
} // namespace vek::test
