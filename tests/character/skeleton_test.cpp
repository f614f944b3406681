/*
 * Checks how a tree of bones maps to rigid bodies, joints and collision elements, and how the
 * factory builds such a tree from named parts. Simulated bones have a body, while the others ride
 * on that of an ancestor and add their mass and elements to it. Tests change a bone, then
 * synchronize or step so that bodies and joints catch up, and compare the result with numbers
 * worked out by hand. There is no gravity, so motion comes from what a test sets itself.
 */
#include "character/vek_characterelement.h"
#include "character/vek_charactergeometry.h"
#include "character/vek_characterjointball.h"
#include "character/vek_characterjointhinge.h"
#include "support/humanoid.h"
#include "support/world.h"

#include <memory>
#include <vector>

namespace vek::test {
namespace {

using Owned = std::unique_ptr<Character>;
using BoneType = Bone::BoneType;

Frame at(float x, float y, float z) {
    return Frame(Point(x, y, z));
}

// Turns the frame about its own origin, so the origin passed in stays where it is.
Frame turned(const Vector& rotation, const Point& origin = {}) {
    Frame frame(origin);
    frame.rotate(rotation);
    return frame;
}

// Reads the diagonal alone, so products of inertia go unchecked.
Vector momentsOf(const Bone* bone) {
    const Matrix& tensor = bone->getRigidBody()->getInertiaTensor().getMatrix();
    return {tensor[0][0], tensor[1][1], tensor[2][2]};
}

// The world lives as long as the test and owns the inserted characters. Tests of the factory hold
// theirs in a unique pointer instead, as those are not inserted.
struct Skeleton : testing::Test {
    Skeleton() {
        world.add<CharacterModule>();
        world.engine.setGravity(0);
    }

    // Synchronizing at once brings the body's mass, inertia and place up to date without a step
    // that could move anything.
    Character* insert(Bone* root) {
        auto* character = world.add<Character>(root);
        character->synchronize(0);
        return character;
    }

    // The world keeps the geometry, while the element is handed over to the bone or factory that
    // takes it.
    RBElement* newSphere(float radius, const Frame& frame = {}) {
        return VEK_NEW RBSphereElement(world.add<RBSphereGeometry>(radius), world.material, frame);
    }

    World world;
};

TEST_F(Skeleton, ABodyTakesOnTheMassOfTheBonesThatRideOnIt) {
    auto* root = VEK_NEW Bone("root", turned({0, 0, halfPi}, {5, 0, 0}), 1, nullptr);
    auto* rider = VEK_NEW Bone("rider", at(0, 2, 0), root);
    rider->setMass(1);
    Character* character = insert(root);

    EXPECT_EQ(rider->getRigidBody(), nullptr);
    EXPECT_FLOAT_EQ(root->getRigidBody()->getMass(), 2);
    // The root is turned by 90 degrees, so its y axis points along the world's -x and the rider
    // sits at x = 5 - 2 = 3. The root's own mass counts halfway to its child, at x = 4, which puts
    // the common centre at 3.5.
    EXPECT_TRUE(isNear(root->getRigidBody()->getOrigin(), {3.5f, 0, 0}));
    EXPECT_TRUE(isNear(momentsOf(root), {0.65f, 0.4f, 0.65f}));

    // The rider's mass moves into its element, whose box has a half diagonal of 1: 2 along the root's x axis.
    rider->setFrame(turned({0, halfPi, 0}, {0, 2, 0}));
    rider->insertRBElement(newSphere(std::sqrt(1 / 3.0f), at(0, 0, 2)), true);
    character->synchronize(0);
    // The sphere lies at (3, 2, 0) in the world and the root's mass at (4, 0, 0), so the centre is
    // their mean.
    EXPECT_TRUE(isNear(root->getRigidBody()->getOrigin(), {3.5f, 1, 0}));
    // In the root's axes the two masses of 1 lie at (1, 0.5, 0) to either side of the centre. That
    // gives 0.5, 2 and 2.5, and their own inertia adds 0.8 about each axis.
    EXPECT_TRUE(isNear(momentsOf(root), {1.3f, 2.8f, 3.3f}));
    EXPECT_TRUE(isNear(rider->getRBElement(0)->getGlobalGeometryFrame().getOrigin(), {3, 2, 0}));
    // The body's origin is the centre of mass, but the bone's frame must not follow it there.
    EXPECT_TRUE(isNear(root->getAbsoluteFrame().getOrigin(), {5, 0, 0}));
}

TEST_F(Skeleton, ALoneMasslessRootGetsUnitMassAndStaysSimulated) {
    auto* root = VEK_NEW Bone("root", at(1, 2, 3), 0, nullptr);
    insert(root);
    // A root has no ancestor to ride on, so the request to stop simulating it has no effect.
    root->setType(BoneType::NotSimulated);

    ASSERT_TRUE(root->isSimulated());
    EXPECT_EQ(root->getRigidBody()->getMass(), 1);
    EXPECT_EQ(momentsOf(root), Vector(1, 1, 1));
    EXPECT_EQ(root->getRigidBody()->getOrigin(), Point(1, 2, 3));
}

TEST_F(Skeleton, AnimationLendsItsVelocityToPointsAndToABoneThatComesAlive) {
    auto* root = VEK_NEW Bone("root", turned({halfPi, 0, 0}), 1, nullptr);
    auto* arm = VEK_NEW Bone("arm", Frame(), root);
    auto* hand = VEK_NEW Bone("hand", at(1, 0, 0), arm);
    Character* character = insert(root);

    // The arm turns about its z axis, which is the world's -y.
    arm->setAnimationTarget(turned({0, 0, halfPi}));
    // At full strength one synchronization takes the arm all the way to its target, a quarter turn
    // in 0.5 seconds, or pi radians per second.
    arm->setAnimationStrength(1);
    character->synchronize(0.5f);

    const Point tip = hand->getAbsoluteFrame().getOrigin();
    EXPECT_TRUE(isNear(tip, {0, 0, 1}));
    // The hand is 1 away from the arm's axis, so it moves at pi * 1. The root is not animated and
    // reports no velocity for the same point.
    EXPECT_TRUE(isNear(hand->getVirtualVelocity(tip), {-pi, 0, 0}, 1e-4f));
    EXPECT_EQ(root->getVirtualVelocity(tip), Vector());

    hand->setType(BoneType::Simulated);
    hand->setMass(1);
    // The new body takes over the speed the hand had as an animated bone instead of starting at
    // rest.
    EXPECT_TRUE(isNear(hand->getRigidBody()->getVelocity(), {-pi, 0, 0}, 1e-4f));
}

TEST_F(Skeleton, AnAnimatedElementPushesABodyAtItsOwnSpeed) {
    // The fist arrives at the resting distance, so that no penetration adds to the push.
    const float distance = 1 + world.module->getCollisionEpsilon() / 2 + World::dt;
    float z = 0;
    for (const float side : {1.0f, -1.0f}) {
        // Captures z by reference, as z moves on before the ball is made.
        const auto addBall = [&] { return world.addSphere({side * distance, 0, z}, 0.5f); };

        // The order of insertion and the side vary which of the two is body 1 of the contact.
        for (const bool ballFirst : {true, false}) {
            // All four pairs stay in the same world, so each gets its own place 10 further on.
            z += 10;
            RigidBody* ball = ballFirst ? addBall() : nullptr;
            // The heavy root hardly recoils, so the fist keeps its pace.
            auto* root = VEK_NEW Bone("root", at(0, 0, z), 1000, nullptr);
            auto* fist = VEK_NEW Bone("fist", Frame(), root);
            fist->insertRBElement(newSphere(0.5f), true);
            fist->setAnimationStrength(1);
            insert(root);
            ball = ballFirst ? ball : addBall();

            // A way of dt within a step of dt is a speed of 1, which the ball has to take on.
            fist->setAnimationTarget(at(side * World::dt, 0, 0));
            world.step(2);
            EXPECT_TRUE(isNear(ball->getVelocity(), {side, 0, 0}, 0.01f));
        }
    }
}

TEST_F(Skeleton, DynamicsFromNeighbouringFramesPointForwards) {
    auto* root = VEK_NEW Bone("root", at(0, 5, 0), 1, nullptr);
    auto* bone = VEK_NEW Bone("bone", at(1, 0, 0), 1, root);
    insert(root);
    const RigidBody* body = bone->getRigidBody();

    // The frame is where the bone will be in 0.5 seconds: from z = 0 to 1 makes a velocity of 2,
    // and a turn of 0.2 makes 0.4.
    bone->setDynamicsFromNextFrame(turned({0, 0.2f, 0}, {1, 0, 1}), 0.5f);
    EXPECT_TRUE(isNear(body->getVelocity(), {0, 0, 2}));
    EXPECT_TRUE(isNear(body->getAngularVelocity(), {0, 0.4f, 0}, 1e-4f));

    // Now the frame lies in the past, so the difference is taken the other way round: from x = 0
    // to 1 makes 2, and from -0.3 to 0 makes 0.6.
    bone->setDynamicsFromPreviousFrame(turned({-0.3f, 0, 0}, {0, 0, 0}), 0.5f);
    EXPECT_TRUE(isNear(body->getVelocity(), {2, 0, 0}));
    EXPECT_TRUE(isNear(body->getAngularVelocity(), {0.6f, 0, 0}, 1e-4f));
}

TEST_F(Skeleton, ErrorCompensationMovesTheBodyRatherThanTheBone) {
    auto* root = VEK_NEW Bone("root", turned({0, 1, 0}), 1, nullptr);
    // The bone lies on the y axis about which the root is turned, so its place is (0, 1, 0) in the
    // root's frame and in the world alike.
    auto* bone = VEK_NEW Bone("bone", at(0, 1, 0), 1, root);
    Character* character = insert(root);

    character->setJointErrorCompensation(true);
    bone->getRigidBody()->translate(0.3f, 0.5f, 0);
    character->synchronize(0);
    // With compensation the bone's frame rules and the body is put back. Without it, as below, the
    // body rules and the bone's origin follows to 1.5.
    EXPECT_TRUE(isNear(bone->getRigidBody()->getOrigin(), {0, 1, 0}));

    character->setJointErrorCompensation(false);
    bone->getRigidBody()->translate(0, 0.5f, 0);
    character->synchronize(0);
    EXPECT_TRUE(isNear(bone->getFrame().getOrigin(), {0, 1.5f, 0}));
}

TEST_F(Skeleton, CapsulesJoinABoneToACloseAncestorOnly) {
    auto* root = VEK_NEW Bone("root", Frame(), 1, nullptr);
    // The rider has no mass and no body, so belowRider's nearest simulated ancestor is the root.
    // The limb has a body, so it stands between belowLimb and the root.
    VEK_NEW Bone("belowRider", at(1, 0, 0), 1, VEK_NEW Bone("rider", at(1, 0, 0), root));
    VEK_NEW Bone("belowLimb", at(0, 1, 0), 1, VEK_NEW Bone("limb", at(0, 1, 0), 1, root));
    Character* character = insert(root);
    // A reference to the live array, so its count follows each insertion and removal below.
    const auto& capsules = character->getDefaultElement()->getGeometries();

    // The order of the two names does not matter. Siblings, a bone paired with itself and a name
    // in the wrong case, such as "Limb", give no capsule.
    const struct {
        const char *bone1, *bone2;
        bool joined;
    } cases[] = {{"root", "limb", true},       {"limb", "root", true},   {"belowRider", "root", true},
                 {"root", "belowLimb", false}, {"rider", "limb", false}, {"root", "root", false},
                 {"root", "Limb", false}};
    for (const auto& [bone1, bone2, joined] : cases) {
        SCOPED_TRACE(std::string(bone1) + " " + bone2);
        character->insertGeometry(bone1, bone2, 0.1f, 5);
        ASSERT_EQ(capsules.getCount(), joined ? 1u : 0u);
        // The ancestor becomes bone 1 even where it was named second.
        EXPECT_TRUE(!joined || capsules[0]->getBone1() == root);
        EXPECT_EQ(character->getGeometryCollisionGroupMask(bone1, bone2), joined ? 5u : 0u);
        // Leaves the element empty for the next case, and must also put up with a pair that was
        // not joined.
        character->removeGeometry(bone1, bone2);
    }
}

TEST_F(Skeleton, JointsAndElementsFollowChangesOfType) {
    Character* doll = world.insert(newHumanoid());
    Bone* const chest = doll->getBone("chest");
    Bone* const arm = doll->getBone("leftArm");
    Bone* const forearm = doll->getBone("leftForearm");
    RBElement* const pad = newSphere(0.1f);
    arm->insertRBElement(pad, true);
    world.step();

    arm->setType(BoneType::NotSimulated);
    // The forearm's joint lets go of the arm's body at once, as that body is no longer there. The
    // next step ties it to the chest, the nearest ancestor with a body.
    EXPECT_EQ(forearm->getJoint()->getRigidBody1(), nullptr);
    world.step();
    EXPECT_FALSE(world.engine.contains(arm->getJoint()));
    EXPECT_EQ(forearm->getJoint()->getRigidBody1(), chest->getRigidBody());
    EXPECT_EQ(pad->getRigidBody(), chest->getRigidBody());
    // The chest now carries the arm's mass on top of its own, and gives it back below once the arm
    // is simulated again.
    EXPECT_FLOAT_EQ(chest->getRigidBody()->getMass(), chest->getMass() + arm->getMass());

    arm->setType(BoneType::Simulated);
    world.step();
    EXPECT_TRUE(world.engine.contains(arm->getJoint()));
    EXPECT_EQ(forearm->getJoint()->getRigidBody1(), arm->getRigidBody());
    EXPECT_EQ(pad->getRigidBody(), arm->getRigidBody());
    EXPECT_FLOAT_EQ(chest->getRigidBody()->getMass(), chest->getMass());

    // The replaced joint goes back to the caller, who owns it from here on. The new one waits
    // outside the engine until the next step.
    const std::unique_ptr<CharacterJoint> old(arm->setJoint(VEK_NEW CharacterJointBall(0.0f)));
    EXPECT_FALSE(world.engine.contains(old.get()) || world.engine.contains(arm->getJoint()));
    world.step();
    EXPECT_TRUE(world.engine.contains(arm->getJoint()));

    arm->removeRBElement(pad);
    EXPECT_EQ(pad->getRigidBody(), nullptr);
    // A removed element belongs to the test. The step after its deletion would touch it if
    // anything still held on to it.
    delete pad;
    world.step();
}

TEST_F(Skeleton, ASeveredLimbKeepsItsElementsAndOutlivesItsCharacter) {
    Character* doll = world.insert(newHumanoid());
    Bone* const hand = doll->getBone("leftHand");
    Bone* const forearm = hand->getParent();
    hand->insertRBElement(newSphere(0.1f), true);
    world.step();

    // The severed part stays whole: the hand remains a child of the forearm. No character owns the
    // two until they are added to another one, so they must survive the end of the doll.
    forearm->getParent()->removeChildBone(forearm);
    EXPECT_EQ(doll->getBones().getCount(), 14u);
    EXPECT_EQ(doll->getDefaultElement()->getGeometries().getCount(), 13u);
    EXPECT_FALSE(world.engine.contains(hand) || world.engine.contains(forearm->getRigidBody()));
    world.step();
    world.engine.destroy(doll);

    Character* other = world.insert(newHumanoid());
    other->getBone("head")->addChildBone(forearm);
    world.step(2);
    EXPECT_EQ(hand->getCharacter(), other);
    EXPECT_EQ(forearm->getJoint()->getRigidBody1(), other->getBone("head")->getRigidBody());
    // The hand has no body of its own, so its element sits on the forearm's body in the new
    // character too.
    EXPECT_EQ(hand->getRBElement(0)->getRigidBody(), forearm->getRigidBody());
}

// The factory

using Factory = Skeleton;

TEST_F(Factory, TakesPartsInAnyOrder) {
    RBElement* const elements[] = {newSphere(1), newSphere(1), newSphere(1)};
    CharacterFactory factory;
    // Without a bone there is nothing to build, so a caller has to reckon with null.
    EXPECT_EQ(factory.computeCharacter(), nullptr);

    // Settings that come before their bone wait for it. Of these two joints the first one stands,
    // whereas for "late", whose bone is already known, the second one replaces the first.
    factory.setHingeJoint("early", Direction(0, 0, 1), 1);
    factory.setBallJoint("early", 2);
    factory.insertRBElement("early", elements[0], true);
    factory.insertRBElement("early", elements[1], false);
    factory.insertRBElement("never", newSphere(1), true);
    factory.insertBone("early", "ROOT", at(1, 0, 0), 1, true);
    factory.insertRBElement("early", elements[2], true);
    factory.insertBone("Root", nullptr, Frame(), 1, false);
    factory.insertBone("late", "root", at(0, 1, 0), 1, false);
    factory.setHingeJoint("late", Direction(0, 0, 1), 1);
    factory.setBallJoint("late", 2);
    factory.insertGeometry("early", "Root", 0.1f, 1, "");
    factory.insertGeometry("early", "late", 0.2f, 1, "extra");
    // Neither the bone "never" nor the element "nowhere" is ever inserted, so these capsules must
    // be dropped and not end up in another element.
    factory.insertGeometry("early", "never", 0.3f, 1, "extra");
    factory.insertGeometry("early", "Root", 0.4f, 1, "nowhere");
    factory.insertElement("extra", 4, nullptr);
    const Owned character(factory.computeCharacter());

    EXPECT_STREQ(character->getRootBone()->getName(), "Root");
    // The root was inserted as not simulated, yet it needs a body and gets one.
    EXPECT_TRUE(character->getRootBone()->isSimulated());
    EXPECT_FALSE(character->getBone("late")->isSimulated());
    EXPECT_TRUE(itemCast<CharacterJointBall>(character->getBone("late")->getJoint()));

    const Bone* early = character->getBone("early");
    EXPECT_TRUE(itemCast<CharacterJointHinge>(early->getJoint()));
    ASSERT_EQ(early->getRBElementCount(), 3u);
    // Elements with blocked interactions come first and the others last, so the order is 0, 2, 1
    // although element 1 was inserted before element 2.
    EXPECT_EQ(early->getRBElement(1), elements[2]);
    EXPECT_FALSE(early->areRBElementInteractionsBlocked(2));

    const auto* extra = itemCast<CharacterElement>(character->getElements().getLast());
    EXPECT_EQ(character->getDefaultElement()->getGeometries().getCount(), 1u);
    EXPECT_EQ(extra->getGeometries().getCount(), 1u);
    EXPECT_EQ(extra->getInteractionLayer(), 4u);
    // The element was inserted with a null material, so it falls back on that of the character.
    EXPECT_EQ(extra->getMaterial(), character->getMaterial());
}

TEST_F(Factory, ConvertsAbsoluteCoordinates) {
    const Frame rootFrame = turned({0, 0, halfPi}, {1, 0, 0});
    const Frame childFrame = turned({0.3f, 0.2f, 0}, {1, 2, 0});
    CharacterFactory factory(CharacterFactory::CoordinateType::Absolute);
    factory.insertBone("root", "", rootFrame, 1, true);
    factory.insertBone("child", "root", childFrame, 1, true);
    factory.insertBone("twin", "child", childFrame, 1, true);
    factory.setHingeJoint("child", Direction(0, 1, 0), 0);
    const Owned character(factory.computeCharacter());

    const Bone* child = character->getBone("child");
    EXPECT_TRUE(isNear(child->getAbsoluteFrame(), childFrame));
    // The axis is given in the world and kept in the parent's frame. The root is turned by 90
    // degrees about z, so the world's y axis is its x axis.
    EXPECT_TRUE(isNear(itemCast<CharacterJointHinge>(child->getJoint())->getAxis(), Direction(1, 0, 0)));
    // The twin has the same absolute frame as its parent, which leaves no offset between them.
    EXPECT_TRUE(isNear(character->getBone("twin")->getFrame(), Frame()));
}

// The limits are given against the bone vector but kept against the x axis, so the vector's angle
// is taken off both. For -2 the range from 2 to 2.5 becomes 4 to 4.5, and both ends move by a full
// turn, to about -2.28 and -1.78. For 3 the lower end stays at -3.5, below -pi, as the ends must
// move together to keep the width. At 1e30 a shift of 1 is lost in rounding.
TEST_F(Factory, ShiftsBothHingeLimitsByTheBoneVectorsAngle) {
    const struct {
        float boneAngle, min, max, expectedMin, expectedMax;
    } cases[] = {{halfPi, -0.5f, 0.5f, -0.5f - halfPi, 0.5f - halfPi},
                 {1, -pi, pi, -pi - 1, pi - 1},
                 {3, -0.5f, 0.5f, -3.5f, -2.5f},
                 {-2, 2, 2.5f, 4 - twoPi, 4.5f - twoPi},
                 {1, -1e30f, 1e30f, -1e30f, 1e30f}};
    for (const auto& c : cases) {
        CharacterFactory factory;
        factory.insertBone("root", "", Frame(), 1, true);
        factory.insertBone("limb", "root", at(2, 0, 0), 1, true);
        const Direction boneVector(std::cos(c.boneAngle), std::sin(c.boneAngle), 0);
        factory.setHingeJoint("limb", Direction(0, 0, 1), boneVector, c.min, c.max, 0);
        const Owned character(factory.computeCharacter());

        const auto* hinge = itemCast<CharacterJointHinge>(character->getBone("limb")->getJoint());
        EXPECT_NEAR(hinge->getMinBend(), c.expectedMin, 1e-3f) << c.boneAngle;
        EXPECT_NEAR(hinge->getMaxBend(), c.expectedMax, 1e-3f) << c.boneAngle;
    }
}

// Names need not be unique or form a proper tree. A bone that is its own parent still becomes a
// root, a ring of three is opened without losing a bone, and 1000 bones of one name are all built.
TEST_F(Factory, MakesATreeOfAnyNames) {
    using Bones = std::vector<std::pair<const char*, const char*>>;
    const std::pair<Bones, unsigned> cases[] = {
        {{{"", ""}, {"", ""}}, 1},
        {{{"a", "a"}}, 1},
        {{{"a", "b"}, {"b", "c"}, {"c", "a"}}, 3},
        {{{"a", ""}, {"A", "a"}, {"b", "a"}}, 3},
        {Bones(1000, {"a", "a"}), 1000},
    };
    for (const auto& [bones, built] : cases) {
        CharacterFactory factory;
        for (const auto& [name, parent] : bones)
            factory.insertBone(name, parent, at(0, 1, 0), 1, true);
        EXPECT_EQ(Owned(factory.computeCharacter())->getBones().getCount(), built);
    }
}

} // namespace
} // namespace vek::test
