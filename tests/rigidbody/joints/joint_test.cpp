/*
 * Checks joints, limits, motors and springs by their outcome: bodies go into a small world, the
 * world is stepped, and positions, speeds or counts of solver rows are compared with values worked
 * out by hand. The expected figures fit a gravity of 10 and 60 steps to the second, so that
 * `world.step(60)` is one second. Other tests take joints, bodies or the module out of the engine
 * in different orders and check what the rest still refer to. Listeners count breaks, and in two
 * tests they reach into the solver's rows in the middle of a step.
 */
#include "rigidbody/vek_rbangularjointlimit.h"
#include "rigidbody/vek_rbangularmotor.h"
#include "rigidbody/vek_rbangularspringdamper.h"
#include "rigidbody/vek_rbballjoint.h"
#include "rigidbody/vek_rbbrokenjointevent.h"
#include "rigidbody/vek_rbfixedjoint.h"
#include "rigidbody/vek_rbfixedorientationjoint.h"
#include "rigidbody/vek_rbhingejoint.h"
#include "rigidbody/vek_rblinearjointlimit.h"
#include "rigidbody/vek_rblinearmotor.h"
#include "rigidbody/vek_rbprismaticjoint.h"
#include "rigidbody/vek_rbslidingjoint.h"
#include "rigidbody/vek_rbsolveconstraintsevent.h"
#include "rigidbody/vek_rbspringdamper.h"
#include "support/snapshots.h"
#include "support/world.h"
#include "vek_interactionblock.h"

#include <algorithm>
#include <cmath>

namespace vek::test {
namespace {

using Mode = RBJoint::SimulationMode;

const Direction xAxis(1, 0, 0);
const Direction yAxis(0, 1, 0);
const Direction zAxis(0, 0, 1);

// `anchor` is read from `world`, so it must stay declared after it.
struct Joints : testing::Test {
    World world;
    RigidBody* anchor = world.module->getWorldAnchor();
};

// The bob starts 0.1 rad from the vertical at distance 1 from the pivot, a swing small enough for
// the simple period formula to hold.
TEST_F(Joints, APendulumSwingsWithItsPeriod) {
    const Point start(std::sin(0.1f), -std::cos(0.1f), 0);
    RigidBody* bob = world.addBody(start, 1, InertiaTensor(0.1f));
    auto* joint = world.add<RBBallJoint>(anchor, bob, Point(), false);

    std::vector<float> crossings;
    for (int step = 0; step < 600; ++step) {
        const float before = bob->getOrigin().getX();
        world.step();
        const float after = bob->getOrigin().getX();
        // Takes the pass from right to left, which comes once a period, and places it between two
        // steps: going from 0.03 to -0.01, the crossing lies 0.03 / 0.04 = 0.75 of the way through
        // the step.
        if (before > 0 && after <= 0)
            crossings.push_back((step + before / (before - after)) * World::dt);
        // The attachment point carried by the bob must stay on the pivot, so this bounds the
        // joint's drift in each step.
        ASSERT_TRUE(isNear(bob->getFrame().transformToParent(joint->getLocalPoint2()), Point(), 0.005f));
    }
    ASSERT_GE(crossings.size(), 4u);
    // Four crossings enclose three periods. For mass 1, inertia 0.1, length 1 and gravity 10 the
    // root is sqrt((0.1 + 1) / 10) = sqrt(0.11), which makes a period of about 2.08 s.
    EXPECT_NEAR((crossings[3] - crossings[0]) / 3, twoPi * std::sqrt(0.11f), 0.02f);
}

/// Kicks a body along and about every axis, and looks at what is left of the kick.
TEST(JointFreedoms, EachJointLeavesOnlyItsOwn) {
    struct Case {
        const char* name;
        RBJoint* (*make)(RigidBody*, RigidBody*, const Point&, const Direction&);
        // `slides` and `turns` are masks in the frame of the joint, whose x axis is the joint
        // axis: 1 where the motion is left free, 0 where the joint must stop it.
        Vector slides;
        Vector turns;
    };
    // The null pointer passed in serves just to name the joint type. The unary plus turns the
    // lambda, which captures nothing, into the plain function pointer that `Case::make` holds.
    constexpr auto axial = []<typename Joint>(Joint*) {
        return +[](RigidBody* a, RigidBody* b, const Point& point, const Direction& axis) -> RBJoint* {
            return VEK_NEW Joint(a, b, point, axis, false);
        };
    };
    const Case cases[] = {
        {"ball",
         [](auto* a, auto* b, auto& point, auto&) -> RBJoint* {
             return VEK_NEW RBBallJoint(a, b, point, false);
         },
         {},
         {1, 1, 1}},
        {"fixed",
         [](auto* a, auto* b, auto& point, auto&) -> RBJoint* {
             return VEK_NEW RBFixedJoint(a, b, point, false);
         },
         {},
         {}},
        {"orientation",
         [](auto* a, auto* b, auto&, auto&) -> RBJoint* {
             return VEK_NEW RBFixedOrientationJoint(a, b, false);
         },
         {1, 1, 1},
         {}},
        {"hinge", axial(static_cast<RBHingeJoint*>(nullptr)), {}, {1, 0, 0}},
        {"sliding", axial(static_cast<RBSlidingJoint*>(nullptr)), {1, 0, 0}, {1, 0, 0}},
        {"prismatic", axial(static_cast<RBPrismaticJoint*>(nullptr)), {1, 0, 0}, {}},
    };
    Random random;
    for (const Case& joint : cases) {
        SCOPED_TRACE(joint.name);
        World world;
        world.engine.setGravity(0);
        const Frame site = random.frame(3);
        // Mass 0 keeps the base in place. Base and body get rotations of their own, unrelated to
        // the site, so a joint that took its axis from a body's frame instead of the given
        // direction would fail.
        RigidBody* base = world.addBody(Frame(random.rotation(), site.getOrigin()), 0);
        const Frame start(random.rotation(), site.getOrigin());
        RigidBody* body = world.addBody(start);
        world.insert(joint.make(base, body, site.getOrigin(), site.getXAxis()));

        const Vector kick(0.5f, -0.6f, 0.7f);
        // The same kick serves as velocity and as angular velocity. Both are given in the site's
        // frame and turned into the world's, so that they can be compared with the masks later.
        body->setVelocity(site.transformToParent(kick), true);
        body->setAngularVelocity(site.transformToParent(kick), true);
        world.step(60);

        // After one second without gravity, a free component has moved by its kick and a held one
        // by nothing. The sliding joint, for one, should end 0.5 along the axis and 0.5 rad about
        // it, with zeros elsewhere.
        const Vector turned = start.getBase().getRotationVectorTo(body->getBase());
        EXPECT_TRUE(isNear(site.transformToLocal(body->getOrigin()), kick.multiplyComponentWise(joint.slides),
                           0.01f));
        EXPECT_TRUE(isNear(site.transformToLocal(turned), kick.multiplyComponentWise(joint.turns), 0.01f));
    }
}

TEST(JointFreedoms, APrismaticSlideHoldsHoweverItsBodyIsTurned) {
    const Direction slope(std::cos(pi / 6), -std::sin(pi / 6), 0);
    // The slope is fixed in the world, so turning the body about it beforehand must not change the
    // slide.
    for (const float turn : {0.f, halfPi, pi}) {
        World world;
        RigidBody* body = world.addBody(Frame(Matrix().rotate(slope * turn)));
        world.add<RBPrismaticJoint>(world.module->getWorldAnchor(), body, Point(), slope, false);
        world.step(60);
        // Gravity along a slope of 30 degrees is 10 * sin(30°) = 5. The position lags the velocity
        // by one step, so the 60 steps add up to 5 * (0 + 1 + ... + 59) / 3600 = 2.458 rather than
        // 2.5.
        EXPECT_TRUE(isNear(body->getOrigin(), slope * 2.458f, 0.005f)) << turn;
    }
}

TEST(BreakableJoints, BreakReportAndRejoin) {
    int events = 0;
    // Declared before the world, so that it outlives the joint that points to it.
    Listener<RBBrokenJointEvent> listener([&](auto&) { ++events; });
    World world;
    RigidBody* hook = world.addSphere({0, 0, 0}, 1, 0);
    RigidBody* load = world.addSphere({0, -1, 0}, 1, 2);
    auto* joint = world.add<RBBallJoint>(hook, load, load->getOrigin(), true);
    joint->setJointEventHandler(&listener);
    // While the joint holds, the two spheres must not collide; they overlap, and contact would
    // push them apart.
    const auto collide = [&] { return load->canInteractWith(hook); };

    // Holding mass 2 against gravity takes an impulse of 2 * 10 / 60 = 0.33 a step. That lies
    // below 0.5, so the joint holds here, and above 0.2, so it breaks further down.
    joint->setBreakThreshold(0.5f);
    world.step(60);
    EXPECT_NEAR(joint->getConstraintMagnitude(), 2 * World::gravity * World::dt, 0.007f);
    EXPECT_FALSE(joint->isBroken() || collide());

    joint->setBreakThreshold(0.2f);
    world.step(2);
    EXPECT_TRUE(joint->isBroken());
    EXPECT_EQ(joint->getConstraintMagnitude(), 0);
    // The break shows in the joint's state first; the event follows in a later step.
    EXPECT_EQ(events, 0);
    world.step(3);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(collide());

    // The threshold has to go up before the joint is mended, or the same load would break it
    // again. The load has fallen in the meantime, and the joint must draw it back to its place.
    joint->setBreakThreshold(maxFloat);
    joint->setBroken(false);
    world.step(60);
    EXPECT_FALSE(joint->isBroken() || collide());
    EXPECT_TRUE(isNear(load->getOrigin(), {0, -1, 0}, 0.01f));
    EXPECT_EQ(events, 1);
}

TEST_F(Joints, OneDeletedInTheStepOfItsBreakTakesItsRowsAlong) {
    auto* joint = world.add<RBFixedJoint>(anchor, world.addBody({0, 0, 0}), Point(), true);
    // With a threshold of 0 the weight of the body is enough to break the joint.
    joint->setLinearBreakThreshold(0);
    Listener<RBSolveConstraintsEvent> listener([&](RBSolveConstraintsEvent& event) {
        // The event comes in every step, so this lets the steps before the break pass, as well as
        // those after the deletion.
        if (!joint || !joint->isBroken())
            return;
        EXPECT_EQ(event.getConstraints()->getCount(), 6u);
        // `joint` is cleared before the deletion, so that later events find null and not a
        // dangling pointer. The six rows of the fixed joint must leave the array at once, since
        // the solver is about to work through it.
        world.engine.destroy(std::exchange(joint, nullptr));
        EXPECT_EQ(event.getConstraints()->getCount(), 0u);
    });
    world.module->setConstraintEventHandler(&listener);
    world.step(3);
    EXPECT_EQ(joint, nullptr);
}

TEST_F(Joints, OutliveTheirBodiesAndTheirModuleInTheEngine) {
    RigidBody* a = world.addBody({0, 0, 0});
    RigidBody* b = world.addBody({1, 0, 0});
    auto* joint = world.add<RBBallJoint>(a, b, Point(), true);

    // Bodies and joint stay in the engine without a module. The new module must pick them up by
    // itself, which the three rows of the ball joint show.
    world.engine.destroy(world.module);
    world.step();
    auto* module = world.add<RigidBodyModule>(VEK_NEW HarvaneSolver);
    world.step();
    EXPECT_EQ(module->getSolvedConstraints().getCount(), 3u);

    // `remove` takes an item out without deleting it, so these pointers take over the bodies. They
    // free them at the end of the test, by which time both have left the engine and the joint is
    // gone.
    const std::unique_ptr<RigidBody> ownedA(a);
    const std::unique_ptr<RigidBody> ownedB(b);
    world.engine.remove(a);
    world.step();
    EXPECT_EQ(module->getSolvedConstraints().getCount(), 0u);
    world.engine.remove(b);
    // The joint has lost both bodies by now, yet it is still an item of the engine that can be
    // destroyed.
    EXPECT_TRUE(world.engine.destroy(joint));
}

TEST(JointsToTheWorld, LoseTheAnchorWhenTheModuleLeaves) {
    struct Case {
        const char* name;
        // Tells which end of the joint is tied to the anchor. The cases alternate, so that
        // clearing the pointer is tested on both sides.
        bool anchorIsBody1;
        RBJoint* (*make)(RigidBody* anchor, RigidBody* body);
    };
    const Case cases[] = {
        {"ball", true,
         [](auto* anchor, auto* body) -> RBJoint* {
             return VEK_NEW RBBallJoint(anchor, body, Point(), true);
         }},
        {"fixed", false,
         [](auto* anchor, auto* body) -> RBJoint* {
             return VEK_NEW RBFixedJoint(body, anchor, Point(), false);
         }},
        {"orientation", true,
         [](auto* anchor, auto* body) -> RBJoint* {
             return VEK_NEW RBFixedOrientationJoint(anchor, body, true);
         }},
        {"hinge", false,
         [](auto* anchor, auto* body) -> RBJoint* {
             return VEK_NEW RBHingeJoint(body, anchor, Point(), xAxis, true);
         }},
        {"sliding", true,
         [](auto* anchor, auto* body) -> RBJoint* {
             return VEK_NEW RBSlidingJoint(anchor, body, Point(), xAxis, true);
         }},
        {"prismatic", false,
         [](auto* anchor, auto* body) -> RBJoint* {
             return VEK_NEW RBPrismaticJoint(body, anchor, Point(), xAxis, false);
         }},
        {"angular limit", true,
         [](auto* anchor, auto* body) -> RBJoint* {
             return VEK_NEW RBAngularJointLimit(anchor, yAxis, body, yAxis, 0.f);
         }},
        {"linear limit", false,
         [](auto* anchor, auto* body) -> RBJoint* {
             return VEK_NEW RBLinearJointLimit(body, Point(), anchor, Point(), 0.f);
         }},
        {"motor", true,
         [](auto* anchor, auto* body) -> RBJoint* {
             auto* motor = VEK_NEW RBLinearMotor(anchor, body, yAxis, 0.f);
             // More than the weight of the body, so that while it works the motor at speed 0 can
             // hold it against gravity.
             motor->setMaximumForce(100);
             return motor;
         }},
        {"spring", true,
         [](auto* anchor, auto* body) -> RBJoint* {
             auto* spring = VEK_NEW RBSpringDamper(anchor, Point(), body, Point(), 100.f, 5.f, 0.f);
             spring->setSimulationMode(Mode::Fast);
             return spring;
         }},
    };
    for (const Case& joint : cases)
        for (const bool deleteModule : {false, true}) {
            SCOPED_TRACE(testing::Message() << joint.name << (deleteModule ? ", deleted" : ", removed"));
            World world;
            RigidBody* held = world.addBody({0, 0, 0});
            RigidBody* free = world.addBody({5, 0, 0});
            auto* inserted = world.insert(joint.make(world.module->getWorldAnchor(), held));
            world.step();

            if (deleteModule)
                world.engine.destroy(world.module);
            else
                world.engine.remove(world.module);
            // The anchor goes with its module, whether that is removed or deleted, so the joint
            // must not keep pointing to it.
            EXPECT_EQ(joint.anchorIsBody1 ? inserted->getRigidBody1() : inserted->getRigidBody2(), nullptr);
            // The block on collisions between anchor and body must go too, for the joints that had
            // asked for one.
            for (const Item* item : world.engine.getItems())
                EXPECT_FALSE(itemCast<InteractionBlock>(item));
            world.step();

            // A removed module can go back in as it is; after a deletion a new one has to take its
            // place.
            world.engine.insert(deleteModule ? VEK_NEW RigidBodyModule(VEK_NEW HarvaneSolver) : world.module);
            // Both bodies fall alike from here on, so their difference in velocity must stay as it
            // is. A joint still bearing the weight of `held` would widen it by 10 / 60 in each
            // step.
            const Vector lag = free->getVelocity() - held->getVelocity();
            world.step(3);
            EXPECT_TRUE(isNear(free->getVelocity() - held->getVelocity(), lag)) << "The joint holds nothing.";
            EXPECT_EQ(inserted->getConstraintMagnitude(), 0.0f);
        }
}

TEST_F(Joints, ACopyHasNoShareInTheBlockOfItsOriginal) {
    RigidBody* body = world.addBody({0, 0, 0});
    RBBallJoint copy(*world.add<RBBallJoint>(anchor, body, Point(), true));
    // The copy lives on the stack and is not in the engine. Breaking it must not lift the block
    // that the original set up, so body and anchor still may not collide.
    copy.setBroken(true);
    world.step();
    EXPECT_FALSE(body->canInteractWith(anchor));
}

TEST_F(Joints, LimitsActOnlyAtTheirBounds) {
    RigidBody* body = world.addBody({0, 0, 0});
    auto* rope = world.add<RBLinearJointLimit>(anchor, Point(), body, Point(), 2.f);
    auto* cone = world.add<RBAngularJointLimit>(anchor, yAxis, body, yAxis, 0.5f);
    const auto run = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            // The torque about z tilts the body's y axis away from the world's, towards the cone's
            // bound, while gravity draws it to the rope's end.
            body->applyTorque({0, 0, 2}, true);
            world.step();
        }
    };

    // In 20 steps the body falls about 0.53, well short of the rope's length of 2.
    run(20);
    EXPECT_FALSE(rope->hasContact() || cone->hasContact());
    run(200);
    EXPECT_TRUE(rope->isEmployed() && cone->isEmployed());
    EXPECT_NEAR(body->getOrigin().getY(), -2, 0.025f);
    EXPECT_NEAR(body->getFrame().getYAxis().getAngleTo(yAxis), 0.5f, 0.01f);

    // At rest the rope carries the weight of mass 1, an impulse of 10 / 60 = 0.17 a step, and the
    // cone the torque of 2 / 60 = 0.03. Both lie above the new thresholds.
    rope->setBreakThreshold(0.05f);
    cone->setBreakThreshold(0.01f);
    run(20);
    EXPECT_TRUE(rope->isBroken() && cone->isBroken());
}

TEST_F(Joints, MotorsPushWithTheirStrengthUntilTheyReachTheirSpeed) {
    world.engine.setGravity(0);
    RigidBody* light = world.addBody({0, 0, 0}, 2, InertiaTensor(2.f));
    RigidBody* heavy = world.addBody({0, 0, 0}, 6, InertiaTensor(6.f));
    // The motors count their speed in opposite senses: the angular one turns the first body
    // forward against the second, the linear one pushes the second body ahead of the first. Hence
    // the signs below.
    world.add<RBAngularMotor>(light, heavy, zAxis, 4.f)->setMaximumTorque(3);
    world.add<RBLinearMotor>(light, heavy, zAxis, 4.f)->setMaximumForce(3);

    // With strength 3, the light body gains 3 / 2 = 1.5 a second and the heavy one 3 / 6 = 0.5.
    // After one second they differ by 2; after two they reach the set 4, as 3 and -1, and must
    // still have it after four.
    for (const auto& [steps, speed] : {std::pair(60, 1.5f), std::pair(180, 3.f)}) {
        world.step(steps);
        EXPECT_NEAR(light->getAngularVelocity().getZ(), speed, 0.02f);
        EXPECT_NEAR(heavy->getAngularVelocity().getZ(), -speed / 3, 0.02f);
        EXPECT_NEAR(light->getVelocity().getZ(), -speed, 0.02f);
        EXPECT_NEAR(heavy->getVelocity().getZ(), speed / 3, 0.02f);
    }
}

// A motor sums its lag from the bodies' velocities, so the speed that makes up the lag must stay in them:
// were it taken back after the move, the lag would never count as made up, and the arm would run ahead. The
// motor's row and the hinge's may meet in either order, with or without damping; in none may they swing far
// about the motor's speed. Which rows meet first also follows the heap, so the slip seen varies from run to
// run, up to about 2%; where the joints' rows kept four fifths of their last impulse, it reached a quarter.
TEST(Motors, AMotorTurnsByItsSpeedTimesTheTime) {
    for (const bool reversed : {false, true}) {
        for (const float damping : {0.0f, 0.1f}) {
            SCOPED_TRACE(testing::Message() << "reversed " << reversed << ", damping " << damping);
            // Turns the rows round in place before they are solved, so that both orders of motor
            // and hinge are covered.
            Listener<RBSolveConstraintsEvent> turnRound([](RBSolveConstraintsEvent& event) {
                Array<RBConstraint*>& rows = *event.getConstraints();
                std::reverse(rows.begin(), rows.end());
            });
            World world;
            world.setDamping(damping);
            world.engine.setGravity(0);
            if (reversed)
                world.module->setConstraintEventHandler(&turnRound);
            RigidBody* anchor = world.module->getWorldAnchor();
            RigidBody* arm = world.addBox({1, 0, 0}, {0.1f, 0.1f, 0.1f});
            world.add<RBHingeJoint>(anchor, arm, Point(), zAxis, false);
            world.add<RBAngularMotor>(anchor, arm, zAxis, 1.f)->setMaximumTorque(1000);
            // Lets the start pass, so that the slip is measured at steady speed. The start still
            // counts towards the angle.
            world.step(60);
            float largestSlip = 0;
            for (int step = 0; step < 60; ++step) {
                world.step();
                largestSlip = std::max(largestSlip, std::fabs(arm->getAngularVelocity().getZ() + 1));
            }
            const Point end = arm->getOrigin();
            // The arm is the motor's second body and so turns at -1 rad/s: 120 steps take it to -2
            // rad, which `atan2` can return without wrapping round.
            EXPECT_NEAR(std::atan2(end.getY(), end.getX()), -2, 0.025f);
            EXPECT_LT(largestSlip, 0.025f);
        }
    }
}

TEST(Springs, SettleAtTheirLoadInBothModesAndBreakBeyondTheirReach) {
    for (const Mode mode : {Mode::Stable, Mode::Fast}) {
        World world;
        RigidBody* anchor = world.module->getWorldAnchor();
        RigidBody* body = world.addBody({0, -1, 0});
        auto* spring = world.add<RBSpringDamper>(anchor, Point(), body, body->getOrigin(), 100.f, 5.f, 1.f);
        auto* torsion = world.add<RBAngularSpringDamper>(anchor, xAxis, body, xAxis, 20.f, 4.f);
        spring->setSimulationMode(mode);
        torsion->setSimulationMode(mode);
        for (int step = 0; step < 400; ++step) {
            body->applyTorque({0, 0, 4}, true);
            world.step();
        }
        // The spring stretches until it bears the weight: 10 / 100 = 0.1 beyond its resting length
        // of 1. The torsion spring settles at 4 / 20 = 0.2 rad. The spring is fixed at the body's
        // centre, so the two loads don't mix.
        EXPECT_NEAR(body->getOrigin().getY(), -1.1f, 0.003f);
        EXPECT_NEAR(body->getFrame().getXAxis().getAngleTo(xAxis), 0.2f, 0.006f);

        // Both limits lie below what the springs have already reached, 1.1 and 0.2 rad, so a
        // single step must break them.
        spring->setBreakLength(1.05f);
        torsion->setBreakAngle(0.1f);
        world.step();
        EXPECT_TRUE(spring->isBroken() && torsion->isBroken());
    }
}

TEST_F(Joints, KeepTheirHandlersInClonesButNotInFiles) {
    int events = 0;
    Listener<RBBrokenJointEvent> listener([&](auto&) { ++events; });
    auto* joint = world.add<RBBallJoint>(anchor, world.addBody({0, 0, 0}), Point(), false);
    joint->setJointEventHandler(&listener);

    // The original stays whole throughout, so a count could come just from the broken copy. The
    // one read back has no handler, while the clone below still reports to the listener.
    roundTrip(joint, world.engine)->setBroken(true);
    world.step();
    EXPECT_EQ(events, 0);
    itemCast<RBBallJoint>(world.insert(joint->clone()))->setBroken(true);
    world.step();
    EXPECT_EQ(events, 1);
}

} // namespace
} // namespace vek::test
