/*
 * Checks that character XML turns into the right bones, joints, capsules and user data. A test
 * hands a snippet to the reader, looks the items up by name in the engine and reads their state
 * back, in some tests after simulation steps or after a snapshot has been loaded into a second
 * world. Loading a character goes through the fixture, whose helper names it "c". Because that
 * name is shared, a test that loads several such characters renames or destroys the earlier one
 * first.
 */
#include "character/vek_character.h"
#include "character/vek_characterelement.h"
#include "character/vek_charactergeometry.h"
#include "character/vek_characterjointball.h"
#include "character/vek_characterjointhinge.h"
#include "character/vek_charactermodule.h"
#include "reader/vek_readermodule.h"
#include "reader/vek_userdataevent.h"
#include "support/snapshots.h"
#include "support/world.h"

#include <string>

namespace vek::test {
namespace {

// The reader is set by a default member initializer, so it joins the world before the constructor
// body adds the character module.
class CharacterTags : public testing::Test, public World {
protected:
    CharacterTags() { add<CharacterModule>(); }

    // The wrapping root element lets a body hold several elements side by side, such as a geometry
    // followed by the character that refers to it.
    bool load(const std::string& body) {
        return reader->loadXMLFromString(("<vek>" + body + "</vek>").c_str());
    }

    /// The character "c", with the given further attributes and children.
    Character* loadCharacter(const std::string& attributes, const std::string& children) {
        // An ASSERT cannot be used in a function that returns a value, so a failed load is
        // reported and the lookup still runs. The result can be null even after a load that
        // succeeded, for example when the character has no bones.
        EXPECT_TRUE(load("<character name='c' " + attributes + ">" + children + "</character>"))
            << reader->getErrorMessage();
        return itemCast<Character>(engine.find("c"));
    }

    ReaderModule* reader = add<ReaderModule>();
};

// Keeps the order of getElements(). An element of another type would show up as null rather than
// be dropped, so indexes and count still match the character's.
std::vector<const CharacterElement*> elementsOf(const Character* character) {
    std::vector<const CharacterElement*> elements;
    for (const Element* element : character->getElements())
        elements.push_back(itemCast<CharacterElement>(element));
    return elements;
}

TEST_F(CharacterTags, BonesAndJoints) {
    // The root has both an origin and a frame child, and three values are malformed: a mass that
    // is no number, an origin of four numbers and one of two. None of them stops the load.
    const Character* character = loadCharacter("active='false' coordinate='ABSOLUTE'", R"(
        <bone name="root" mass="3" origin="9 9 9">
            <frame origin="1 2 3" rotation="0 0.5 0"/>
            <bone name="ball" mass="heavy" origin="0 1 0 7">
                <balljoint axis="0 2 0" bonevector="0 0 3" coneangle="0.7" twistangle="0.4" maxtwist="0.5"
                           damping="2"/>
                <bone name="tip" simulated="false" origin="1 2"/>
            </bone>
            <bone name="hinge" mass="1" origin="1 0 0">
                <hingejoint axis="0 0 2" hingemin="-0.3" hingemax="0.6" damping="4"/>
            </bone>
            <bone name="rebased" mass="1" origin="1 0 0">
                <hingejoint axis="0 0 1" bonevector="0 1 0" hingemin="-0.5" hingemax="0.5"/>
            </bone>
        </bone>)");
    ASSERT_TRUE(character);
    EXPECT_FALSE(character->isActive());
    EXPECT_EQ(character->getRootBone()->getMass(), 3);
    // The frame child wins over the attribute origin="9 9 9".
    EXPECT_TRUE(
        isNear(character->getRootBone()->getFrame(), Frame(Matrix().rotate({0, 0.5f, 0}), {1, 2, 3})));
    // The fourth number of "0 1 0 7" is ignored. Two numbers, as in tip's origin, are too few, and
    // that bone keeps the default frame.
    EXPECT_EQ(character->getBone("ball")->getFrame(), Frame(Point(0, 1, 0)));
    EXPECT_EQ(character->getBone("ball")->getMass(), 0);
    EXPECT_EQ(character->getBone("tip")->getFrame(), Frame());
    EXPECT_EQ(character->getBone("tip")->getParent(), character->getBone("ball"));
    EXPECT_FALSE(character->getBone("tip")->isSimulated());

    const auto* ball = itemCast<CharacterJointBall>(character->getBone("ball")->getJoint());
    ASSERT_TRUE(ball);
    // Axis and bone vector are given with lengths 2 and 3 and come back as unit vectors.
    EXPECT_TRUE(isNear(ball->getConeLimitDirection(), Vector(0, 1, 0)));
    EXPECT_TRUE(isNear(ball->getBoneVector(), Vector(0, 0, 1)));
    EXPECT_FLOAT_EQ(ball->getConeLimitAngle(), 0.7f);
    // twistangle sets both limits, here -0.4 and 0.4, and maxtwist then replaces the upper one
    // with 0.5.
    EXPECT_FLOAT_EQ(ball->getMinTwistLimitAngle(), -0.4f);
    EXPECT_FLOAT_EQ(ball->getMaxTwistLimitAngle(), 0.5f);
    EXPECT_EQ(ball->getDamping(), 2);

    const auto* hinge = itemCast<CharacterJointHinge>(character->getBone("hinge")->getJoint());
    const auto* rebased = itemCast<CharacterJointHinge>(character->getBone("rebased")->getJoint());
    ASSERT_TRUE(hinge && rebased);
    EXPECT_TRUE(isNear(hinge->getAxis(), Vector(0, 0, 1)));
    EXPECT_FLOAT_EQ(hinge->getMinBend(), -0.3f);
    EXPECT_FLOAT_EQ(hinge->getMaxBend(), 0.6f);
    EXPECT_EQ(hinge->getDamping(), 4);
    // The given bone vector, y, lies a quarter turn about the z axis away from x, and the limit
    // moves by that angle: -0.5 - 1.5708 = -2.0708.
    EXPECT_NEAR(rebased->getMinBend(), -0.5f - halfPi, 1e-3f);
}

// For each joint type, one character relies on the defaults and another spells them out. Both
// limbs must come to rest in the same place.
TEST_F(CharacterTags, AJointLeftAtItsDefaultsActsAsOneWithThemWrittenOut) {
    // A limb sticks out sideways from a fixed root, which is turned so that its x axis is not the world's.
    // Gravity swings the limb down as far as the joint lets it.
    const auto tipOf = [&](const std::string& name, float x, const std::string& joint,
                           const std::string& tip) {
        // The root element is left open, because the limb has to be nested in it to be joined to
        // it. Its closing tag follows the limb in the loadCharacter() call.
        const std::string root = "<bone name='root' mass='1'><frame origin='" + std::to_string(x) +
                                 " 5 0' rotation='0 1.5707964 0'/>";
        // The tip is not simulated. It marks a point on the limb that can be measured, and it is
        // the second end of the capsule.
        const std::string limb = "<bone name='limb' mass='1'>" + joint +
                                 "<bone name='tip' simulated='false' "
                                 "origin='" +
                                 tip + "'/></bone>";
        Character* character =
            loadCharacter("", root + limb + "</bone><geometry bone1='limb' bone2='tip' radius='0.1'/>");
        // Renaming frees "c", so that the next call finds its own character under that name and
        // both can exist at once.
        engine.setName(character, name.c_str());
        // With the root held in place, only the limb moves.
        character->getRootBone()->getRigidBody()->setDynamic(false);
        return character->getBone("tip");
    };
    const struct {
        const char* defaults;
        const char* writtenOut;
        const char* tip;
        // How far the tip ends below the root. The ball joint's limb has length 1 and may tilt 0.4
        // from the horizontal, which gives sin(0.4) = 0.389. The hinge has no limits here, so its
        // tip hangs the full length 1 below. That tip lies along z because a point on the hinge's
        // x axis would not move at all.
        float drop;
    } joints[] = {
        {"<balljoint coneangle='0.4' damping='1'/>",
         "<balljoint coneangle='0.4' damping='1' axis='1 0 0' bonevector='1 0 0'/>", "1 0 0", std::sin(0.4f)},
        {"<hingejoint damping='1'/>", "<hingejoint damping='1' axis='1 0 0'/>", "0 0 1", 1},
    };
    for (const auto& joint : joints) {
        const Bone* left = tipOf("left", 0, joint.defaults, joint.tip);
        const Bone* right = tipOf("right", 10, joint.writtenOut, joint.tip);
        step(240);
        // The roots stand 10 apart, so each reach is measured from its own root before the two are
        // compared.
        const Vector leftReach = left->getAbsoluteFrame().getOrigin() - Point(0, 5, 0);
        const Vector rightReach = right->getAbsoluteFrame().getOrigin() - Point(10, 5, 0);
        EXPECT_TRUE(isNear(leftReach, rightReach, 0.02f)) << joint.defaults;
        EXPECT_NEAR(rightReach.getY(), -joint.drop, 0.05f) << joint.writtenOut;
        // The next joint uses both names again.
        engine.destroy("left");
        engine.destroy("right");
    }
}

TEST_F(CharacterTags, AbsoluteCoordinatesAndShapesIgnoreEnclosingFrames) {
    ASSERT_TRUE(load(R"(
        <rbspheregeometry name="ball" radius="0.1"/>
        <frame origin="50 0 0"><character name="c" coordinate="absolute">
            <bone name="a" mass="1" origin="0 1 0"><bone name="b" mass="1" origin="0 3 0">
                <characterrbelement geometry="ball" layer="6"><frame origin="1 0 0"/></characterrbelement>
                <characterrbelement geometry="ball" layer="false" blockinteractions="false"/>
            </bone></bone>
        </character></frame>)"));
    const Bone* bone = itemCast<Character>(engine.find("c"))->getBone("b");
    // Neither the enclosing frame nor the parent bone adds to the position. Relative coordinates
    // would give a height of 1 + 3 = 4 and a shift of 50 along x.
    EXPECT_TRUE(isNear(bone->getAbsoluteFrame().getOrigin(), {0, 3, 0}));
    ASSERT_EQ(bone->getRBElementCount(), 2u);
    // The frame inside the element is its offset from the bone, so the enclosing 50 does not show
    // up here either.
    EXPECT_EQ(bone->getRBElementFrame(0), Frame(Point(1, 0, 0)));
    EXPECT_EQ(bone->getRBElement(0)->getInteractionLayer(), 6u);
    // The word "false" is accepted as a layer and means 0.
    EXPECT_EQ(bone->getRBElement(1)->getInteractionLayer(), 0u);
    // Element 0 has no blockinteractions attribute, so this is the default.
    EXPECT_TRUE(bone->areRBElementInteractionsBlocked(0));
    EXPECT_FALSE(bone->areRBElementInteractionsBlocked(1));
}

TEST_F(CharacterTags, EachElementGetsItsOwnCapsulesAndKeepsThemThroughASnapshot) {
    ASSERT_TRUE(load("<rbmaterial name='skin'/>"));
    Character* original = loadCharacter("", R"(
        <bone name="a" mass="1"><bone name="b" mass="1" origin="1 0 0">
            <bone name="c" mass="1" origin="1 0 0"/>
        </bone></bone>
        <geometry bone1="a" bone2="b" radius="0.125"/>
        <characterelement layer="2" material="skin">
            <geometry bone1="a" bone2="b" radius="0.25" collisiongroupmask="5"/>
        </characterelement>
        <characterelement layer="4294967295" material="unknown">
            <geometry bone1="b" bone2="c" radius="0.375"/>
        </characterelement>)");
    ASSERT_TRUE(original);
    // Index 0 is the element that holds the geometry written directly under the character, so the
    // two characterelement tags follow at 1 and 2.
    EXPECT_EQ(elementsOf(original)[1]->getMaterial(), engine.find("skin"));
    // A material name that matches nothing is no error: the element falls back to the character's
    // material.
    EXPECT_EQ(elementsOf(original)[2]->getMaterial(), original->getMaterial());
    original->synchronize(0);

    // Each of the two joints is saved once, in its bone's record.
    const Bytes snapshot = saveAll(engine);
    // A string gives access to find(), and building it from iterators keeps the zero bytes in the
    // snapshot.
    const std::string text(snapshot.begin(), snapshot.end());
    // The explicit length is needed because the ID starts with zero bytes, at which a plain C
    // string would end.
    const std::string ballClassID("\0\0\x1F\x4E", 4);
    unsigned jointCount = 0;
    for (auto at = text.find(ballClassID); at != text.npos; at = text.find(ballClassID, at + 1))
        ++jointCount;
    EXPECT_EQ(jointCount, 2u);

    // The second world never sees the XML, so whatever is found in it came out of the snapshot.
    World other;
    other.add<CharacterModule>();
    loadAll(snapshot, other.engine);
    // Stepping first shows that the loaded character can be simulated, and that its capsules
    // outlast that too.
    other.step(60);
    const auto* copy = itemCast<Character>(other.engine.find("c"));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->getBone("c")->getJoint()->isInserted());

    // The first row holds the defaults: layer 1 and a mask with all bits set. The last layer,
    // 4294967295, is the largest 32-bit value and must not be clipped or turned negative on the
    // way.
    const struct {
        unsigned layer;
        float radius;
        unsigned mask;
    } expected[] = {{1, 0.125f, ~0u}, {2, 0.25f, 5}, {~0u, 0.375f, ~0u}};
    const auto elements = elementsOf(copy);
    ASSERT_EQ(elements.size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(elements[i]->getInteractionLayer(), expected[i].layer);
        ASSERT_EQ(elements[i]->getGeometries().getCount(), 1u);
        EXPECT_EQ(elements[i]->getGeometries()[0]->getRadius(), expected[i].radius);
        EXPECT_EQ(elements[i]->getGeometries()[0]->getCollisionGroupMask(), expected[i].mask);
    }
}

TEST_F(CharacterTags, UserDataReachesBonesFirstAndStopsWithTheCharacter) {
    const std::string children = R"(
        <userdata>whole</userdata>
        <bone name="a"><userdata>one</userdata><userdata>two</userdata>
            <bone name="b"><userdata>inner</userdata></bone>
        </bone>)";
    std::string heard;
    bool destroys = false;
    // The item of an event is either a bone or the character itself, and a failed cast to Bone
    // tells them apart.
    Listener<UserDataEvent> listener([&](UserDataEvent& event) {
        const auto* bone = itemCast<Bone>(event.getItem());
        heard += std::string(bone ? bone->getName() : "character") + "=" + event.getUserData() + ";";
        if (destroys)
            engine.destroy("c");
    });
    reader->setUserDataEventHandler(&listener);

    // Without a bone there is no character, although the load succeeds, and its user data is not
    // reported: "boneless" is missing from the text expected below.
    EXPECT_FALSE(loadCharacter("", "<userdata>boneless</userdata>"));
    engine.destroy(loadCharacter("", children));
    // Inner bones come before outer ones and the character comes last. The two userdata tags of
    // bone a are joined by a space into one event.
    EXPECT_EQ(heard, "b=inner;a=one two;character=whole;");

    heard.clear();
    // The handler now destroys the character during the first event. The reader must then drop the
    // events for a and for the character, and the load still has to count as successful.
    destroys = true;
    EXPECT_FALSE(loadCharacter("", children));
    EXPECT_EQ(heard, "b=inner;");
}

TEST_F(CharacterTags, MalformedCharactersAreSurvivedOrRefused) {
    addFloor();
    ASSERT_TRUE(load("<rbspheregeometry name='ball' radius='0.1'/>"));
    // The flag tells whether the load succeeds. Bad structure is tolerated: duplicate or unknown
    // bone names, a second root bone, a zero axis. Limits of 1e30 pass because they fit a float,
    // whereas 1e99 exceeds its maximum of about 3.4e38 and is refused. A material that names an
    // item of another type is refused too, unlike a name that matches nothing.
    const std::pair<const char*, bool> cases[] = {
        {"<bone><bone><bone/></bone></bone><geometry radius='1'/>", true},
        {"<bone name='a'><bone name='a'><bone name='A'/></bone></bone>", true},
        {"<bone name='a'/><geometry bone1='a' bone2='x'/>"
         "<characterelement><geometry bone1='y' bone2='a'/></characterelement>",
         true},
        {"<bone name='a'><bone name='b' origin='1 0 0'>"
         "<hingejoint axis='0 0 1' bonevector='0 1 0' hingemin='-1e30' hingemax='1e30'/></bone></bone>",
         true},
        {"<bone name='a'><bone name='b'><balljoint axis='0 0 0' coneangle='0.1' mintwist='1e30' "
         "maxtwist='1e30'/></bone></bone><geometry bone1='a' bone2='b' radius='0.1'/>",
         true},
        {"<bone name='a'/><bone name='stray'><characterrbelement geometry='ball'/></bone>", true},
        {"<bone name='a'/><characterelement material='ball'/>", false},
        {"<bone name='a'><characterrbelement/></bone>", false},
        {"<bone name='a'><characterrbelement geometry='ball'/><tail/></bone>", false},
        {"<bone name='a' mass='1e99'/>", false},
        {"<bone name='a'><bone name='b'><balljoint twistangle='1e99'/></bone></bone>", false},
        {"<bone name='a'><bone name='b'><hingejoint hingemin='-1e99'/></bone></bone>", false},
        {"<bone name='a'><bone name='b'/></bone><geometry bone1='a' bone2='b' radius='1e99'/>", false},
    };
    for (const auto& [children, loads] : cases) {
        EXPECT_EQ(load(std::string("<character name='c'>") + children + "</character>"), loads) << children;
        // Some oddities, such as extreme limits, matter only once the joints are solved, so each
        // case is also simulated.
        step(5);
        // A refused load must leave no "c" behind, so destroy() has to fail exactly then. After an
        // accepted one it frees the name for the next case.
        EXPECT_EQ(engine.destroy("c"), loads) << children;
    }
}

TEST_F(CharacterTags, ExampleRagDollFallsOnTheFloorAndSleeps) {
    allowSleep();
    setDamping(0.1f);
    // The path is joined at compile time, so VEK_EXAMPLE_SCENES has to be a string literal.
    ASSERT_TRUE(reader->loadXMLFromFile(VEK_EXAMPLE_SCENES "/ragdoll.xml")) << reader->getErrorMessage();
    const auto* doll = itemCast<Character>(engine.find("doll"));
    ASSERT_TRUE(doll);
    step(360);
    EXPECT_FALSE(doll->isActive());
    for (const Bone* bone : doll->getBones()) {
        // The bounds catch a bone that has sunk into the floor as well as a doll that stays
        // upright or hangs in the air.
        EXPECT_GT(bone->getAbsoluteFrame().getOrigin()[1], 0.03f) << bone->getName();
        EXPECT_LT(bone->getAbsoluteFrame().getOrigin()[1], 0.6f) << bone->getName();
    }
}

} // namespace
} // namespace vek::test
