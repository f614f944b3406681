/*
 * Checks the inertia tensor that RBUtil derives from a body's elements, and the scaling of
 * geometries and whole bodies. The fixture's geometries are shared by the elements built on them,
 * which is why scaling a body can take a set of the geometries already done. Scaling changes the
 * fixture's objects in place, so later lines of a test depend on the factors applied before them.
 */
#include "rigidbody/vek_rbutil.h"

#include "rigidbody/vek_rbboxelement.h"
#include "rigidbody/vek_rbcapsuleelement.h"
#include "rigidbody/vek_rbconvexpolyhedronelement.h"
#include "rigidbody/vek_rbheightfieldelement.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rbsphereelement.h"
#include "rigidbody/vek_rbtrianglemeshelement.h"
#include "support/message_log.h"
#include "terrain.h"

namespace vek::test {
namespace {

/// One geometry of each kind. All but the round ones span 2 by 4 by 6.
class RBUtilTest : public testing::Test {
protected:
    /// For a mass of 12, which makes each moment the sum of the squares of the other two sides.
    static Vector momentsOf(std::initializer_list<RBElement*> elements) {
        // The tensor given here is just a start value that the computation replaces.
        RigidBody body(Frame(), 12, InertiaTensor(1));
        for (RBElement* element : elements)
            body.insertElement(element);
        RBUtil::computeInertiaTensor(&body);
        // For a diagonal tensor, the product with (1, 1, 1) is the diagonal itself.
        return body.getInertiaTensor().transform(Vector(1, 1, 1));
    }

    // Members are initialised in the order they are declared, so these arrays have to stay above
    // the geometries built from them.
    const float heights[4] = {0, 4, 0, 4};
    const Point corners[4] = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}};
    const int polygons[16] = {0, 2, 1, -1, 0, 1, 3, -1, 0, 3, 2, -1, 1, 2, 3, -1};
    const int triangles[6] = {0, 1, 3, 1, 2, 3};

    RBSphereGeometry sphere{1};
    RBCapsuleGeometry capsule{Vector(0, 1, 0), 1};
    RBBoxGeometry box{Point(1, 2, 3)};
    RBConvexPolyhedronGeometry tetrahedron{corners, 4, polygons, 16};
    RBHeightFieldGeometry field{heights, 2, 2, 2, 6};
    RBTriangleMeshGeometry mesh{corners, 4, triangles, 2};
};

TEST_F(RBUtilTest, InertiaIsThatOfTheBoxAroundTheElements) {
    const Frame aside(Point(-5, 0, 0));
    // A quarter turn about z swaps the x and y sides: 2 by 4 by 6 becomes 4 by 2 by 6, with
    // moments 4 + 36, 16 + 36 and 16 + 4. The shift by 7 has no effect, as the box is taken about
    // its own centre.
    const Frame turned({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 7, 0});
    const auto expectMoments = [](std::initializer_list<RBElement*> elements, const Vector& moments) {
        EXPECT_TRUE(isNear(momentsOf(elements), moments, 1e-4f));
    };
    expectMoments({VEK_NEW RBBoxElement(&box, nullptr)}, {52, 40, 20});
    expectMoments({VEK_NEW RBConvexPolyhedronElement(&tetrahedron, nullptr, turned)}, {40, 52, 20});
    expectMoments({VEK_NEW RBHeightFieldElement(&field, nullptr, turned)}, {40, 52, 20});
    expectMoments({VEK_NEW RBTriangleMeshElement(&mesh, nullptr, turned)}, {40, 52, 20});
    expectMoments({VEK_NEW RBCapsuleElement(&capsule, nullptr, turned)}, {8, 20, 20});
    expectMoments({VEK_NEW RBSphereElement(&sphere, nullptr, aside)}, {8, 8, 8});
    // The sphere spans x from -6 to -4 and the capsule from -1 to 1, so the common box is 7 by 4
    // by 2 and the moments are 16 + 4, 49 + 4 and 49 + 16.
    expectMoments(
        {VEK_NEW RBSphereElement(&sphere, nullptr, aside), VEK_NEW RBCapsuleElement(&capsule, nullptr)},
        {20, 53, 65});
    expectMoments({VEK_NEW RBCustomTriangleMeshElement(&mesh, nullptr)}, {0, 0, 0});
    expectMoments({}, {0, 0, 0});
}

TEST_F(RBUtilTest, ScaledGeometriesAnswerRaysAtTheirNewSize) {
    RBMaterial material;
    Array<RBMaterial*> table;
    table.append(&material);
    // Both triangles take entry 0 of the table, and that assignment has to survive the scaling.
    const unsigned char positions[] = {0, 0};
    mesh.setMaterialTable(table);
    mesh.setTriangleMaterialList(positions);

    for (RBGeometry* geometry :
         std::initializer_list<RBGeometry*>{&sphere, &capsule, &box, &tetrahedron, &field, &mesh}) {
        const float height = surfaceHeight(*geometry, 0.8f, 0.5f).value();
        RBUtil::scale(geometry, 3, nullptr);
        // If the scaled shape has no surface there, 99 makes the comparison fail instead of
        // throwing.
        EXPECT_NEAR(surfaceHeight(*geometry, 2.4f, 1.5f).value_or(99), 3 * height, 1e-3f)
            << geometry->getClassName();
    }
    // The farthest mesh corner was at z = 6.
    EXPECT_EQ(mesh.getBoundingRadius(), 18);
    EXPECT_EQ(mesh.getTriangleMaterial(1), &material);

    // Nor can a height field be flattened to nothing or turned inside out: it stays as it was.
    const MessageLog log;
    for (const float factor : {0.0f, -1.0f}) {
        RBUtil::scale(&field, factor, nullptr);
        EXPECT_EQ(Vector(field.getXSize(), field.getZSize(), field.getMaxHeight()), Vector(6, 18, 12));
    }
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(RBUtilTest, ASharedGeometryIsScaledOncePerSet) {
    const Frame frame = Random().frame();
    RBElement* element = VEK_NEW RBSphereElement(&sphere, nullptr, frame);
    RigidBody body(Frame(), 1);
    body.insertElement(element);
    body.insertElement(VEK_NEW RBSphereElement(&sphere, nullptr));

    Set<RBGeometry*> scaled;
    RBUtil::scale(&body, 2, &scaled);
    EXPECT_EQ(sphere.getRadius(), 2);
    // Scaling moves the element's origin away from the body's but leaves its rotation alone.
    EXPECT_EQ(element->getLocalGeometryFrame(), Frame(frame.getBase(), frame.getOrigin() * 2));

    // Without a set, both elements scale the sphere they share, so 2 becomes 4 and then 8.
    RBUtil::scale(&body, 2, nullptr);
    EXPECT_EQ(sphere.getRadius(), 8);
}

} // namespace
} // namespace vek::test
