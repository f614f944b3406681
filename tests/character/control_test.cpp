/*
 * Runs small characters through the physics world and checks what their joints and the actions on
 * their bones do to them. The fixture builds a limb on a static root or a lone bone, and a test
 * then adds an action, steps the world and compares bends, distances or constraint rows with
 * values worked out by hand. Gravity acts unless a test turns it off, and several tests rely on it
 * as the load. Changes to a joint or an action show in the rows after the next step, so most
 * checks follow a step.
 */
#include "character/vek_character.h"
#include "character/vek_characteranimator.h"
#include "character/vek_characterheightlock.h"
#include "character/vek_characterjointball.h"
#include "character/vek_characterjointhinge.h"
#include "character/vek_characterlimbcontroller.h"
#include "character/vek_charactermodule.h"
#include "character/vek_characterrigidbody.h"
#include "character/vek_characteruprightlock.h"
#include "support/debug_recorder.h"
#include "support/world.h"

#include <algorithm>

namespace vek::test {
namespace {

const Direction xAxis(1, 0, 0);
const Direction yAxis(0, 1, 0);
const Direction zAxis(0, 0, 1);

/// The rotation of a bone against its parent.
Vector bendOf(const Bone* bone) {
    // A rotation vector is the axis times the angle in radians, so a limb that hangs one radian
    // down from the x axis reads {0, 0, -1}.
    return bone->getFrame().getBase().getRotationVector();
}

class CharacterControl : public testing::Test, public World {
protected:
    CharacterControl() { add<CharacterModule>(); }

    // The synchronization over a time of 0 follows the insertion, so that a test can read and push
    // the bodies before the first step.
    Character* enter(Character* character) {
        insert(character)->synchronize(0);
        return character;
    }

    /// A limb of length 0.5 along x, jointed to a static root.
    void addLimb(CharacterJoint* joint, const Frame& rootFrame = {}) {
        root = VEK_NEW Bone("root", rootFrame, 1, nullptr);
        limb = VEK_NEW Bone("limb", Frame(Point(0.2f, 0, 0)), 1, root);
        // The tip has no mass of its own and so rides on the limb's body. It marks the end of the
        // limb, at x = 0.7 while nothing is bent.
        VEK_NEW Bone("tip", Frame(Point(0.5f, 0, 0)), limb);
        limb->setJoint(joint);
        root->getRigidBody()->setDynamic(false);
        character = enter(VEK_NEW Character(root));
    }

    /// A character of one bone, with a mass and an inertia of 1.
    RigidBody* addLoneBone(const Point& place = {}) {
        root = VEK_NEW Bone("root", Frame(place), 1, nullptr);
        character = enter(VEK_NEW Character(root));
        return root->getRigidBody();
    }

    // Bends the limb under a steady load: the torque, given in world coordinates, is applied anew
    // before each step.
    void stepUnderTorque(const Vector& torque, int count) {
        for (int i = 0; i < count; ++i) {
            limb->getRigidBody()->applyTorque(torque, true);
            step();
        }
    }

    // Looks through the whole engine, so joints that an action inserts for itself count as well as
    // those between bones.
    unsigned countJoints() const {
        const Array<Item*>& items = engine.getItems();
        return static_cast<unsigned>(
            std::count_if(items.begin(), items.end(), [](Item* item) { return itemCast<RBJoint>(item); }));
    }

    // Null until a helper or the test itself sets them. They own nothing: an inserted character
    // belongs to the engine, and a test that removes one has to delete it.
    Character* character = nullptr;
    Bone* root = nullptr;
    Bone* limb = nullptr;
};

// Joints

TEST_F(CharacterControl, HingeRestsAtItsLimitAndSoDoesACloneTakenMidSwing) {
    addLimb(VEK_NEW CharacterJointHinge(zAxis, -1, 0.2f, 0.05f));
    step(12);
    // The two bounds make sure that the clone is taken on the way, past -0.2 but well short of the
    // limit at -1.
    ASSERT_LT(bendOf(limb)[2], -0.2f);
    ASSERT_GT(bendOf(limb)[2], -0.8f);
    Character* copy = enter(character->clone(&engine));
    step(180);

    for (const Character* figure : {character, copy}) {
        const Bone* bone = figure->getBone("limb");
        EXPECT_TRUE(isNear(bendOf(bone), {0, 0, -1}, 0.02f));
        EXPECT_TRUE(isNear(bone->getFrame().getOrigin(), {0.2f, 0, 0}, 0.005f));
    }
}

TEST_F(CharacterControl, CloneOfAJointThatWasNeverAttachedStillGetsItsLimits) {
    root = VEK_NEW Bone("root", Frame(), 1, nullptr);
    limb = VEK_NEW Bone("limb", Frame(Point(0.2f, 0, 0)), 1, root);
    limb->setJoint(VEK_NEW CharacterJointHinge(zAxis, -1, 0.2f, 0));
    const std::unique_ptr<Character> original(VEK_NEW Character(root));
    const Character* copy = enter(original->clone(&engine));
    // The hinge keeps its range as a cone around the middle: from -1 to 0.2 the half width is (0.2
    // + 1) / 2 = 0.6. The joint was cloned before it ever saw an engine, so the limit must not
    // depend on an insertion.
    EXPECT_FLOAT_EQ(copy->getBone("limb")->getJoint()->getConeLimitAngle(), 0.6f);
}

TEST_F(CharacterControl, HingeTurnsOnlyAboutItsParentsAxis) {
    engine.setGravity({});
    // A root that is both turned and moved tells the parent's axis from the world's, which would
    // agree for a plain frame.
    const Frame tilted(Matrix().rotate({0.7f, -0.4f, 1.1f}), {1, 2, 3});
    addLimb(VEK_NEW CharacterJointHinge(zAxis, -1, 0.4f, 0.05f), tilted);
    // The torque pulls equally about all three axes of the root, yet just the z part may bend the
    // limb, up to the limit of 0.4.
    stepUnderTorque(tilted.transformToParent(Vector(0.3f, 0.3f, 0.3f)), 180);
    EXPECT_TRUE(isNear(bendOf(limb), {0, 0, 0.4f}, 0.02f));
}

TEST_F(CharacterControl, BallKeepsItsConeAndBothEndsOfItsTwistRange) {
    engine.setGravity({});
    const Frame tilted(Matrix().rotate({0.7f, -0.4f, 1.1f}));
    addLimb(VEK_NEW CharacterJointBall(xAxis, xAxis, 0.5f, -0.2f, 0.6f, 0.05f), tilted);

    // The range from -0.2 to 0.6 is lopsided on purpose of the check: swapped or mirrored ends
    // would give other bends. The second torque starts from where the first one left the limb, at
    // 0.6.
    const std::pair<Vector, Vector> torquesAndBends[] = {{{0.2f, 0, 0}, {0.6f, 0, 0}},
                                                         {{-0.2f, 0, 0}, {-0.2f, 0, 0}}};
    for (const auto& [torque, bend] : torquesAndBends) {
        stepUnderTorque(tilted.transformToParent(torque), 120);
        EXPECT_TRUE(isNear(bendOf(limb), bend, 0.02f));
    }

    // Hanging at the rim of the cone is no twist.
    engine.setGravity(tilted.transformToParent(Vector(0, -gravity, 0)));
    step(240);
    // At the cone's rim the limb's x axis has sunk by 0.5 radians within the root's xy plane.
    EXPECT_TRUE(isNear(limb->getFrame().getXAxis(), Vector(std::cos(0.5f), -std::sin(0.5f), 0), 0.02f));
}

TEST_F(CharacterControl, JointReportsTheRowsOfTheStep) {
    engine.setGravity({});
    addLimb(VEK_NEW CharacterJointBall(xAxis, xAxis, pi, pi, 0));
    // Sets the limb turning before each step and compares the joint's own list with all solved
    // rows, so a row of any other source would fail the check too.
    const auto countRows = [&] {
        limb->getRigidBody()->setAngularVelocity({0, 0, 1}, true);
        step();
        Array<RBConstraint*> rows;
        static_cast<RBJoint*>(limb->getJoint())->collectConstraints(&rows);
        EXPECT_EQ(rows.getCount(), module->getSolvedConstraints().getCount());
        return rows.getCount();
    };
    // The settings add up from one call to the next: 3 rows for the bare ball, 1 more for damping,
    // 3 more for animation and 1 more for the narrow cone make 8.
    EXPECT_EQ(countRows(), 3u);
    limb->getJoint()->setDamping(0.01f);
    EXPECT_EQ(countRows(), 4u);
    limb->setAnimationStrength(0.01f);
    EXPECT_EQ(countRows(), 7u);
    limb->getJoint()->setConeLimitAngle(0.001f);
    EXPECT_EQ(countRows(), 8u);
}

TEST_F(CharacterControl, JointDeletedBeforeTheSolveTakesItsRowsAlong) {
    addLimb(VEK_NEW CharacterJointHinge(zAxis, 0.1f));
    // The handler runs in the middle of a step, while the joint's rows are waiting for the solver.
    // setJoint hands the old joint back to the caller, who deletes it.
    Listener<Event> deleter([&](Event&) { delete limb->setJoint(nullptr); });
    module->setConstraintEventHandler(&deleter);
    step();
    EXPECT_TRUE(module->getSolvedConstraints().isEmpty());
    // The handler is a local object and dies before the fixture's module, so the module must let
    // go of it first.
    module->setConstraintEventHandler(nullptr);
}

// Here the joint ties two plain bodies together, so it finds no bones from which to take its axes
// and limits.
TEST_F(CharacterControl, JointWithoutBonesAddsNoRows) {
    auto* joint = VEK_NEW CharacterJointHinge(zAxis, 1);
    joint->setEntity1(addBody({0, 0, 0}));
    joint->setEntity2(addBody({1, 0, 0}));
    insert(joint);
    step();
    EXPECT_TRUE(module->getSolvedConstraints().isEmpty());
}

TEST_F(CharacterControl, DebuggerLearnsEveryLabelOfAJoint) {
    const DebugRecorder debugger;
    const CharacterJointBall ball(yAxis, xAxis, 0.5f, -0.2f, 0.6f, 2);
    EXPECT_EQ(debugger.getName(&ball), "CharacterJointBall");
    EXPECT_EQ(debugger.getValue<float>(&ball, "Cone angle"), 0.5f);
    const std::vector<std::string> labels = debugger.getLabels(&ball);
    // A count of exactly 1 catches a label that is left out as well as one that is reported twice.
    for (const char* label :
         {"Damping", "Cone angle", "Cone axis", "Twist angle", "Twist min", "Twist max", "Bone vector"})
        EXPECT_EQ(std::count(labels.begin(), labels.end(), label), 1) << label;
}

// The animator

TEST_F(CharacterControl, AnimatorTurnsALimbToItsTargetNoFasterThanAllowed) {
    engine.setGravity({});
    addLimb(VEK_NEW CharacterJointBall(0.0f));
    auto* animator = add<CharacterAnimator>(character);
    const int index = character->getBoneIndex("limb");
    animator->setStrength(index, 100);
    animator->setMaximumAngularVelocity(1);
    animator->setTarget(index, Matrix().rotate({0, 0, 0.5f}));
    // Setting a target by a matrix alone leaves its origin at the bone's present place.
    EXPECT_EQ(animator->getTarget(index).getOrigin(), limb->getFrame().getOrigin());

    // A master strength of 0 switches the animator off whatever the bone's own strength is, so the
    // whole deviation of 0.5 remains.
    animator->setMasterStrength(0);
    step(10);
    EXPECT_NEAR(animator->getDeviation(index), 0.5f, 1e-3f);

    animator->setMasterStrength(1);
    step(16); // The first only hands the values to the bones.
    // At 1 radian per second, 15 effective steps turn the limb by 15 * dt.
    EXPECT_NEAR(bendOf(limb)[2], 15 * dt, 0.02f);
    step(44);
    EXPECT_TRUE(isNear(bendOf(limb), {0, 0, 0.5f}, 0.005f));
}

// The height lock

TEST_F(CharacterControl, HeightLockSettlesWhereItsSpringBearsTheWeight) {
    RigidBody* floor = addFloor();
    // The body starts above the lock's reach of 1, so it falls freely at first and the lock adds
    // no rows during the first 3 steps.
    RigidBody* body = addLoneBone({0, 1.5f, 0});
    // The character's own shapes are no ground.
    root->insertRBElement(VEK_NEW RBSphereElement(add<RBSphereGeometry>(0.1f), material), true);
    auto* lock = add<CharacterHeightLock>(root, -yAxis, 1.0f, 200.0f, 20.0f);
    step(3);
    EXPECT_TRUE(module->getConstraints()->isEmpty());
    step(180);

    RigidBody* ground = nullptr;
    // With a mass of 1 the spring of 200 carries the weight once it is pressed in by gravity /
    // 200, so the body rests that much below the height of 1.
    EXPECT_NEAR(lock->getDistanceToGround(&ground), 1 - gravity / 200, 0.01f);
    EXPECT_EQ(ground, floor);
    lock->setDownVector(yAxis);
    // There is nothing above the body, and a distance of -1 reports that no ground was found.
    EXPECT_EQ(lock->getDistanceToGround(&ground), -1);

    // No step has run since the vector was turned round, so the rows of the last step are still
    // there until the lock goes.
    EXPECT_EQ(module->getConstraints()->getCount(), 2u);
    engine.destroy(lock);
    EXPECT_TRUE(module->getConstraints()->isEmpty());
    step(20);
    EXPECT_LT(body->getOrigin()[1], 0.6f);
}

// The upright lock

TEST_F(CharacterControl, SoftUprightLockRightsTheBodyAndFollowsTheUpVector) {
    engine.setGravity({});
    RigidBody* body = addLoneBone();
    auto* lock = add<CharacterUprightLock>(root, yAxis, 100.0f, 15.0f, 1.0f);
    body->rotate({0.4f, 0, 0});
    EXPECT_NEAR(lock->getDeviation(), 0.4f, 1e-4f);
    step(120);
    EXPECT_TRUE(isNear(body->getFrame().getYAxis(), yAxis, 0.01f));

    const Direction leaning(0, 1, 0.5f);
    lock->setTargetWorldVector(leaning);
    step(120);
    EXPECT_TRUE(isNear(body->getFrame().getYAxis(), leaning, 0.01f));
}

TEST_F(CharacterControl, HardUprightLockTurnsOnlyOnRequest) {
    engine.setGravity({});
    RigidBody* body = addLoneBone();
    auto* lock = add<CharacterUprightLock>(root, yAxis);
    // The impulse at x = 1 would spin a free body about z. The lock must swallow that and leave
    // just turns about y.
    body->applyImpulse({0, 1, 0}, {1, 0, 0}, true);

    // The angle given to rotate stays in force for each step until it is replaced: 10 * 0.05 =
    // 0.5, and the 5 steps after rotate(0) add nothing.
    lock->rotate(0.05f);
    step(10);
    lock->rotate(0);
    step(5);
    EXPECT_TRUE(isNear(bendOf(root), {0, 0.5f, 0}, 0.005f));

    // In contrast to rotate, this lasts for a single step, so 5 steps still turn the body by no
    // more than 6 * dt.
    lock->applyAngularVelocity(-6);
    step(5);
    EXPECT_TRUE(isNear(bendOf(root), {0, 0.5f - 6 * dt, 0}, 0.005f));
}

TEST_F(CharacterControl, UprightLockLeavesNothingBehindWhenItChangesModeOrGoes) {
    const RigidBody* body = addLoneBone();
    // Hard mode shows in the body's inertia tensor, which then maps the x axis to zero. The step
    // comes first, so that the mode has taken effect.
    const auto canTurn = [&] {
        step();
        return body->getInertiaTensor().transform(Vector(1, 0, 0))[0] > 0;
    };

    auto* lock = VEK_NEW CharacterUprightLock(root, yAxis);
    lock->setSoftMode(yAxis, 1, 1, 1);
    // The two joints of soft mode enter the engine together with the lock, not before.
    EXPECT_EQ(countJoints(), 0u);
    insert(lock);
    EXPECT_EQ(countJoints(), 2u);

    lock->setHardMode(yAxis);
    EXPECT_EQ(countJoints(), 0u);
    EXPECT_FALSE(canTurn());

    lock->setSoftMode(yAxis, 1, 1, 1);
    EXPECT_EQ(countJoints(), 2u);
    EXPECT_TRUE(canTurn());

    // The character leaves first, so the lock has to clear up after itself while its bone is out
    // of the engine. The bone must outlive the lock, hence the character is deleted last.
    engine.remove(character);
    engine.destroy(lock);
    EXPECT_EQ(countJoints(), 0u);
    delete character;
}

// The limb controller

TEST_F(CharacterControl, LimbControllerLiftsTheTipToItsTarget) {
    addLimb(VEK_NEW CharacterJointBall(0.05f));
    auto* controller =
        add<CharacterLimbController>(limb, nullptr, Point(0.5f, 0, 0), Point(0.2f, 0.3f, 0.4f), 100.0f, 2.0f);
    // The tip starts at (0.7, 0, 0), so it is off by (-0.5, 0.3, 0.4), whose squares add up to
    // 0.5. The target lies 0.5 from the joint, just at the limb's reach.
    EXPECT_NEAR(controller->getDeviation(), std::sqrt(0.5f), 1e-5f);
    step(300);
    EXPECT_TRUE(isNear(character->getBone("tip")->getAbsoluteFrame().getOrigin(), {0.2f, 0.3f, 0.4f}, 0.01f));

    EXPECT_EQ(module->getConstraints()->getCount(), 6u);
    engine.destroy(controller);
    EXPECT_TRUE(module->getConstraints()->isEmpty());
}

TEST_F(CharacterControl, TerminatorBearsTheReactionOfTheLimbController) {
    engine.setGravity({});
    addLimb(VEK_NEW CharacterJointBall(0.0f));
    root->getRigidBody()->setDynamic(true);
    // The target is far out of reach, so the controller keeps pulling. With the root as terminator
    // the pull is internal to the pair, and their momenta must cancel.
    add<CharacterLimbController>(limb, root, Point(0.5f, 0, 0), Point(0, 5, 0), 10.0f, 1.0f);
    step(10);

    const auto momentumOf = [](const RigidBody* body) { return body->getVelocity() * body->getMass(); };
    EXPECT_GT(momentumOf(limb->getRigidBody()).getLength(), 0.01f);
    EXPECT_TRUE(isNear(momentumOf(limb->getRigidBody()), -momentumOf(root->getRigidBody()), 1e-4f));
}

TEST_F(CharacterControl, ActionsIdleOnceTheirBoneHasNoBody) {
    addFloor();
    // At a height of 0.5 the floor is within the height lock's reach of 1, so the lock is at work
    // before the limb loses its body.
    addLimb(VEK_NEW CharacterJointBall(0.0f), Frame(Point(0, 0.5f, 0)));
    add<CharacterHeightLock>(limb, -yAxis, 1.0f, 200.0f, 20.0f);
    add<CharacterUprightLock>(limb, yAxis);
    add<CharacterUprightLock>(limb, yAxis, 1.0f, 1.0f, 1.0f);
    add<CharacterLimbController>(limb, nullptr, Point(), Point(1, 1, 1), 10.0f, 1.0f);
    step(2);
    limb->setType(Bone::BoneType::NotSimulated);
    // The limb's own joint and the two of the soft lock are gone at once, without a step.
    ASSERT_EQ(countJoints(), 0u);
    step(2);
    EXPECT_TRUE(module->getSolvedConstraints().isEmpty());
}

} // namespace
} // namespace vek::test
