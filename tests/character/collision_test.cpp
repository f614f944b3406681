/*
 * Steps small physics worlds holding capsule-built characters and checks the contacts that the
 * solver receives, along with where the bodies end up. A listener on the character module copies
 * the contact constraints of each solve into one vector, which the tests read after a step, so a
 * result must be read before the next step overwrites it. One group of tests repeats over seven
 * ground shapes; the rest pose single situations whose distances can be worked out by hand.
 * Capsules have a radius of 0.1, and on most shapes they settle with a further gap of 0.01.
 */
#include "character/vek_characterelement.h"
#include "character/vek_characterrbheightfielddetector.h"
#include "character/vek_characterrbinteraction.h"
#include "rigidbody/vek_rbcontactevent.h"
#include "rigidbody/vek_rbsolveconstraintsevent.h"
#include "support/grounds.h"
#include "support/humanoid.h"

#include <algorithm>
#include <vector>

namespace vek::test {
namespace {

/// A contact as its detector handed it over.
struct Touch {
    // Against the ground, body1 is the ground and body2 the character's body. Between two
    // characters either order may come, so tests there look at body1 before judging the normal.
    RigidBody* body1;
    RigidBody* body2;
    Point point;
    // Points from body1 towards body2, so it is up for a capsule lying on the ground.
    Vector normal;
    Vector surfaceVelocity;
    // Negative when the bodies have to be pushed apart. It is the distance between the surfaces,
    // less a margin of 0.01 for most shapes and of nothing for triangle meshes: capsule axes 0.15
    // apart give 0.15 - 0.1 - 0.1 - 0.01 = -0.06.
    float error;
    float staticFriction;
    // For contacts between characters this holds the address of the CharacterGeometry that belongs
    // to body2.
    std::intptr_t data2;
};

class CharacterCollision : public testing::Test {
protected:
    // The handler must be set before the first step, or touches would stay empty and tests that
    // expect no contact would pass without checking anything.
    CharacterCollision() {
        world.add<CharacterModule>();
        world.module->setConstraintEventHandler(&m_recorder);
    }

    Character* add(Character* character) {
        world.insert(character)->synchronize(0);
        return character;
    }

    /// A character of one capsule, of radius 0.1.
    Character* addStick(const Point& start, const Vector& axis, bool simulated = true) {
        // Only the root can get a rigid body. The tip is not simulated, so the root's body carries
        // the capsule and the stick moves as one rigid piece. The axis is relative to the root,
        // and a zero axis leaves a ball of radius 0.1.
        Bone* root = simulated ? VEK_NEW Bone("root", Frame(start), 1, nullptr)
                               : VEK_NEW Bone("root", Frame(start), nullptr);
        VEK_NEW Bone("tip", Frame(Point(axis)), root);
        auto* character = VEK_NEW Character(root);
        character->insertGeometry("root", "tip", 0.1f, 1);
        return add(character);
    }

    /// Something static whose top is at the origin.
    RigidBody* addGround(ElementId kind) {
        // Each shape is sunk by its own height so that its top is at y = 0: the polyhedron is
        // centred at -1 with a half-height of 1, the sphere and the capsule are centred at -50
        // with a radius of 50. Expected rest heights can then be the same for all shapes.
        switch (kind) {
        case ElementId::Box:
            return world.addFloor();
        case ElementId::ConvexPolyhedron:
            return addPolyhedron(world, {0, -1, 0}, {10, 1, 10}, 0);
        case ElementId::Sphere:
            return world.addSphere({0, -50, 0}, 50, 0);
        case ElementId::Capsule:
            return world.addCapsule({0, -50, 0}, {0, 0, 10}, 50, 0);
        default:
            return addTerrain(world, kind, 20);
        }
    }

    // Returns a reference to the shared vector, not a copy. The next solve replaces what it refers
    // to.
    const std::vector<Touch>& step() {
        world.step();
        return touches;
    }

    static Point placeOf(const Character* character, const char* bone) {
        return character->getBone(bone)->getAbsoluteFrame().getOrigin();
    }

    static RigidBody* bodyOf(const Character* character, const char* bone = "root") {
        return character->getBone(bone)->getRigidBody();
    }

    /// The least height of a capsule's end above the ground, less its radius.
    static float clearanceOf(const Character* character, const RigidBody* ground) {
        // Works in the ground's local space and compares heights only, so it suits ground whose
        // local Y axis points up. An end at 0.11 over a floor at 0 gives 0.11 - 0 - 0.1 = 0.01,
        // and a negative result means that a capsule has sunk in. Without capsules the result is
        // maxFloat.
        float least = maxFloat;
        for (const CharacterGeometry* capsule : character->getDefaultElement()->getGeometries()) {
            for (const Point& end : {capsule->getStart(), capsule->getEnd()}) {
                const Point local = ground->getFrame().transformToLocal(end);
                const Point surface = elementOf(ground)->getGeometry()->getClosestPoint(
                    local, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
                least = std::min(least, local.getY() - surface.getY() - capsule->getRadius());
            }
        }
        return least;
    }

    // Steps until none of the characters is active, and gives up after 1200 steps. Sleeping and
    // the damping stay enabled in the world afterwards, which matters to a test that goes on
    // stepping.
    bool fallsAsleep(std::initializer_list<const Character*> characters) {
        world.allowSleep();
        world.setDamping(0.1f);
        for (int i = 0; i < 1200; ++i) {
            world.step();
            if (std::none_of(characters.begin(), characters.end(),
                             [](const Character* c) { return c->isActive(); }))
                return true;
        }
        return false;
    }

    std::vector<Touch> touches;

private:
    // Values are copied out of the constraints, so a Touch can be read once the step is over.
    // Constraints other than contacts, such as those of joints, fail the cast and are skipped. The
    // vector is cleared only when the event arrives; a step that raises none leaves the former
    // contacts in place.
    Listener<RBSolveConstraintsEvent> m_recorder{[this](RBSolveConstraintsEvent& event) {
        touches.clear();
        for (RBConstraint* row : *event.getConstraints())
            if (const auto* c = itemCast<RBContactConstraint>(row))
                touches.push_back({c->getBody1(), c->getBody2(), c->getPoint(), c->getAxis(),
                                   c->getRelativeSurfaceVelocity(), c->getConstraintError(),
                                   c->getStaticFriction(), c->getGeometryData2()});
    }};

protected:
    // Declared last so that it is destroyed first: the module in it refers to m_recorder, which in
    // turn writes to touches, and both must outlive it.
    World world;
};

class CharacterOnGround : public CharacterCollision, public testing::WithParamInterface<ElementId> {
protected:
    // Triangle meshes need their own expected heights, since a capsule rests on them at exactly
    // its radius, 0.1, and on the other shapes at 0.11.
    bool isMesh() const {
        return std::count(std::begin(triangleSources), std::end(triangleSources), GetParam()) > 0;
    }
};

INSTANTIATE_TEST_SUITE_P(Shapes, CharacterOnGround,
                         testing::Values(ElementId::Sphere, ElementId::Capsule, ElementId::Box,
                                         ElementId::ConvexPolyhedron, ElementId::HeightField,
                                         ElementId::TriangleMesh, ElementId::CustomTriangleMesh),
                         [](const auto& kind) { return std::to_string(static_cast<int>(kind.param)); });

// A sphere or a capsule gives each limb one contact, on which a short limb rocks where the surface is nearly
// flat. So these two are humps in a floor.
TEST_P(CharacterOnGround, ARagDollFallsAndSleeps) {
    const bool round = GetParam() == ElementId::Sphere || GetParam() == ElementId::Capsule;
    const RigidBody* ground = addGround(round ? ElementId::Box : GetParam());
    // Both humps rise 0.2 above the floor: -0.3 + 0.5 for the sphere and -0.1 + 0.3 for the
    // capsule. The contact count looks at the hump, while the clearance below is measured from the
    // floor.
    const RigidBody* target = !round ? ground
                              : GetParam() == ElementId::Sphere
                                  ? world.addSphere({0, -0.3f, 0}, 0.5f, 0)
                                  : world.addCapsule({0, -0.1f, 0}, {2, 0, 0}, 0.3f, 0);
    Character* doll = add(newHumanoid());
    doll->rotate({-1.4f, 0.1f, 0.1f});
    doll->setInternalCollisions(true);
    const auto onTarget = [&](const Touch& touch) { return touch.body1 == target; };
    int stepsInContact = 0;
    for (int i = 0; i < 60; ++i) {
        world.step();
        stepsInContact += std::any_of(touches.begin(), touches.end(), onTarget);
    }
    // Guards against a doll that misses the shape under test and falls asleep on the floor beside
    // it.
    EXPECT_GT(stepsInContact, 20);

    ASSERT_TRUE(fallsAsleep({doll}));
    EXPECT_FALSE(bodyOf(doll, "leftShin")->isActive());
    EXPECT_NEAR(clearanceOf(doll, ground), 0, 0.02f);
    EXPECT_LT(placeOf(doll, "pelvis").getY(), 0.35f);
    // These are the contacts of the last solve before the doll slept, so this bounds how deep its
    // limbs stay in the ground.
    for (const Touch& touch : touches)
        EXPECT_GT(touch.error, -0.02f);
}

TEST_P(CharacterOnGround, AnAnimatedBonePushesItsCarrierOff) {
    addGround(GetParam());
    // Only the root has a body. The foot's capsule is carried by it but moved by animation, so the
    // foot's motion reaches the contact as a surface velocity instead of a body velocity.
    Bone* root = VEK_NEW Bone("root", Frame(Point(0.1f, 0.105f, 0.2f)), 1, nullptr);
    Bone* foot = VEK_NEW Bone("foot", Frame(), root);
    auto* jumper = VEK_NEW Character(root);
    jumper->insertGeometry(foot, foot->addChildBone(VEK_NEW Bone), 0.1f, 1);
    add(jumper);
    world.step(30);
    foot->setAnimationStrength(1);
    // Moving 0.6 * dt down within one step is a speed of 0.6. The contact reports it as +0.6 along
    // Y, and the solver lifts the root at nearly that speed to keep the foot from entering the
    // ground.
    foot->setAnimationTarget(Frame(Point(0, -0.6f * World::dt, 0)));
    world.step(2);
    ASSERT_FALSE(touches.empty());
    EXPECT_TRUE(isNear(touches[0].surfaceVelocity, {0, 0.6f, 0}, 1e-2f));
    EXPECT_GT(root->getRigidBody()->getVelocity().getY(), 0.55f);
}

TEST_P(CharacterOnGround, ACapsuleComesToRestFromAboveAndFromWithin) {
    RigidBody* ground = addGround(GetParam());
    // On flat ground a stick of length 0.6 must lie on both ends, which gives two contacts. On the
    // other shapes the length is zero, and the ball has one contact.
    const bool flat = GetParam() == ElementId::Box || GetParam() == ElementId::ConvexPolyhedron;
    // The first height drops the capsule from clear above. The second starts it with its underside
    // at 0.05 - 0.1 = -0.05, so it has to be pushed out to the same rest height.
    for (const float height : {0.5f, 0.05f}) {
        const float length = flat ? 0.6f : 0;
        Character* stick = addStick({0, height, 0}, {length, 0, 0});
        world.step(180);
        EXPECT_NEAR(placeOf(stick, "root").getY(), isMesh() ? 0.1f : 0.11f, 0.003f) << height;
        EXPECT_NEAR(placeOf(stick, "tip").getY(), isMesh() ? 0.1f : 0.11f, 0.003f) << height;
        ASSERT_EQ(touches.size(), flat ? 2u : 1u);
        EXPECT_EQ(touches[0].body1, ground);
        EXPECT_EQ(touches[0].body2, bodyOf(stick));
        EXPECT_TRUE(isNear(touches[0].normal, {0, 1, 0}, 1e-2f));
        // The friction of a contact is the product of both materials' values, the character's
        // being 0.95.
        EXPECT_FLOAT_EQ(touches[0].staticFriction, 0.95f * world.material->getNominalStaticFriction());
        world.engine.destroy(stick);
    }
}

TEST_P(CharacterOnGround, AFastCapsuleIsCaught) {
    addGround(GetParam());
    const Character* stick = addStick({0.01f, 3, 0.02f}, {});
    // At this speed the capsule covers the 2.9 to the surface in about 0.07 time units, so it
    // could pass through thin ground between two steps. Its centre may never come lower than half
    // its radius above the surface.
    bodyOf(stick)->setVelocity(0, -40, 0, true);
    for (int i = 0; i < 20; ++i) {
        world.step();
        ASSERT_GT(placeOf(stick, "root").getY(), 0.05f) << i;
    }
}

// Drops from a range of heights meet the ground at every point of a step, and stop there, not above it.
// Without restitution, since a bounce in that step starts from where the capsule is.
TEST_P(CharacterOnGround, AFallingCapsuleStopsInTheStepInWhichItMeetsTheGround) {
    addGround(GetParam());
    const float rest = isMesh() ? 0.1f : 0.11f;
    // Start heights run from 2 to 2.27 in steps of 0.03, so that the surface is reached at
    // different fractions of a step.
    for (int drop = 0; drop < 10; ++drop) {
        Character* stick = addStick({0.01f, 2 + 0.03f * static_cast<float>(drop), 0.02f}, {});
        stick->getMaterial()->setNominalRestitution(0);
        const RigidBody* body = bodyOf(stick);
        bool hasMet = false;
        for (int i = 0; i < 60; ++i) {
            const float height = body->getOrigin().getY();
            const float speed = body->getVelocity().getY();
            // Predicts where the body would be after the coming step if nothing stopped it, with
            // gravity added to the speed before the speed moves the body. It has to be computed
            // before the step, and once true it stays true, so that every later step is checked
            // for rest as well.
            hasMet = hasMet || height + (speed - World::gravity * World::dt) * World::dt <= rest;
            world.step();
            if (hasMet) {
                ASSERT_NEAR(body->getOrigin().getY(), rest, 0.005f) << "step " << i << " of drop " << drop;
            }
        }
        // Without this, a drop that never reached the ground would pass with nothing checked.
        EXPECT_TRUE(hasMet);
        world.engine.destroy(stick);
    }
}

TEST_P(CharacterOnGround, ACapsuleWithoutABodyTouchesNothing) {
    addGround(GetParam());
    // Both capsules reach into the ground and also cross each other, so contacts would be due if
    // either had a body to push.
    addStick({0, 0.05f, 0}, {0.5f, 0, 0}, false)->setInternalCollisions(true);
    addStick({0, 0.1f, 0}, {0, 0, 0.5f}, false);
    EXPECT_TRUE(step().empty());
}

TEST_P(CharacterOnGround, SurvivesLosingBonesCapsulesAndTheModule) {
    addGround(GetParam());
    Character* dolls[] = {add(newHumanoid()), add(newHumanoid({0.1f, 2, 0}))};
    dolls[0]->setInternalCollisions(true);
    world.step(90);
    for (Character* doll : dolls) {
        // The shin loses its body and the chest its capsules while the dolls lie in contact. The
        // step after that must not hand the solver a contact that still names a body taken out of
        // the engine.
        doll->getBone("leftShin")->setType(Bone::BoneType::NotSimulated);
        doll->removeBoneGeometries("chest");
    }
    ASSERT_FALSE(step().empty());
    for (const Touch& touch : touches)
        EXPECT_TRUE(touch.body1->isInsertedIntoEngine() && touch.body2->isInsertedIntoEngine());
    // The characters and the ground outlive the module here. The two steps that follow assert
    // nothing; they only have to run through.
    world.engine.destroy(world.module);
    world.step(2);
}

TEST_P(CharacterOnGround, AHandlerMayDeleteTheCharacterInMidStep) {
    addGround(GetParam());
    Character* doll = add(newHumanoid());
    doll->setInternalCollisions(true);
    world.step(90);
    int events = 0;
    Listener<RBContactEvent> deleter([&](RBContactEvent&) {
        ++events;
        // The exchange clears the pointer before the character is destroyed, so a further event
        // could not pass the dead character on again. The count of 1 shows that the remaining
        // contacts of the doll are dropped once it is gone.
        world.engine.destroy(std::exchange(doll, nullptr));
    });
    world.module->setContactEventHandler(&deleter);
    world.step(2);
    EXPECT_EQ(events, 1);
}

TEST_F(CharacterCollision, ARagDollFallsOnAnotherAndBothSleep) {
    const RigidBody* floor = world.addFloor();
    world.module->setDeactivationFlushing(true);
    Character* lower = add(newHumanoid({0, -0.8f, 0}));
    Character* upper = add(newHumanoid());
    lower->rotate({-1.57f, 0, 0});
    upper->rotate({-1.57f, 0, 0});
    // The extra turn about Y lays the upper doll across the lower one instead of along it.
    upper->rotate({0, 1.3f, 0});
    ASSERT_TRUE(fallsAsleep({lower, upper}));
    // The upper pelvis must end up higher by at least 0.1, which shows that the doll rests on the
    // other and has not slid down beside it or sunk through.
    EXPECT_GT(placeOf(upper, "pelvis").getY(), placeOf(lower, "pelvis").getY() + 0.1f);
    EXPECT_NEAR(clearanceOf(lower, floor), 0, 0.02f);
}

TEST_F(CharacterCollision, CapsulesOfTwoCharactersTouchWithinEpsilon) {
    // The two axes cross at right angles, one above the other. At 0 they intersect and give no
    // direction to push in, so no contact is expected. At 0.215 the surfaces are 0.015 apart and
    // still make a contact, with an error of +0.005; at 0.225 they are beyond the limit of 0.22.
    for (const float distance : {0.f, 0.15f, 0.215f, 0.225f}) {
        Character* lower = addStick({-1, 0, 0}, {2, 0, 0});
        Character* upper = addStick({0, distance, -1}, {0, 0, 2});
        ASSERT_EQ(step().size(), distance > 0 && distance < 0.22f ? 1u : 0u) << distance;
        for (const Touch& touch : touches) {
            EXPECT_TRUE(isNear(touch.point, {0, distance / 2, 0}));
            EXPECT_TRUE(isNear(touch.normal, {0, touch.body1 == bodyOf(lower) ? 1.f : -1.f, 0}));
            EXPECT_NEAR(touch.error, distance - 0.21f, 1e-5f);
            EXPECT_FLOAT_EQ(touch.staticFriction, square(0.95f));
            EXPECT_EQ(reinterpret_cast<CharacterGeometry*>(touch.data2)->getRigidBody(), touch.body2);
        }
        world.engine.destroy(lower);
        world.engine.destroy(upper);
    }
}

TEST_F(CharacterCollision, SelfCollisionFollowsMasksCarriersAndElements) {
    // Two upright fingers, 0.15 apart. Each shares a bone with a capsule from the root.
    Bone* root = VEK_NEW Bone("root", Frame(), 1, nullptr);
    Bone* left = VEK_NEW Bone("left", Frame(Point(0, 1, 0)), 1, root);
    Bone* right = VEK_NEW Bone("right", Frame(Point(0.15f, 1.5f, 0)), 1, root);
    Bone* leftTip = VEK_NEW Bone("leftTip", Frame(Point(0, 1, 0)), left);
    Bone* rightTip = VEK_NEW Bone("rightTip", Frame(Point(0, 1, 0)), right);
    Character* hand = VEK_NEW Character(root);
    // The last argument is a collision mask, and two capsules can touch only if their masks share
    // a bit. This one has both bits, but it shares a bone with the left finger and ends about 0.52
    // from the right one, so it adds no contact in any of the counts below.
    hand->insertGeometry(root, left, 0.1f, 3);
    hand->insertGeometry(left, leftTip, 0.1f, 1);
    hand->insertGeometry(right, rightTip, 0.1f, 2);
    add(hand);
    // Bodies that are not dynamic hold their pose, so the fingers stay exactly 0.15 apart through
    // all the steps below.
    for (const Bone* bone : {root, left, right})
        bone->getRigidBody()->setDynamic(false);
    // Asks for activation before each step so that the motionless hand is still processed and the
    // count belongs to this step.
    const auto countContacts = [&] {
        hand->requestActivation();
        return step().size();
    };

    hand->setInternalCollisions(true);
    // The fingers overlap, but their masks 1 and 2 have no bit in common.
    EXPECT_EQ(countContacts(), 0u);
    // With mask 3 the right finger shares bit 1 with the left one, and a contact appears with an
    // error of 0.15 - 0.21 = -0.06.
    hand->setGeometryCollisionGroupMask(rightTip, right, 3);
    ASSERT_EQ(countContacts(), 1u);
    EXPECT_EQ(touches[0].body1, left->getRigidBody());
    EXPECT_TRUE(isNear(touches[0].normal, {1, 0, 0}));
    EXPECT_NEAR(touches[0].error, -0.06f, 1e-5f);
    EXPECT_EQ(touches[0].staticFriction, 0.95f);

    // The glove's capsule lies exactly on the right finger's. It touches the left finger, which
    // belongs to another element, but not the right finger's own capsule, which has the same body.
    auto* glove = VEK_NEW CharacterElement;
    glove->insertGeometry(right, rightTip, 0.1f, 1);
    hand->insertElement(glove);
    EXPECT_EQ(countContacts(), 2u);
    hand->removeElement(glove);
    // Once removed, the element is no longer the character's to delete.
    delete glove;
    EXPECT_EQ(countContacts(), 1u);

    hand->setInternalCollisions(false);
    EXPECT_EQ(countContacts(), 0u);
    hand->setInternalCollisions(true);
    // Without bodies of their own, both fingers are carried by the root. All capsules then belong
    // to one body, and a body does not collide with itself.
    left->setType(Bone::BoneType::NotSimulated);
    right->setType(Bone::BoneType::NotSimulated);
    EXPECT_EQ(countContacts(), 0u);
}

TEST_F(CharacterCollision, DeepAndEdgewisePosesArePushedTheRightWay) {
    const float slant = std::sqrt(0.5f);
    // The cube reaches from -1 to 1, so its top is at y = 1 and the edge in question at x = y = 1.
    // Distance is from the capsule's axis to the surface, negative inside; the expected error is
    // 0.11 less. An empty normal means that the direction is not checked.
    const struct {
        const char* name;
        Point start;
        Vector axis;
        Vector normal;
        float distance;
        bool onBox;
    } cases[] = {
        {"end inside", {0, 0.95f, 0}, {0, 1, 0}, {0, 1, 0}, -0.05f, true},
        {"end just short of an edge", {0, 2.1f, 0}, {1.04f, -1.04f, 0}, {}, 0.0721f, true},
        {"across an edge", {0.05f, 2.05f, 0}, {2, -2, 0}, {slant, slant, 0}, 0.1f * slant, true},
        {"through an edge", {-0.05f, 1.95f, 0}, {2, -2, 0}, {slant, slant, 0}, -0.1f * slant, false},
    };
    for (const bool box : {true, false}) {
        RigidBody* cube =
            box ? world.addBox(Point(), {1, 1, 1}, 0) : addPolyhedron(world, Point(), {1, 1, 1}, 0);
        for (const auto& c : cases) {
            if (box && !c.onBox)
                continue;
            SCOPED_TRACE(std::string(c.name) + (box ? " of a box" : " of a polyhedron"));
            Character* stick = addStick(c.start, c.axis);
            ASSERT_FALSE(step().empty());
            for (const Touch& touch : touches) {
                EXPECT_NEAR(touch.error, c.distance - 0.11f, 1e-3f);
                EXPECT_TRUE(c.normal == Vector() || isNear(touch.normal, c.normal, 1e-3f));
            }
            world.engine.destroy(stick);
        }
        world.engine.destroy(cube);
    }

    // The sphere sits under the middle of the stick, far from both ends. Its top is at -0.02,
    // which gives an error of 0.02 - 0.11 = -0.09.
    world.addSphere({0.5f, -0.04f, 0}, 0.02f, 0);
    addStick({}, {1, 0, 0});
    ASSERT_EQ(step().size(), 1u);
    EXPECT_TRUE(isNear(touches[0].normal, {0, 1, 0}));
    EXPECT_NEAR(touches[0].error, -0.09f, 1e-5f);
}

TEST_F(CharacterCollision, ACapsuleAcrossANarrowBoxTouchesBothEdgesAsOnAPolyhedron) {
    for (const bool box : {true, false}) {
        SCOPED_TRACE(box ? "box" : "polyhedron");
        const Vector beam(0.1f, 0.5f, 1);
        RigidBody* support =
            box ? world.addBox({0, -0.5f, 0}, beam, 0) : addPolyhedron(world, {0, -0.5f, 0}, beam, 0);
        // The stick spans x from -0.45 to 0.55, so its middle, at 0.05, is over the beam, which
        // reaches from -0.1 to 0.1. It stays balanced on the two edges, and the contacts must keep
        // their spacing of 0.2 in every step, not only in the first.
        Character* stick = addStick({-0.45f, 0.11f, 0.3f}, {1, 0, 0});
        for (int i = 0; i < 60; ++i) {
            ASSERT_EQ(step().size(), 2u) << i;
            EXPECT_NEAR(std::abs(touches[0].point.getX() - touches[1].point.getX()), 0.2f, 0.01f);
        }
        world.engine.destroy(stick);
        world.engine.destroy(support);
    }
}

TEST_F(CharacterCollision, ACrateRestsLevelOnCapsulesThatStickOutBelowIt) {
    world.addFloor();
    for (const float z : {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f})
        addStick({-0.5f, 0.11f, z}, {1, 0, 0});
    // Half extents. In x the crate reaches only to 0.3 while the sticks go on to 0.5, so its edges
    // cross the capsules between their ends; in z it covers all five sticks.
    const Vector crate(0.3f, 0.1f, 0.6f);
    for (const bool box : {true, false}) {
        SCOPED_TRACE(box ? "box" : "polyhedron");
        RigidBody* body =
            box ? world.addBox({0, 0.35f, 0}, crate, 1) : addPolyhedron(world, {0, 0.35f, 0}, crate, 1);
        world.step(300);
        // The sticks' tops are at 0.21, and surfaces rest half an epsilon apart. The default sweeps leave the
        // crate within about a milliradian of level, from one side or the other as the rows come; more sweeps
        // bring it level (200 leave 0.2 mrad).
        EXPECT_NEAR(body->getFrame().getOrigin().getY(), 0.32f, 0.003f);
        EXPECT_TRUE(isNear(body->getFrame().getBase().transform(Vector(0, 1, 0)), {0, 1, 0}, 2e-3f));
        world.engine.destroy(body);
    }
}

TEST_F(CharacterCollision, ALimbThatPiercesAMeshIsPushedBackAndFreesTheNext) {
    addTerrain(world, ElementId::TriangleMesh);
    for (const float side : {1.f, -1.f}) {
        // The first capsule goes through the surface and ends 0.05 beyond it, and the second lies
        // wholly on the far side. Only the first may give a contact, pushing back to the root's
        // side with an error of -0.05 - 0.1 = -0.15; one for the second could push it further
        // away. The other value of side mirrors the pose, so the mesh has to work from below too.
        Bone* root = VEK_NEW Bone("root", Frame(Point(0.05f, 0.5f * side, 0.02f)), 1, nullptr);
        Bone* ankle = VEK_NEW Bone("ankle", Frame(Point(0, -0.55f * side, 0)), 1, root);
        Bone* toe = VEK_NEW Bone("toe", Frame(Point(0.3f, 0, 0)), ankle);
        auto* leg = VEK_NEW Character(root);
        leg->insertGeometry(root, ankle, 0.1f, 1);
        leg->insertGeometry(ankle, toe, 0.1f, 1);
        add(leg);
        ASSERT_EQ(step().size(), 1u);
        EXPECT_EQ(touches[0].body2, root->getRigidBody());
        EXPECT_TRUE(isNear(touches[0].normal, {0, side, 0}));
        EXPECT_NEAR(touches[0].error, -0.15f, 1e-5f);
        world.engine.destroy(leg);
    }
}

TEST_F(CharacterCollision, AMeshIsNoticedAtOnceAfterAJump) {
    addTerrain(world, ElementId::TriangleMesh, 1, 20, [](float x, float) { return x / 2; });
    Character* stick = addStick({3, 4, 1}, {});
    EXPECT_TRUE(step().empty());
    // The ground at x = 3 is at 1.5, so the centre lands 0.1 above it, closer than the radius when
    // measured across the slope. Subtracting the current place makes up for the fall during the
    // first step. The triangles found near the old place are of no use here, yet the contact is
    // due in the very next step.
    stick->translate(Point(3, 1.6f, 1) - placeOf(stick, "root"));
    EXPECT_EQ(step().size(), 1u);
}

TEST_F(CharacterCollision, TrianglesAreUnlockedWhenNoCapsuleNeedsThem) {
    // Each ending is a way for a doll to stop needing the mesh. Sleep comes last because
    // fallsAsleep leaves sleeping and damping switched on in the world.
    const std::pair<const char*, std::function<void(Character*)>> endings[] = {
        {"removal", [&](Character* doll) { world.engine.remove(doll); }},
        {"departure",
         [](Character* doll) {
             doll->translate({0, 50, 0});
         }},
        {"loss of capsules",
         [](Character* doll) {
             for (const Bone* bone : doll->getBones())
                 doll->removeBoneGeometries(bone);
         }},
        {"sleep", [&](Character* doll) { EXPECT_TRUE(fallsAsleep({doll})); }},
    };
    world.module->setDeactivationFlushing(true);

    // So few triangles are never evicted, and fill the first slots.
    const RigidBody* ground = addTerrain(world, ElementId::TriangleMesh, 2);
    const RBTriangleCache& cache =
        itemCast<RBCustomTriangleMeshGeometry>(elementOf(ground)->getGeometry())->getTriangleCache();
    // Adds up the reference counts of the slots in use, so zero means that no triangle is held by
    // anyone.
    const auto countLocks = [&] {
        unsigned locks = 0;
        for (unsigned slot = 0; slot < cache.getCount(); ++slot)
            locks += cache.getRefCount(static_cast<int>(slot));
        return locks;
    };

    for (const auto& [name, end] : endings) {
        Character* doll = add(newHumanoid());
        doll->rotate({-1.4f, 0.1f, 0.1f});
        world.step(40);
        // Shows that the doll did hold triangles, without which the zero after the ending would
        // prove nothing.
        EXPECT_GT(countLocks(), 0u) << name;
        end(doll);
        world.step(2);
        EXPECT_EQ(countLocks(), 0u) << name;
        world.engine.remove(doll);
        delete doll;
    }
}

TEST_F(CharacterCollision, DetectorsThatAHostRegistersTestTheEnds) {
    // Registered before any ground or character is added, so that these detectors handle the pairs
    // from the first step.
    world.engine.registerVolatileInteraction(ElementId::Character, ElementId::HeightField,
                                             CharacterRBHeightFieldDetector());
    world.engine.registerVolatileInteraction(ElementId::Character, ElementId::Box, CharacterRBInteraction());
    for (const ElementId kind : {ElementId::HeightField, ElementId::Box}) {
        RigidBody* ground = addGround(kind);
        // With these detectors the margin of 0.01 belongs to the height field, while the box has
        // none.
        const float restHeight = kind == ElementId::Box ? 0.1f : 0.11f;
        // The ends are at heights -0.02 and 0.05, and each must give its own contact. On the box
        // the errors are -0.12 and -0.05. The contact point is the underside of the capsule's end,
        // 0.05 - 0.1 = -0.05, not a point on the ground.
        Character* stick = addStick({0, -0.02f, 0}, {1, 0.07f, 0});
        ASSERT_EQ(step().size(), 2u);
        EXPECT_NEAR(touches[0].error, -0.02f - restHeight, 1e-5f);
        EXPECT_NEAR(touches[1].error, 0.05f - restHeight, 1e-5f);
        EXPECT_TRUE(isNear(touches[0].normal, {0, 1, 0}));
        EXPECT_TRUE(isNear(touches[1].point, {1, -0.05f, 0}));
        world.engine.destroy(stick);
        world.engine.destroy(ground);
    }
}

} // namespace
} // namespace vek::test
