/*
 * Checks how boxes, capsules and triangles collide, against brute force and against poses whose
 * contacts can be worked out by hand. The axis tests call a detector's own search and measure its
 * choice against all candidate axes. Others put bodies into a World and compare the touches that
 * `findContacts` returns for one of them. An expected error is the gap between the shapes less
 * 0.01, so it is negative where they overlap. Some let the world run until bodies settle or
 * bounce.
 */
#include "pair_checks.h"
#include "rigidbody/vek_rbboxcustomtrianglemeshdetector.h"
#include "rigidbody/vek_rbboxdetector.h"
#include "rigidbody/vek_rbclippedtriangle.h"
#include "support/distance_oracles.h"

#include <set>

namespace vek::test {
namespace {

using oracle::Exact;

const Direction up(0, 1, 0);
const Vector cube(0.5f, 0.5f, 0.5f);
const float halfDiagonal = std::sqrt(0.5f);

Frame turned(const Vector& rotation, const Point& origin) {
    return {Matrix().rotate(rotation), origin};
}

/// A unit cube that stands on a face (0), an edge along z (1) or a corner (2), with its lowest point given.
Frame cubeStandingOn(int feature, const Point& lowest) {
    // The last one sets the diagonal (1, 1, 1) upright: its cross product with the y axis is (-1,
    // 0, 1), and the cosine of the angle between them is 1 / sqrt(3).
    const Vector rotations[] = {
        {}, {0, 0, pi / 4}, Vector(-1, 0, 1).normalize() * std::acos(1 / std::sqrt(3.f))};
    // Half an edge, a face diagonal or a space diagonal lies between the lowest point and the
    // centre: 0.5, 0.7071 or 0.866.
    return turned(rotations[feature], lowest + up * (0.5f * std::sqrt(feature + 1.f)));
}

void expectContacts(const std::vector<Touch>& contacts, std::size_t count, float error,
                    const Vector& normal = up) {
    EXPECT_EQ(contacts.size(), count);
    for (const Touch& contact : contacts) {
        EXPECT_TRUE(isNear(contact.normal, normal, 1e-3f));
        EXPECT_NEAR(contact.error, error, 2e-4f);
    }
}

/// One triangle at y = 0 that has the z axis for an edge, and lies towards +x.
RigidBody* addTriangle(World& world, const Frame& frame = {}) {
    const Point vertices[] = {{0, 0, -20}, {0, 0, 20}, {20, 0, 0}};
    const int indices[] = {0, 1, 2};
    auto* mesh = world.add<RBTriangleMeshGeometry>();
    mesh->loadGeometry(vertices, 3, indices, 1);
    return world.addShape<RBTriangleMeshElement>(frame, mesh);
}

struct BoxAxes : RBBoxDetector {
    using RBBoxDetector::findSeparatingAxis;
    using RBBoxDetector::minDistSqr;
};

struct TriangleAxes : RBBoxCustomTriangleMeshDetector {
    using RBBoxCustomTriangleMeshDetector::findSeparatingAxis;
};

std::vector<Exact> cornersOf(const OBB& box) {
    std::vector<Exact> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(oracle::cornerOf(box, i));
    return corners;
}

/// How far the points of `b` lie beyond those of `a` along `axis`.
double gapAlong(const Exact& axis, const std::vector<Exact>& a, const std::vector<Exact>& b) {
    // Ends as the start of `b` less the end of `a`: for `a` from 0 to 1 and `b` from 0.8 to 2 it
    // is -0.2, the depth of the overlap.
    double gap = maxFloat;
    for (const Exact& p : a) {
        for (const Exact& q : b)
            gap = std::min(gap, axis.dot(q - p));
    }
    return gap / std::sqrt(axis.dot(axis));
}

/// Whether `chosenGap` separates the shapes if any of the axes does, and is otherwise the least depth among
/// those that are long enough.
testing::AssertionResult isBestAxis(double chosenGap, const std::vector<Vector>& axes,
                                    float leastLengthSquared, const std::vector<Exact>& a,
                                    const std::vector<Exact>& b) {
    double widest = -maxFloat;
    for (const Vector& axis : axes) {
        const double gap = std::max(gapAlong(axis, a, b), gapAlong(-axis, a, b));
        // The cross product of nearly parallel edges is too short to rely on for a depth, but a
        // gap along it still proves the shapes apart.
        if (gap > 0 || axis.getLengthSquared() >= leastLengthSquared)
            widest = std::max(widest, gap);
    }
    // If the shapes are apart, any separating axis will do. Otherwise no gap is positive, and the
    // widest is the least depth: -0.1 out of -0.3 and -0.1.
    if (widest > 0 ? chosenGap > -1e-4 : std::abs(chosenGap - widest) < 1e-4)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << chosenGap << " instead of " << widest;
}

TEST(BoxDetector, ChoosesTheAxisThatBruteForceDoes) {
    Random random;
    const BoxAxes detector;
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const OBB a{random.rotation(), random.point(), random.vector(0.2f, 1)};
        const OBB b{random.rotation(), random.point(), random.vector(0.2f, 1)};
        std::vector<Vector> axes;
        // The order has to match the detector's numbers, which start at 1: the columns of `a`,
        // those of `b`, then their cross products with the column of `a` changing fastest. So 8 is
        // the second column of `a` crossed with the first of `b`.
        for (int k = 0; k < 6; ++k)
            axes.push_back((k < 3 ? a : b).getBase().getColumnVector(k % 3));
        for (int k = 0; k < 9; ++k)
            axes.push_back(axes[k % 3].cross(axes[3 + k / 3]));

        const int number = detector.findSeparatingAxis(a, b);
        seen.insert(number);
        const Vector axis = axes.at(number - 1);
        // The number leaves the side open, and `gapAlong` measures from `a` to `b`.
        const Vector towardsB = axis.dot(b.getOrigin() - a.getOrigin()) < 0 ? -axis : axis;
        const auto cornersA = cornersOf(a), cornersB = cornersOf(b);
        ASSERT_TRUE(isBestAxis(gapAlong(towardsB, cornersA, cornersB), axes, 0.02f, cornersA, cornersB)) << i;
    }
    // Each of the 15 axes must have been chosen, or its number would go untested.
    EXPECT_EQ(seen.size(), 15u);
}

TEST(BoxDetector, CutsTheDeepestFeatureToTheFace) {
    // The ground's top is at y = 0 and reaches 0.6 to each side. Contacts begin at a gap of 0.02,
    // between the two margin cases. The octagon's corners stand out by 0.7071, so each side of the
    // ground cuts one off and leaves two points: eight in all.
    const struct {
        const char* name;
        Frame pose;
        std::size_t count;
        float error;
    } cases[] = {
        {"face", cubeStandingOn(0, {0, -0.1f, 0}), 4, -0.11f},
        {"hovering", cubeStandingOn(0, {0, 0.015f, 0}), 4, 0.005f},
        {"just within the margin", cubeStandingOn(0, {0, 0.0199f, 0}), 4, 0.0099f},
        {"just beyond the margin", cubeStandingOn(0, {0, 0.0201f, 0}), 0, 0},
        {"apart", cubeStandingOn(0, {0, 0.03f, 0}), 0, 0},
        {"overhanging face", cubeStandingOn(0, {0.5f, -0.1f, -0.5f}), 4, -0.11f},
        {"octagon", turned({0, pi / 4, 0}, {0, 0.45f, 0}), 8, -0.06f},
        {"overhanging edge", cubeStandingOn(1, {0, -0.05f, 0.4f}), 2, -0.06f},
        {"corner", cubeStandingOn(2, {0.1f, -0.05f, 0.1f}), 1, -0.06f},
    };
    for (const auto& c : cases) {
        for (const bool groundFirst : {false, true}) {
            SCOPED_TRACE(c.name);
            World world;
            RigidBody* ground = world.addBox({0, -0.5f, 0}, {0.6f, 0.5f, 0.6f}, 0);
            RigidBody* box = world.addBox(c.pose, cube);
            world.engine.commit(groundFirst ? box : ground);
            const auto contacts = findContacts(world, box);
            expectContacts(contacts, c.count, c.error);
            // The points must be cut back to the ground's 0.6, where the overhanging face itself
            // reaches x = 1.
            for (const Touch& contact : contacts)
                EXPECT_TRUE(isNear(contact.point, Point(), 0.602f));
        }
    }
}

TEST(BoxDetector, CrossedEdgesTouchMidwayBetweenThem) {
    World world;
    // Its upper edge runs along x at y = 0, the other cube's lower edge along z at y = -0.04. They
    // cross at x = 0.2, z = 0, and midway between them is y = -0.02.
    world.addBox(turned({pi / 4, 0, 0}, {0, -halfDiagonal, 0}), cube, 0);
    const auto contacts = findContacts(world, world.addBox(cubeStandingOn(1, {0.2f, -0.04f, 0.1f}), cube));
    expectContacts(contacts, 1, -0.05f);
    EXPECT_TRUE(isNear(contacts.at(0).point, Point(0.2f, -0.02f, 0), 1e-4f));

    float s = 0, t = 0;
    const Vector slanted(0.6f, 0, 0.8f);
    // The lines are closest at (0, 0, 0) and (0, 3, 0), where s = 1 and t = -2, and 3 squared is
    // 9. With a reach of only 1 on the second line, t is out of range and the result is maxFloat.
    EXPECT_NEAR(BoxAxes::minDistSqr({-1, 0, 0}, {1, 0, 0}, {1.2f, 3, 1.6f}, slanted, 5, 5, &s, &t), 9, 1e-4f);
    EXPECT_TRUE(isNear(Vector(s, t, 0), {1, -2, 0}));
    EXPECT_EQ(BoxAxes::minDistSqr({-1, 0, 0}, {1, 0, 0}, {1.2f, 3, 1.6f}, slanted, 5, 1, &s, &t), maxFloat);
}

TEST(BoxDetector, RowsFollowTheElementsWhenTheyChangePlaces) {
    World world;
    RigidBody* lower = world.addBox({0, -0.5f, 0}, cube);
    RigidBody* upper = world.addBox({0, 0.5f, 0}, cube);
    for (const bool lowerHasFace : {true, false, true, false}) {
        // One pair takes turns at who offers the face and who the edge. Both poses overlap
        // equally: the tilted cube reaches 0.5894 up and down from its centre, so to -0.0094
        // against a face at 0, or to -0.0106 against one at -0.02.
        lower->setFrame(lowerHasFace ? Frame(Point(0, -0.5f, 0)) : turned({0, 0, 0.2f}, {0.2f, -0.6f, 0}));
        upper->setFrame(lowerHasFace ? turned({0, 0, 0.2f}, {0.2f, 0.58f, 0}) : Frame(Point(0.4f, 0.48f, 0)));
        const float lowest = 0.58f - 0.5f * (std::cos(0.2f) + std::sin(0.2f));
        expectContacts(findContacts(world, upper), 2, lowest - 0.01f);
        // The body with the face comes first, while the normal expected above stays the same.
        EXPECT_EQ(detectorOf(upper)->getRigidBody1(), lowerHasFace ? lower : upper);
    }
}

TEST(BoxDetector, AStackStands) {
    World world;
    world.addFloor();
    std::vector<RigidBody*> boxes;
    // Each box starts 0.05 above what is below it. At rest that is 0.01, so the centres come to
    // 0.51, 1.52 and 2.53.
    for (const float height : {0.55f, 1.6f, 2.65f})
        boxes.push_back(world.addBox({0, height, 0}, cube));
    world.step(120);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(boxes[i]->getOrigin().getY(), 0.51f + 1.01f * i, 0.005f);
        EXPECT_TRUE(isNear(boxes[i]->getOrigin(), Point(0, 0.51f + 1.01f * i, 0), 0.02f));
    }
}

TEST(BoxDetectors, LetDroppedAndTumblingBoxesRestAndSleep) {
    for (const Frame& pose :
         {Frame(Point(1, 0.7f, 2)), Frame(Point(0, 3, 0)), turned({0.3f, 0.2f, 0.4f}, {0, 2, 0})}) {
        SCOPED_TRACE(testing::PrintToString(pose));
        {
            World world;
            world.addFloor();
            EXPECT_TRUE(settlesAt(world, world.addBox(pose, cube), 0.51f));
        }
        for (const ElementId kind : triangleSources) {
            World world;
            addTerrain(world, kind);
            EXPECT_TRUE(settlesAt(world, world.addBox(pose, cube), 0.51f)) << static_cast<int>(kind);
        }
    }
}

TEST(BoxMeshDetector, ChoosesTheAxisAndSideThatBruteForceDoes) {
    Random random;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const Vector halfExtents = random.vector(0.2f, 1);
        const Point vertices[] = {random.point(2), random.point(2), random.point(2)};
        const RBTriangle triangle(vertices[0], vertices[1], vertices[2], 0, 0, nullptr);
        // The detector's numbers follow this order: the box's axes, the triangle's normal, then
        // the box's axes crossed with each edge, beginning with the edge opposite the first
        // vertex.
        std::vector<Vector> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, triangle.getTriangle().getNormal()};
        for (int k = 0; k < 9; ++k)
            axes.push_back(axes[k % 3].cross(vertices[(k / 3 + 2) % 3] - vertices[(k / 3 + 1) % 3]));

        const int number = TriangleAxes::findSeparatingAxis(triangle, halfExtents);
        seen.insert(number);
        // Here the sign gives the side, from the box towards the triangle: -4 is the normal
        // reversed. That makes 26 results for 13 axes.
        const Vector axis = axes.at(std::abs(number) - 1) * (number < 0 ? -1 : 1);
        const auto corners = cornersOf(OBB({}, {}, halfExtents));
        const std::vector<Exact> points(std::begin(vertices), std::end(vertices));
        ASSERT_TRUE(isBestAxis(gapAlong(axis, corners, points), axes, 0.0008f, corners, points)) << i;
    }
    EXPECT_EQ(seen.size(), 26u);
}

TEST(BoxMeshDetector, FindsThePatchForEveryKindOfAxis) {
    const Vector slope(-halfDiagonal, halfDiagonal, 0);
    // An edge of the cube first crosses the z axis from above, 0.05 too low. The turn about z then
    // tips the cube by 45 degrees, so that the overlap lies along `slope`.
    Frame acrossEdge = turned({pi / 4, 0, 0}, {0, halfDiagonal - 0.05f, 0});
    acrossEdge.rotate({0, 0, pi / 4}, Point());
    const struct {
        const char* name;
        Frame pose;
        std::size_t count;
        float error;
        Vector normal = up;
    } cases[] = {
        {"face", cubeStandingOn(0, {3, -0.1f, 0}), 4, -0.11f},
        {"overhanging face", cubeStandingOn(0, {0.2f, -0.1f, 0}), 4, -0.11f},
        {"from below", cubeStandingOn(0, {3, -0.9f, 0}), 4, -0.11f, -up},
        {"edge", cubeStandingOn(1, {3, -0.1f, 0}), 2, -0.11f},
        {"corner", cubeStandingOn(2, {3, -0.1f, 0}), 1, -0.11f},
        {"hovering corner", cubeStandingOn(2, {3, 0.015f, 0}), 1, 0.005f},
        {"apart", cubeStandingOn(2, {3, 0.04f, 0}), 0, 0},
        {"triangle's edge in a face", turned({0, 0, pi / 4}, Point(slope * 0.45f)), 2, -0.06f, slope},
        {"triangle's tip in a face", cubeStandingOn(0, {20.45f, -0.5f, 0}), 1, -0.06f, {1, 0, 0}},
        {"crossed edges", acrossEdge, 1, -0.06f, slope},
    };
    for (const auto& c : cases) {
        for (const Frame& scene : {Frame(), Random(3).frame(5)}) {
            SCOPED_TRACE(c.name);
            World world;
            addTriangle(world, scene);
            const auto contacts = findContacts(world, world.addBox(scene.transformToParent(c.pose), cube));
            expectContacts(contacts, c.count, c.error, scene.transformToParent(c.normal));
            // The patch must end at the triangle's edge at x = 0, where the overhanging cube
            // itself reaches -0.3.
            for (const Touch& contact : contacts)
                EXPECT_GT(scene.transformToLocal(contact.point).getX(), -0.1f);
        }
    }
}

TEST(BoxMeshDetector, RoundingNeverPutsALevelBoxOnADistantEdge) {
    Random random;
    for (int i = 0; i < 300; ++i) {
        const Frame scene = random.frame(5);
        const Point origin{random.real(2, 8), 0.5f - random.real(0.002f, 0.02f), random.real(-5, 5)};
        World world;
        addTriangle(world, scene);
        const Frame pose = scene.transformToParent(turned({0, random.real(0, pi), 0}, origin));
        // Cross products of the level edges point along the normal too and tie with it but for
        // rounding. Choosing one of them could leave fewer than the four corners.
        ASSERT_EQ(findContacts(world, world.addBox(pose, cube)).size(), 4u) << i;
    }
}

TEST(ClippedTriangle, KeepsWhatLiesInTheCubeOrElseEverything) {
    // Lies in the plane x + y + z = 0, which cuts a cube of half size 1 around the origin in a
    // hexagon whose corners are the permutations of (1, 0, -1).
    const RBTriangle large({6, -3, -3}, {-3, 6, -3}, {-3, -3, 6}, 0, 0, nullptr);
    const RBClippedTriangle hexagon(large, {}, 1);
    EXPECT_EQ(hexagon.getPoints().size(), 6u);
    EXPECT_TRUE(isNear(hexagon.support({3, 2, 1}, {}), {1, 0, -1}));

    // The first cube misses the triangle and the second holds all of it. Both leave no cut points,
    // and `support` answers with the triangle's own vertices.
    for (const RBClippedTriangle& whole :
         {RBClippedTriangle(large, {5, 5, 5}, 1), RBClippedTriangle(large, {}, 6)}) {
        EXPECT_TRUE(whole.getPoints().empty());
        EXPECT_EQ(whole.support({}, {}), Point(6, -3, -3));
        // The second and third vertices tie at 3, and the earlier one wins.
        EXPECT_EQ(whole.support({0, 1, 1}, {}), Point(-3, 6, -3));
        EXPECT_EQ(whole.support({0, 0, 1}, {}), Point(-3, -3, 6));
    }
}

TEST(BoxCapsuleDetector, MeasuresTheGapAtTheSideAndAtAnEndEvenInside) {
    Random random;
    const OBB box({}, {}, {1, 0.5f, 0.7f});
    for (int tested = 0; tested < 100;) {
        const Frame pose = random.frame(1.5f);
        const Vector halfAxis = pose.getXAxis() * 0.8f;
        const double distance =
            std::sqrt(oracle::squaredDistanceAlong({pose.getOrigin() - halfAxis, halfAxis * 2}, box));
        // Nearer than 0.05 the axis all but enters the box, where its distance no longer tells the
        // depth. Beyond 0.5, the radius, the surfaces do not overlap.
        if (distance < 0.05 || distance > 0.5)
            continue;
        ++tested;
        World world;
        world.addBox(Point(), box.getExtent(), 0);
        const auto contacts = findContacts(world, world.addCapsule(pose, {0.8f, 0, 0}, 0.5f));
        ASSERT_EQ(contacts.size(), 1u);
        EXPECT_NEAR(contacts[0].error, distance - 0.51, 1e-4);
    }

    // The lower end of the axis is at 0.6 - 1 = -0.4, inside the floor, which makes -0.4 - 0.25 -
    // 0.01 = -0.66. The sign decides which end that is.
    for (const float halfLength : {1.f, -1.f}) {
        World world;
        world.addFloor();
        expectContacts(findContacts(world, world.addCapsule({0, 0.6f, 0}, {0, halfLength, 0}, 0.25f)), 1,
                       -0.66f);
    }
}

// A capsule that lands flat takes the blow on both ends at once, as on a polyhedron, and bounces back level
// to its restitution squared of the height that it fell.
TEST(BoxCapsuleDetector, ACapsuleLandingFlatMeetsTheFaceWithBothEnds) {
    for (const bool isBox : {true, false}) {
        SCOPED_TRACE(isBox ? "box" : "polyhedron");
        World world;
        // The restitutions of the two materials add up to 0.5, and its square is the 0.25 of
        // `fall` expected at the end.
        world.material->setNominalRestitution(0.25f);
        isBox ? world.addBox({0, -1, 0}, {3, 1, 3}, 0) : addPolyhedron(world, {0, -1, 0}, {3, 1, 3}, 0);
        const float fall = 1;
        const float rest = 0.31f;
        const RigidBody* capsule = world.addCapsule({0.1f, rest + fall, 0.05f}, {0.5f, 0, 0}, 0.3f);
        std::size_t firstTouches = 0;
        float apex = 0;
        float steepest = 0;
        for (int step = 0; step < 120 && !(apex > 0 && capsule->getVelocity().getY() < 0); ++step) {
            world.step();
            // Keeps the count of the first step that solved a contact, so an end that struck later
            // would be missing.
            if (firstTouches == 0)
                firstTouches = world.module->getSolvedConstraints().getCount();
            if (capsule->getVelocity().getY() > 0) {
                apex = std::max(apex, capsule->getOrigin().getY());
                steepest = std::max(steepest, std::abs(capsule->getFrame().getXAxis().getY()));
            }
        }
        EXPECT_EQ(firstTouches, 2u);
        EXPECT_LT(steepest, std::sin(2 * pi / 180));
        EXPECT_NEAR(apex - rest, 0.25f * fall, 0.03f);
    }
}

TEST(CapsuleDetector, MeasuresTheGapBetweenTheAxes) {
    Random random;
    for (int i = 0; i < 200; ++i) {
        // Some have no length, and some are long and all but parallel.
        const bool isLong = i % 2 == 0;
        const Vector half1 = random.direction() * (isLong ? 5 : random.real(0.5f, 1));
        const Vector half2 =
            isLong ? half1 + random.vector(0.002f) : random.direction() * (i % 5 == 0 ? 0 : 0.8f);
        const Point centre = isLong ? Point(Direction(half1).getPerpendicular() * 0.55f) : random.point(0.6f);
        const double distance = std::sqrt(
            oracle::squaredDistanceAlong({centre - half2, half2 * 2}, LineSegment(Point(-half1), half1 * 2)));
        World world;
        world.addCapsule(Point(), half1, 0.3f, 0);
        // Stays like this if nothing is found, and then passes both checks below for capsules that
        // are far enough apart.
        Touch deepest{{}, Vector(centre), maxFloat};
        for (const Touch& contact : findContacts(world, world.addCapsule(centre, half2, 0.3f)))
            deepest = contact.error < deepest.error ? contact : deepest;
        // The radii add up to 0.6, so axes 0.55 apart give -0.06. From 0.62 on, a gap of 0.02,
        // there is no contact.
        EXPECT_NEAR(deepest.error, distance < 0.62 ? distance - 0.61 : maxFloat, 1e-3) << i;
        EXPECT_GT(deepest.normal.dot(centre), 0) << i;
    }
}

TEST(CapsuleDetector, ParallelAxesTouchAtBothEndsOfTheirOverlap) {
    World world;
    world.addCapsule(Point(), {1, 0, 0}, 0.2f, 0);
    const auto contacts = findContacts(world, world.addCapsule({1.5f, 0.5f, 0}, {1, 0, 0}, 0.4f));
    // The axes share x from 0.5 to 1. The surfaces are at y = 0.2 and 0.5 - 0.4 = 0.1, and the
    // points midway at 0.15.
    expectContacts(contacts, 2, -0.11f);
    const auto [left, right] = std::minmax(contacts.at(0).point, contacts.at(1).point,
                                           [](const Point& a, const Point& b) { return a[0] < b[0]; });
    EXPECT_TRUE(isNear(left, {0.5f, 0.15f, 0}));
    EXPECT_TRUE(isNear(right, {1, 0.15f, 0}));
}

TEST(CapsuleDetectors, LetACapsuleRestAndSleep) {
    for (const Vector& halfAxis : {Vector(0.8f, 0, 0), Vector(0.7f, 0.3f, 0.2f)}) {
        for (const float height : {0.6f, 1.f, 5.f}) {
            World world;
            world.addFloor();
            EXPECT_TRUE(settlesAt(world, world.addCapsule({0, height, 0}, halfAxis, 0.25f), 0.26f)) << height;
        }
    }
    World world;
    // Two fixed rails with their tops at y = 0, so the capsule lying across them rests as high as
    // on the floor.
    for (const float x : {-0.5f, 0.5f})
        world.addCapsule({x, -0.3f, 0}, {0, 0, 2}, 0.3f, 0);
    EXPECT_TRUE(settlesAt(world, world.addCapsule({0, 1, 0}, {0.8f, 0, 0}, 0.25f), 0.26f));
}

} // namespace
} // namespace vek::test
