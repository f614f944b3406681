/*
 * Checks how scene text becomes materials, geometries, bodies and joints, and how bad text is
 * refused. The scenes are loaded through one fixture, which wraps a fragment in the root tag, and
 * the results are then looked up by name in the engine. The joint scene is a shared string with
 * one checking function, applied in turn to the loaded joints, to a saved and reloaded engine and
 * to clones. Shapes are checked by casting a ray at them. Failing scenes must leave the number of
 * items in the engine as it was.
 */
#include "reader/vek_readermodule.h"
#include "rigidbody/vek_rbangularjointlimit.h"
#include "rigidbody/vek_rbangularmotor.h"
#include "rigidbody/vek_rbangularspringdamper.h"
#include "rigidbody/vek_rbballjoint.h"
#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"
#include "rigidbody/vek_rbfixedjoint.h"
#include "rigidbody/vek_rbfixedorientationjoint.h"
#include "rigidbody/vek_rbhingejoint.h"
#include "rigidbody/vek_rblinearjointlimit.h"
#include "rigidbody/vek_rblinearmotor.h"
#include "rigidbody/vek_rbprismaticjoint.h"
#include "rigidbody/vek_rbslidingjoint.h"
#include "rigidbody/vek_rbspringdamper.h"
#include "rigidbody/vek_rbtrianglemeshgeometry.h"
#include "support/snapshots.h"
#include "support/world.h"

#include <string>

namespace vek::test {
namespace {

// Holds a world with a reader in its engine. The world must be declared before the reader, whose
// initializer adds it to that world.
struct RigidBodyScenes : testing::Test {
    bool load(const std::string& body) {
        return reader->loadXMLFromString(("<vek>\n" + body + "</vek>").c_str());
    }

    template <typename T = RigidBody>
    T* get(const char* name) {
        // Gives null if the name is unknown or the item has another class.
        return itemCast<T>(world.engine.find(name));
    }

    World world;
    ReaderModule* reader = world.add<ReaderModule>();
};

TEST_F(RigidBodyScenes, BodiesAndMaterials) {
    ASSERT_TRUE(load(R"(
        <rbmaterial name="ice" nominalstaticfriction="0.2" nominaldynamicfriction="0.1" nominalrestitution="0.3"/>
        <rbmaterial name="rubber"/>
        <rbmaterialinteraction material1="ice" material2="rubber" staticfriction="0.7" dynamicfriction="0.6"/>
        <rbboxgeometry name="box" xsize="1" height="2" length="3"/>
        <frame origin="10 0 0">
            <rigidbody name="a" dynamic="true" mass="12" type="7.9" velocity="1 2 3" angularvelocity="4 5 6">
                <frame origin="0 1 0"/>
                <rbelement geometry="box" material="ice" layer="0xFFFFFFFF"/>
            </rigidbody>
        </frame>
        <rigidbody name="copy" ref="a" mass="24"/>
        <rigidbody name="static" active="true" inertia="1 2 3 0.1 0.2 0.3"/>
        <rigidbody name="unturnable" dynamic="true" inertia="0"/>)"))
        << reader->getErrorMessage();

    const RigidBody* a = get("a");
    EXPECT_TRUE(a->isDynamic() && a->isActive());
    // A fraction is cut off and not rounded: 7.9 becomes 7.
    EXPECT_EQ(a->getType(), 7u);
    // The frame around the body and the frame inside it add up: (10, 0, 0) and (0, 1, 0).
    EXPECT_EQ(a->getOrigin(), Point(10, 1, 0));
    EXPECT_EQ(a->getVelocity(), Vector(1, 2, 3));
    EXPECT_EQ(a->getAngularVelocity(), Vector(4, 5, 6));
    // The sizes 1, 2 and 3 are half extents. With mass 12 the moments are 12 / 3 * (4 + 9) = 52, 4
    // * (1 + 9) = 40 and 4 * (1 + 4) = 20.
    EXPECT_TRUE(isNear(a->getInertiaTensor().getMatrix(), InertiaTensor(52, 40, 20).getMatrix(), 1e-4f));
    // The highest 32-bit value, which a detour through a signed integer or a float would not carry
    // over exactly.
    EXPECT_EQ(elementOf(a)->getInteractionLayer(), 0xFFFFFFFF);

    const RigidBody* copy = get("copy");
    // A body made by ref keeps the place, shapes and material of its model but starts at rest. Its
    // own mass of 24 replaces 12 and so doubles the inertia.
    EXPECT_EQ(copy->getOrigin(), a->getOrigin());
    EXPECT_EQ(copy->getVelocity(), Vector());
    EXPECT_TRUE(isNear(copy->getInertiaTensor().getMatrix(), InertiaTensor(104, 80, 40).getMatrix(), 1e-4f));
    EXPECT_EQ(elementOf(copy)->getMaterial(), get<RBMaterial>("ice"));

    // A body that is not dynamic stays inactive even though its tag asks for active="true".
    EXPECT_FALSE(get("static")->isActive());
    // Six numbers are the three diagonal elements followed by the three off the diagonal. The
    // single 0 of the next body gives a zero tensor.
    EXPECT_EQ(get("static")->getInertiaTensor().getMatrix(),
              InertiaTensor(1, 2, 3, 0.1f, 0.2f, 0.3f).getMatrix());
    EXPECT_TRUE(get("unturnable")->getInertiaTensor().isZero());

    const auto mix = [&](const char* other) {
        float values[3];
        // The values arrive as dynamic friction, static friction and restitution, whatever the
        // order of the attributes.
        world.module->getMaterialProperties(get<RBMaterial>("ice"), get<RBMaterial>(other), values,
                                            values + 1, values + 2);
        return Vector(values);
    };
    // Ice on ice has no entry of its own and mixes the nominal values: 0.1 * 0.1, 0.2 * 0.2 and
    // 0.3 + 0.3.
    EXPECT_TRUE(isNear(mix("ice"), {0.01f, 0.04f, 0.6f}));
    // Ice on rubber uses the explicit entry. Its restitution was not given and is read as 1.
    EXPECT_TRUE(isNear(mix("rubber"), {0.6f, 0.7f, 1}));
}

TEST_F(RigidBodyScenes, EveryShapeGetsItsElementAndItsSize) {
    // The rest field holds the remaining attributes, the closing bracket of the tag and the
    // content. The top field is the height of the surface above the geometry's origin, for example
    // 2 + 1 = 3 for the capsule, whose extent excludes the radius. Stray numbers at the end of a
    // list, such as the lone 9 after four vertices, are ignored.
    const struct {
        const char* tag;
        const char* rest;
        ElementId id;
        float top;
    } shapes[] = {
        {"rbspheregeometry", R"(radius="2">)", ElementId::Sphere, 2},
        {"rbcapsulegeometry", R"(radius="1" extent="0 2 0">)", ElementId::Capsule, 3},
        {"rbboxgeometry", R"(corner="1 4 1">)", ElementId::Box, 4},
        {"rbconvexpolyhedrongeometry",
         "><vertices>-1 5 -1  -1 5 3  3 5 -1  0 0 0  9</vertices>"
         "<polygons>0 1 2 -1  0 3 1 -1  1 3 2 -1  2 3 0</polygons>",
         ElementId::ConvexPolyhedron, 5},
        {"rbheightfieldgeometry", R"(xresolution="3" zresolution="2" xsize="4" zsize="4">5 6 7 5 6 7 )",
         ElementId::HeightField, 6},
        {"rbtrianglemeshgeometry",
         "><vertices>-1 7 -1  -1 7 3  3 7 -1</vertices><triangles>0 1 -1 2 0</triangles>",
         ElementId::CustomTriangleMesh, 7},
    };
    for (const auto& shape : shapes) {
        const std::string tag = shape.tag;
        // The geometry takes its tag as its name, so the body in the same text can refer to it.
        ASSERT_TRUE(load("<" + tag + " name='" + tag + "' " + shape.rest + "</" + tag + ">" +
                         "<rigidbody name='body'><rbelement geometry='" + tag +
                         "'><frame origin='0 10 0'/></rbelement></rigidbody>"))
            << reader->getErrorMessage();
        world.step();
        EXPECT_EQ(elementOf(get("body"))->getElementId(), shape.id) << tag;
        Point hit;
        // The ray falls slightly beside the axis, so it does not run exactly along an edge or
        // through a vertex. On the height field, whose middle column is 6, the offset changes the
        // height far less than the tolerance.
        EXPECT_TRUE(world.module->raycast({0.001f, 30, 0.002f}, Direction(0, -1, 0), nullptr, &hit)) << tag;
        // The element's own frame lifts the shape by 10.
        EXPECT_NEAR(hit.getY(), 10 + shape.top, 0.01f) << tag;
        // The next round uses the same name, and its ray must not meet this body.
        world.engine.destroy("body");
    }
}

TEST_F(RigidBodyScenes, MeshMaterials) {
    const auto mesh = [](const std::string& name, const std::string& triangles) {
        // The material tag comes after the triangles and maps the number 5, used in the triangle
        // list, to an item by name.
        return "<rbtrianglemeshgeometry name='" + name + "'><vertices>0 0 0  0 0 1  1 0 0  1 0 1</vertices>" +
               triangles + "<material id='5' rbmaterial='mud'/></rbtrianglemeshgeometry>";
    };
    // With material='true' a triangle takes four numbers, the last being a material number;
    // without it, three.
    ASSERT_TRUE(load("<rbmaterial name='mud'/>" +
                     mesh("with", "<triangles material='true'>0 1 2 5  1 3 2 7</triangles>") +
                     mesh("without", "<triangles>0 1 2</triangles>")));
    EXPECT_EQ(get<RBTriangleMeshGeometry>("with")->getTriangleMaterial(0), get<RBMaterial>("mud"));
    // No material tag defines 7, so the second triangle has none, and loading still succeeds.
    EXPECT_EQ(get<RBTriangleMeshGeometry>("with")->getTriangleMaterial(1), nullptr);
    // A material tag alone is not enough: without numbers in the triangle list the mesh keeps no
    // materials.
    EXPECT_FALSE(get<RBTriangleMeshGeometry>("without")->hasTriangleMaterials());
}

const std::string jointScene = [] {
    // The bodies stand at the world's origin, so local and world coordinates agree. The frame
    // turns by a quarter about z and shifts by 10, taking a point (x, y, 0) to (10 - y, x, 0) and
    // an axis (x, y, 0) to (-y, x, 0).
    std::string scene = "<rigidbody name='a'/><rigidbody name='b' dynamic='true' inertia='1'/>"
                        "<frame origin='10 0 0' rotation='0 0 1.5707964'>";
    // The attributes for the two bodies are appended in the loop. Distinct numbers for the joints
    // make a mix-up visible.
    for (const char* joint : {
             "rbballjoint name='ball' point='1 0 0' breakthreshold='1' blockinteractions='false'",
             "rbhingejoint name='hinge' point='2 0 0' axis='0 3 0' breakthreshold='2' "
             "linearbreakthreshold='3'",
             "rbslidingjoint name='sliding' axis='1 0 0' angularbreakthreshold='4'",
             "rbprismaticjoint name='prismatic' point='3 0 0' breakthreshold='5'",
             "rbfixedjoint name='fixed' point='4 0 0' linearbreakthreshold='6'",
             "rbfixedorientationjoint name='orientation' breakthreshold='7'",
             "rbangularjointlimit name='cone' axis1='1 0 0' axis2='0 0 2' maxangle='0.5' breakthreshold='8'",
             "rblinearjointlimit name='rope' point1='5 0 0' point2='6 0 0' maxdistance='9'",
             "rbangularmotor name='spinner' axis='1 0 0' angularvelocity='10' maxtorque='11'",
             "rblinearmotor name='pusher' axis='0 1 0' velocity='12' maxforce='13'",
             "rbspringdamper name='spring' point2='7 0 0' k='14' d='15' restlength='16' breaklength='17' "
             "mode='fast'",
             "rbangularspringdamper name='torsion' axis1='2 0 0' k='18' d='19' breakangle='3' mode='Fast'",
         })
        scene += std::string("<") + joint + " body1='a' body2='b'/>";
    return scene + "</frame>";
}();

/// `find` gives the item of a name in `jointScene`, or a copy of it.
void expectJointsOfScene(const std::function<Item*(const char*)>& find) {
    // A missing joint or one of the wrong class would give null here and crash the test at the
    // next line; the same holds for the other lookups below.
    const auto* ball = itemCast<RBBallJoint>(find("ball"));
    // The point (1, 0, 0) lands at (10, 1, 0) under the turned frame.
    EXPECT_TRUE(isNear(ball->getLocalPoint2(), {10, 1, 0}));
    EXPECT_TRUE(ball->getBreakThreshold() == 1 && !ball->getBlockInteractions());

    const auto thresholds = [](const RBLockingJoint* joint) {
        // Linear first, angular second, as the expected pairs below are written.
        return std::pair(joint->getLinearBreakThreshold(), joint->getAngularBreakThreshold());
    };
    const auto* hinge = itemCast<RBHingeJoint>(find("hinge"));
    // The axis (0, 3, 0) is turned to (-3, 0, 0) and stored with unit length.
    EXPECT_TRUE(isNear(hinge->getLocalPoint1(), {10, 2, 0}) && isNear(hinge->getLocalAxis2(), {-1, 0, 0}));
    EXPECT_TRUE(hinge->getBlockInteractions());
    // The general threshold 2 holds for both kinds of load, but the linear one has its own value,
    // 3, which takes precedence.
    EXPECT_EQ(thresholds(hinge), std::pair(3.f, 2.f));
    const auto* sliding = itemCast<RBSlidingJoint>(find("sliding"));
    // No point was given, and the default is the body's origin itself, not that origin moved by
    // the surrounding frame. The prismatic joint's missing axis likewise stays at (1, 0, 0).
    EXPECT_TRUE(isNear(sliding->getLocalPoint1(), {0, 0, 0}) && isNear(sliding->getLocalAxis1(), {0, 1, 0}));
    // Only the angular threshold was given, so the linear one stays at maxFloat, which stands for
    // no limit.
    EXPECT_EQ(thresholds(sliding), std::pair(maxFloat, 4.f));
    const auto* prismatic = itemCast<RBPrismaticJoint>(find("prismatic"));
    EXPECT_TRUE(isNear(prismatic->getLocalPoint2(), {10, 3, 0}) &&
                isNear(prismatic->getLocalAxis2(), {1, 0, 0}));
    EXPECT_EQ(thresholds(prismatic), std::pair(5.f, 5.f));
    const auto* fixed = itemCast<RBFixedJoint>(find("fixed"));
    EXPECT_TRUE(isNear(fixed->getLocalPoint1(), {10, 4, 0}));
    EXPECT_EQ(thresholds(fixed), std::pair(6.f, maxFloat));
    EXPECT_EQ(itemCast<RBFixedOrientationJoint>(find("orientation"))->getBreakThreshold(), 7);

    const auto* cone = itemCast<RBAngularJointLimit>(find("cone"));
    // The second axis lies along z, so the quarter turn leaves its direction alone, and only its
    // length drops from 2 to 1.
    EXPECT_TRUE(isNear(cone->getLocalAxis1(), {0, 1, 0}) && isNear(cone->getLocalAxis2(), {0, 0, 1}));
    // Nothing was said about interactions, and unlike the hinge this limit does not block them by
    // default.
    EXPECT_TRUE(cone->getMaximumAngle() == 0.5f && cone->getBreakThreshold() == 8 &&
                !cone->getBlockInteractions());
    const auto* rope = itemCast<RBLinearJointLimit>(find("rope"));
    EXPECT_TRUE(isNear(rope->getLocalPoint1(), {10, 5, 0}) && isNear(rope->getLocalPoint2(), {10, 6, 0}));
    EXPECT_TRUE(rope->getMaximumDistance() == 9 && rope->getBreakThreshold() == maxFloat);

    const auto* spinner = itemCast<RBAngularMotor>(find("spinner"));
    EXPECT_TRUE(isNear(spinner->getLocalAxis2(), {0, 1, 0}));
    EXPECT_TRUE(spinner->getAngularVelocity() == 10 && spinner->getMaximumTorque() == 11);
    const auto* pusher = itemCast<RBLinearMotor>(find("pusher"));
    EXPECT_TRUE(isNear(pusher->getLocalAxis1(), {-1, 0, 0}));
    EXPECT_TRUE(pusher->getLinearVelocity() == 12 && pusher->getMaximumForce() == 13);

    const auto* spring = itemCast<RBSpringDamper>(find("spring"));
    EXPECT_TRUE(isNear(spring->getLocalPoint2(), {10, 7, 0}));
    EXPECT_TRUE(spring->getK() == 14 && spring->getD() == 15 && spring->getLength() == 16 &&
                spring->getBreakLength() == 17);
    EXPECT_EQ(spring->getSimulationMode(), RBJoint::SimulationMode::Fast);
    const auto* torsion = itemCast<RBAngularSpringDamper>(find("torsion"));
    // The axes of this joint keep their length: (2, 0, 0) becomes (0, 2, 0). The one not given
    // stays zero and is not replaced by a unit axis.
    EXPECT_TRUE(isNear(torsion->getLocalAxis1(), {0, 2, 0}) && isNear(torsion->getLocalAxis2(), {0, 0, 0}));
    EXPECT_TRUE(torsion->getK() == 18 && torsion->getD() == 19 && torsion->getBreakAngle() == 3);
    // The mode is compared with its case. "Fast" is not "fast", so the joint stays at the default,
    // Stable, without an error.
    EXPECT_EQ(torsion->getSimulationMode(), RBJoint::SimulationMode::Stable);
}

TEST_F(RigidBodyScenes, EveryJointIsReadClonedAndSaved) {
    ASSERT_TRUE(load(jointScene)) << reader->getErrorMessage();
    expectJointsOfScene([&](const char* name) { return world.engine.find(name); });

    World other;
    // Saved before the clones are added below, so the other engine gets a single joint for each
    // name.
    loadAll(saveAll(world.engine), other.engine);
    expectJointsOfScene([&](const char* name) { return other.engine.find(name); });
    // The clones go into the same world and carry the same names as their originals. That causes
    // no confusion because the checking function asks for each name once.
    expectJointsOfScene([&](const char* name) { return world.insert(world.engine.find(name)->clone()); });
}

TEST_F(RigidBodyScenes, DamagedJointsDoNoHarm) {
    ASSERT_TRUE(load(jointScene));
    // Takes one locking joint and one joint limit, saves them and replays the damaged data. The
    // engines need a module with a solver, and then a time step, so that what was read is also
    // used and not merely loaded.
    for (const char* name : {"prismatic", "cone"}) {
        expectSurvivesDamage(
            saveItem(world.engine.find(name)),
            [](Engine& engine) { engine.insert(VEK_NEW RigidBodyModule(VEK_NEW HarvaneSolver)); },
            [](Engine& engine) { engine.simulate(World::dt); });
    }
}

TEST_F(RigidBodyScenes, WhatCannotBeUsedFailsTheLoadAndLeavesNothing) {
    // One item of each of three classes, so that the cases below can refer to something that
    // exists but has the wrong class.
    ASSERT_TRUE(load("<rbmaterial name='m'/><rbspheregeometry name='g'/><rigidbody name='b'/>"));
    const unsigned itemCount = world.engine.getItems().getCount();
    // Pairs a scene with a text its error must contain. A type of 5e9 exceeds 32 bits, and 2e9 by
    // 2e9 heights must be found too many for the text before the product can overflow a small
    // integer. The two solids refused for their faces are closed: one repeats a vertex, so a face
    // has no area, and the other has its four vertices in the plane z = 0. The vertex at 5e20 is
    // refused although no triangle uses it.
    const std::pair<std::string, std::string> cases[] = {
        {"<rigidbody ref='nobody'/>", "'nobody'"},
        {"<rigidbody ref='m'/>", "'m'"},
        {"<rigidbody ref='b' inertia='1 2 3 4'/>", "'inertia'"},
        {"<rigidbody velocity='1 2'/>", "'velocity'"},
        {"<rigidbody type='5e9'/>", "'type'"},
        {"<rigidbody><rbelement geometry='g'/><rbelement/></rigidbody>", "'geometry'"},
        {"<rigidbody><rbelement geometry='m'/></rigidbody>", "'m'"},
        {"<rigidbody><rbelement geometry='g' material='b'/></rigidbody>", "'b'"},
        {"<rbmaterial><nonsense/></rbmaterial>", "Unrecognized tag"},
        {"<rbmaterialinteraction material1='m' material2='g'/>", "'g'"},
        {"<rbballjoint body1='b' body2='m'/>", "'m'"},
        {"<rbhingejoint body1='b' body2='b' axis='1 0'/>", "'axis'"},
        {"<rbheightfieldgeometry xresolution='1' zresolution='1'>1 2</rbheightfieldgeometry>",
         "Too many heights"},
        {"<rbheightfieldgeometry xresolution='2e9' zresolution='2e9'>1 2</rbheightfieldgeometry>",
         "Too few heights"},
        {"<rbheightfieldgeometry xresolution='-2'/>", "'xresolution'"},
        {"<rbconvexpolyhedrongeometry><vertices>0 0 0 1 0 0 1 1 0 0 1 0</vertices><polygons>0 1 2 -1 2 3 "
         "0</polygons></rbconvexpolyhedrongeometry>",
         "closed"},
        {"<rbconvexpolyhedrongeometry><vertices>0 0 0 1 0 0 0 2 0 1 0 0</vertices><polygons>0 2 1 -1 0 1 3 "
         "-1 0 3 2 -1 1 2 3 -1</polygons></rbconvexpolyhedrongeometry>",
         "faces have area"},
        {"<rbconvexpolyhedrongeometry><vertices>0 0 0 1 0 0 0 1 0 0.2 0.2 0</vertices><polygons>0 2 1 -1 0 1 "
         "3 -1 0 3 2 -1 1 2 3 -1</polygons></rbconvexpolyhedrongeometry>",
         "faces have area"},
        {"<rbtrianglemeshgeometry><vertices>0 0 0</vertices><triangles>0 1 "
         "2</triangles></rbtrianglemeshgeometry>",
         "missing vertex"},
        {"<rbtrianglemeshgeometry><vertices>0 0 0 1 0 0 0 0 1 5e20 0 0</vertices><triangles>0 1 "
         "2</triangles></rbtrianglemeshgeometry>",
         "2^30"},
        {"<rbheightfieldgeometry xresolution='2' zresolution='2' xsize='1' zsize='1'>0 0 0 "
         "-2e9</rbheightfieldgeometry>",
         "2^30"},
        // A single number that is not finite is refused as one in a list is.
        {"<rbspheregeometry radius='1e99'/>", "Number out of range in 'radius'"},
        {"<rbcapsulegeometry radius='-1e99'/>", "Number out of range in 'radius'"},
        {"<rbboxgeometry corner='1 1 1' xsize='1e99'/>", "Number out of range in 'xsize'"},
        {"<rbheightfieldgeometry xresolution='2' zresolution='2' xsize='1e99'>1 2 3 "
         "4</rbheightfieldgeometry>",
         "Number out of range in 'xsize'"},
        {"<rigidbody dynamic='true' mass='1e99'/>", "Number out of range in 'mass'"},
        {"<rigidbody dynamic='true' inertia='1e99'/>", "Number out of range in 'inertia'"},
        {"<rigidbody dynamic='true' inertia='1 1e99 1'/>", "Number out of range in 'inertia'"},
        {"<rbmaterial nominaldynamicfriction='1e99'/>", "Number out of range in 'nominaldynamicfriction'"},
        {"<rbmaterialinteraction material1='m' material2='m' restitution='1e99'/>",
         "Number out of range in 'restitution'"},
        {"<rbhingejoint body1='b' body2='b' angularbreakthreshold='1e99'/>",
         "Number out of range in 'angularbreakthreshold'"},
        {"<rbangularmotor body1='b' body2='b' angularvelocity='1e99'/>",
         "Number out of range in 'angularvelocity'"},
        {"<rbspringdamper body1='b' body2='b' k='1e99'/>", "Number out of range in 'k'"},
        // Nor can a shape be of a size below nothing, or a body of a mass below nothing.
        {"<rbspheregeometry radius='-0.5'/>", "Number out of range in 'radius'"},
        {"<rbcapsulegeometry radius='-0.5' extent='0 1 0'/>", "Number out of range in 'radius'"},
        {"<rbboxgeometry xsize='-1' ysize='1' zsize='1'/>", "Number out of range in 'xsize'"},
        {"<rbboxgeometry height='-0.5'/>", "Number out of range in 'height'"},
        {"<rbboxgeometry corner='1 -1 1'/>", "Number out of range in 'corner'"},
        {"<rbheightfieldgeometry xresolution='2' zresolution='2' xsize='-4' zsize='4'>1 2 3 "
         "4</rbheightfieldgeometry>",
         "Number out of range in 'xsize'"},
        {"<rbheightfieldgeometry xresolution='2' zresolution='2' xsize='4' zsize='0'>1 2 3 "
         "4</rbheightfieldgeometry>",
         "Number out of range in 'zsize'"},
        {"<rigidbody dynamic='true' mass='-1'/>", "Number out of range in 'mass'"},
    };
    for (const auto& [scene, complaint] : cases) {
        EXPECT_FALSE(load(scene)) << scene;
        const std::string message = reader->getErrorMessage();
        const std::size_t place = message.find(" at line 2: ");
        EXPECT_NE(place, std::string::npos) << message;
        // The complaint must stand before the place, so that a match in the text after it does not
        // count.
        EXPECT_LT(message.find(complaint), place) << message;
        // Whatever the reader had created before it met the error, such as the body around a
        // faulty element, must be gone again.
        EXPECT_EQ(world.engine.getItems().getCount(), itemCount) << scene;
    }
    // Outside a body the element has nothing to belong to, yet that is no reason to fail the load.
    EXPECT_TRUE(load("<rbelement geometry='g'/>")) << "A stray element is dropped.";
    // As in code, nothing at all is a point, a segment, a flat box or an infinite mass.
    for (const char* scene :
         {"<rbspheregeometry radius='0'/>", "<rbcapsulegeometry radius='0' extent='0 1 0'/>",
          "<rbboxgeometry corner='1 0 1'/>", "<rigidbody dynamic='true' mass='0'/>"})
        EXPECT_TRUE(load(scene)) << scene;
}

} // namespace
} // namespace vek::test
