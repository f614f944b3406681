/*
 * Checks the contacts of convex polyhedra with spheres, capsules, boxes, other polyhedra and
 * triangle terrain, in worlds built afresh for each case. Some tests let a body fall or slide and
 * judge how it moves. The others take the contacts from `findContacts` and compare them with an
 * answer worked out by hand or by the brute-force functions in `oracle`. Outside a surface the
 * expected error is the gap less 0.01, so it is zero where a body comes to rest, 0.01 above its
 * ground. For overlapping shapes the expected error depends on the pair.
 */
#include "pair_checks.h"
#include "support/distance_oracles.h"

#include <limits>

namespace vek::test {
namespace {

const Vector up(0, 1, 0);
const Vector cube(0.5f, 0.5f, 0.5f);

/// A static polyhedron, 10 wide, with its top at y = 0.
RigidBody* addSlab(World& world) {
    return addPolyhedron(world, {0, -0.5f, 0}, {5, 0.5f, 5}, 0);
}

// The cast is unchecked, so the body's shape must be a polyhedron. Where either body of a pair may
// be the polyhedron, test the element's id first.
RBConvexPolyhedronGeometry& polyhedronOf(const RigidBody* body) {
    return *static_cast<RBConvexPolyhedronGeometry*>(elementOf(body)->getGeometry());
}

/// A static polyhedron of random size, place and orientation, and the box that it fills.
OBB addRandomBlock(World& world, Random& random) {
    // The same frame and half size go into the polyhedron and into the returned box, so the box
    // can stand in for the polyhedron in the distance oracles.
    const Frame frame = random.frame(3);
    const Vector extent = random.vector(0.5f, 1.5f);
    addPolyhedron(world, frame, extent, 0);
    return {frame.getBase(), frame.getOrigin(), extent};
}

// The list must not be empty, since `min_element` would then return its end, which cannot be
// dereferenced. Overlap makes the error negative, so the least error is the deepest. The result
// refers into the list and must not outlive it.
const Touch& deepestOf(const std::vector<Touch>& contacts) {
    return *std::min_element(contacts.begin(), contacts.end(),
                             [](const Touch& a, const Touch& b) { return a.error < b.error; });
}

/// One for each registered pair with a polyhedron. The ground's top is at y = 0.
struct Pairing {
    std::function<RigidBody*(World&)> addGround;
    std::function<RigidBody*(World&, const Point&)> addBody;
    // The height of the body's centre at rest: its half size plus the gap of 0.01, so 0.25 + 0.01
    // = 0.26 for the capsule that lies on its side.
    float restHeight;
};

std::vector<Pairing> pairings() {
    const auto hull = [](World& world, const Point& at) { return addPolyhedron(world, at, cube); };
    std::vector<Pairing> all = {
        {addSlab, [](World& world, const Point& at) { return world.addSphere(at, 0.5f); }, 0.51f},
        {addSlab,
         [](World& world, const Point& at) {
             return world.addCapsule(at, {1, 0, 0}, 0.25f);
         },
         0.26f},
        {addSlab, [](World& world, const Point& at) { return world.addBox(at, cube); }, 0.51f},
        {addSlab, hull, 0.51f},
        {&World::addFloor, hull, 0.51f},
    };
    // The kind is captured by value, because the function is called after this loop variable has
    // gone.
    for (const ElementId kind : triangleSources)
        all.push_back({[kind](World& world) { return addTerrain(world, kind); }, hull, 0.51f});
    return all;
}

TEST(ConvexDetectors, LetEveryShapeRestAndSleepInEitherOrder) {
    int index = 0;
    for (const Pairing& pairing : pairings()) {
        for (const bool groundFirst : {false, true}) {
            World world;
            RigidBody* ground = pairing.addGround(world);
            RigidBody* body = pairing.addBody(world, {1, pairing.restHeight + 0.1f, 2});
            // The two runs commit a different body by hand before the first step, so that the pair
            // is tried in either order.
            world.engine.commit(groundFirst ? ground : body);
            EXPECT_TRUE(settlesAt(world, body, pairing.restHeight)) << index;
        }
        ++index;
    }
}

// The cube starts near enough for a detector, but too far for contacts, and is then put in its place.
TEST(ConvexDetectors, HoldUpABodySetDownByHand) {
    const Vector slab(10, 2, 10);
    const Vector bigCube(2, 2, 2);
    using Add = std::function<RigidBody*(World&, const Point&, const Vector&, float)>;
    const Add hull = [](World& world, const Point& at, const Vector& half, float mass) {
        return addPolyhedron(world, at, half, mass);
    };
    const Add box = [](World& world, const Point& at, const Vector& half, float mass) {
        return world.addBox(at, half, mass);
    };
    // The members refer to `hull` and `box` above, which outlive the loop. The last row has no
    // polyhedron in it and holds the plain box pair to the same bounds.
    const struct {
        const Add& ground;
        const Add& body;
    } cases[] = {{hull, hull}, {hull, box}, {box, hull}, {box, box}};
    constexpr float restHeight = 2.01f;
    int index = 0;
    for (const auto& [ground, body] : cases) {
        World world;
        ground(world, {0, -2, 0}, slab, 0);
        // This `cube` is a body and hides the constant of that name. Its underside starts at 2.36
        // - 2 = 0.36 above the slab.
        RigidBody* cube = body(world, {1, restHeight + 0.35f, 2}, bigCube, 1);
        world.step();
        // Without a detector from before the move, the rest would only show that a newly met pair
        // works.
        ASSERT_NE(detectorOf(cube), nullptr) << index;
        cube->setOrigin({1, restHeight, 2});
        // Takes away the speed gained during the step of falling, so that what moves the cube from
        // here on is gravity and its contacts.
        cube->setVelocity({}, true);
        float lowest = restHeight;
        float highest = restHeight;
        for (int step = 0; step < 30; ++step) {
            world.step();
            lowest = std::min(lowest, cube->getOrigin().getY());
            highest = std::max(highest, cube->getOrigin().getY());
        }
        // Contacts that come too late let the cube sink, and contacts that push too hard make it
        // hop. Thirty steps must keep it within 0.015 of its resting height either way.
        EXPECT_GT(lowest, restHeight - 0.015f) << index;
        EXPECT_LT(highest, restHeight + 0.015f) << index;
        ++index;
    }
}

TEST(ConvexDetectors, LetATumblingCubeLandOnAFace) {
    Random random;
    for (int trial = 0; trial < 20; ++trial) {
        World world;
        // Odd trials land on a polyhedron and even ones on a mesh of 20 by 20 cells.
        trial % 2 ? addSlab(world) : addTerrain(world, ElementId::TriangleMesh, 20);
        RigidBody* body = addPolyhedron(world, Frame(random.rotation(), {0, 1.5f, 0}), cube);
        body->setAngularVelocity(random.vector(3), true);
        world.step(240); // With sleep allowed, it could doze off while it teeters on an edge.
        // The height tells how the cube lies: its centre is about 0.5 up on a face, but 0.5 * √2 =
        // 0.71 on an edge and 0.87 on a corner.
        EXPECT_TRUE(settlesAt(world, body, 0.52f, 0.015f)) << trial;
    }
}

TEST(ConvexDetectors, SurviveAReloadAnEmptyShapeAndNumbersThatAreNone) {
    const Point tetrahedron[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Pairing& pairing : pairings()) {
        for (const bool emptied : {false, true}) {
            World world;
            RigidBody* ground = pairing.addGround(world);
            RigidBody* body = pairing.addBody(world, {1, pairing.restHeight, 2});
            world.step(5);
            ASSERT_FALSE(findContacts(world, body).empty());

            // The first three pairings have the polyhedron as their ground and the others have it
            // as the body, so the shape to reload depends on the pairing.
            const bool bodyIsHull = elementOf(body)->getElementId() == ElementId::ConvexPolyhedron;
            RBConvexPolyhedronGeometry& hull = polyhedronOf(bodyIsHull ? body : ground);
            // Loading no points has to fail and leave a shape that touches nothing, while the four
            // points of the tetrahedron have to load.
            ASSERT_EQ(hull.loadGeometry(tetrahedron, emptied ? 0 : 4, 0.001f), !emptied);
            world.step(3);
            // Only the emptied shape has a known answer. Whether the tetrahedron still reaches the
            // other body depends on the pairing, so then it is enough that the steps run.
            EXPECT_TRUE(!emptied || findContacts(world, body).empty());

            // Nothing is expected of the numbers that follow from a NaN velocity; the steps merely
            // have to come to an end without a crash or a failed assertion.
            body->setVelocity({std::numeric_limits<float>::quiet_NaN(), 0, 0}, true);
            world.step(3);
        }
    }
}

TEST(ConvexSphereDetector, AgreesWithBruteForce) {
    constexpr float radius = 0.7f;
    Random random;
    for (int trial = 0; trial < 1000; ++trial) {
        World world;
        const OBB block = addRandomBlock(world, random);
        const Point centre = block.getOrigin() + random.vector(1.5f);
        const auto contacts = findContacts(world, world.addSphere(centre, radius));

        const auto distance = static_cast<float>(std::sqrt(oracle::squaredDistance(centre, block)));
        // Centres less than 0.05 outside the block get no checks. A distance of exactly zero means
        // a centre on or in the block, which the second branch handles.
        if (distance > 0 && distance < 0.05f)
            continue;
        ASSERT_EQ(contacts.size(), distance <= radius + 0.02f ? 1u : 0u) << trial;
        for (const Touch& contact : contacts) {
            if (distance > 0) {
                // Outside, the point lies on the block and the normal leads from it to the centre.
                // At a distance of 0.71 the error is 0.71 - 0.7 - 0.01 = 0.
                EXPECT_NEAR(contact.error, distance - radius - 0.01f, 1e-4f) << trial;
                EXPECT_TRUE(isNear(contact.point + contact.normal * distance, centre, 1e-3f)) << trial;
                EXPECT_LT(oracle::squaredDistance(contact.point, block), 1e-8) << trial;
            } else {
                // In the block's own axes, the distance to the nearer face along each axis is the
                // half size less the absolute coordinate. The smallest of the three is the
                // shortest way out.
                const Vector local = block.getBase().transformTransposed(centre - block.getOrigin());
                const Vector depths = block.getExtent() - local.abs();
                const float depth = std::min({depths[0], depths[1], depths[2]});
                // Inside, the margin of 0.01 is not taken off: a centre 0.3 deep gives -0.3 - 0.7
                // = -1.
                EXPECT_NEAR(contact.error, -depth - radius, 1e-4f) << trial;
                // Going one further than the depth must end exactly 1 outside. A normal of a face
                // at a greater depth d would end only 1 + depth - d from the block.
                const Point pushedOut = centre + contact.normal * (depth + 1);
                EXPECT_NEAR(oracle::squaredDistance(pushedOut, block), 1, 1e-4) << trial;
            }
        }
    }
}

// Few vertices give the kernel few steps, yet it may drop a vertex and take it up again before it encloses
// the centre.
TEST(ConvexSphereDetector, PushesACentreInsideATetrahedronOutThroughTheNearestFace) {
    constexpr float radius = 0.05f;
    Random random;
    for (int trial = 0; trial < 2000; ++trial) {
        Point corners[4];
        for (Point& corner : corners)
            corner = random.point();
        World world;
        auto* tetrahedron = world.add<RBConvexPolyhedronGeometry>();
        // Random points may be too close together or too flat for a hull with four vertices, and
        // such trials are passed over.
        if (!tetrahedron->loadGeometry(corners, 4, 0.001f) || tetrahedron->getVertexCount() != 4)
            continue;
        // The hull may have moved the points a little.
        for (unsigned i = 0; i < 4; ++i)
            corners[i] = tetrahedron->getVertex(i)->point;
        const oracle::Exact a = corners[0], b = corners[1], c = corners[2], d = corners[3];
        // The triple product is six times the volume, so this drops slivers, whose face normals
        // are poorly defined.
        if (std::abs((b - a).cross(c - a).dot(d - a)) < 0.05)
            continue;

        // Positive weights that are scaled to add up to one put the centre strictly inside, and
        // the least weight of 0.05 keeps it off the faces.
        float weights[4];
        float total = 0;
        for (float& weight : weights)
            total += weight = random.real(0.05f, 1);
        Vector centre;
        for (int i = 0; i < 4; ++i)
            centre += Vector(corners[i]) * (weights[i] / total);

        double depths[4];
        Vector normals[4];
        for (int i = 0; i < 4; ++i) {
            // Face i is the one opposite corner i, made of the other three corners: for i = 2
            // these are 3, 0 and 1.
            const oracle::Exact p = corners[(i + 1) % 4], q = corners[(i + 2) % 4], r = corners[(i + 3) % 4];
            oracle::Exact normal = (q - p).cross(r - p);
            // The order of the three corners may give a normal that points inwards. It is turned
            // round if corner i lies on its side of the face, and is brought to unit length in the
            // same step.
            normal = normal * ((normal.dot(oracle::Exact(corners[i]) - p) > 0 ? -1 : 1) /
                               std::sqrt(normal.dot(normal)));
            normals[i] = Vector(static_cast<float>(normal.x), static_cast<float>(normal.y),
                                static_cast<float>(normal.z));
            depths[i] = normal.dot(p - oracle::Exact(centre));
        }
        // The index has to be taken before the sort below, which breaks the match between depths
        // and normals.
        const auto nearest = std::min_element(depths, depths + 4) - depths;
        const Vector normal = normals[nearest];
        const double depth = depths[nearest];
        // Where two faces are nearly as deep, either will do.
        std::sort(depths, depths + 4);
        if (depths[1] - depths[0] < 1e-3)
            continue;

        // The corners are in the coordinates of the geometry, so the centre and the expected
        // normal both pass through the element's own geometry frame.
        const Frame frame = elementOf(world.addShape<RBConvexPolyhedronElement>(random.frame(3), tetrahedron))
                                ->getGlobalGeometryFrame();
        const auto contacts =
            findContacts(world, world.addSphere(frame.transformToParent(Point(centre)), radius));
        ASSERT_EQ(contacts.size(), 1u) << trial;
        EXPECT_NEAR(contacts[0].error, -depth - radius, 1e-4f) << trial;
        EXPECT_TRUE(isNear(contacts[0].normal, frame.transformToParent(normal), 1e-3f)) << trial;
    }
}

TEST(ConvexCapsuleDetector, FindsTheTrueGapAsItsDeepestContact) {
    constexpr float radius = 0.7f;
    Random random;
    for (int trial = 0; trial < 1000; ++trial) {
        World world;
        const OBB block = addRandomBlock(world, random);
        const Frame frame(random.rotation(), block.getOrigin() + random.vector(2));
        const auto contacts = findContacts(world, world.addCapsule(frame, {0, 1, 0}, radius));

        const LineSegment axis = frame.transformToParent(LineSegment(Point(0, -1, 0), Point(0, 1, 0)));
        const double distance = std::sqrt(oracle::squaredDistanceAlong(axis, block));
        // Contacts must appear exactly when the nearest point of the whole axis is within 0.72 of
        // the block, even where the closest approach is not at an end.
        ASSERT_EQ(contacts.empty(), distance > radius + 0.02) << trial;

        // Two ends in reach stand for the whole axis, even if an edge comes nearer between them.
        const auto inReach = [&](const Point& end) {
            return oracle::squaredDistance(end, block) < square(radius + 0.02f);
        };
        if (contacts.empty() || distance < 0.05 || (inReach(axis.getOrigin()) && inReach(axis.getEndPoint())))
            continue;
        const Touch& deepest = deepestOf(contacts);
        EXPECT_NEAR(deepest.error, distance - radius - 0.01, 1e-4) << trial;
        // The point lies midway between the two surfaces. With the axis 0.72 away they are 0.02
        // apart, so the point is 0.01 off the block and (0.72 + 0.7) / 2 = 0.71 short of the axis.
        const Point onAxis =
            deepest.point + deepest.normal * (0.5f * (static_cast<float>(distance) + radius));
        EXPECT_LT(oracle::squaredDistance(onAxis, axis), 1e-6) << trial;
    }
}

TEST(ConvexCapsuleDetector, PushesAnAxisThatHasEnteredOutThroughOneFace) {
    const struct {
        float centre, halfAxis, minusError, plusError;
    } cases[] = {
        {0.6f, 0.3f, -0.1f - 0.2f, -0.1f},        // The plus end sticks out.
        {0.6f, -0.3f, -0.1f, -0.1f - 0.2f},       // The minus end does.
        {0.2f, 0.1f, -0.1f - 0.4f, -0.1f - 0.2f}, // Wholly inside.
        {0.1f, 1.0f, -0.1f - 1.0f, -0.1f},        // Right through.
    };
    for (const auto& [centre, halfAxis, minusError, plusError] : cases) {
        World world;
        addPolyhedron(world, {0, 0, 0}, {2, 0.5f, 2}, 0);
        const auto contacts =
            findContacts(world, world.addCapsule({0.3f, centre, 0.1f}, {0, halfAxis, 0}, 0.1f));
        // The contact of the minus end comes first, and the checks below rely on that order.
        ASSERT_EQ(contacts.size(), 2u) << centre;
        EXPECT_NEAR(contacts[0].error, minusError, 1e-5f);
        EXPECT_NEAR(contacts[1].error, plusError, 1e-5f);
        EXPECT_TRUE(isNear(contacts[0].normal, up) && isNear(contacts[1].normal, up)) << centre;
    }
}

TEST(ConvexDetectors, ReachAcrossTheGapThatASphereOrCapsuleWillClose) {
    for (const bool isSphere : {false, true}) {
        World world;
        addSlab(world);
        // The gap of 0.03 is more than the 0.02 at which a slow sphere or capsule gets a contact,
        // so the detector has to allow for the speed.
        const Point start(0, 1.03f, 0);
        RigidBody* body = isSphere ? world.addSphere(start, 1) : world.addCapsule(start, {1, 0, 0}, 1);
        body->setVelocity({0, -6, 0}, true);
        world.step();
        // A centre above 1 after the step means that the body has not entered the slab.
        EXPECT_GT(body->getOrigin().getY(), 1);
    }
}

TEST(ConvexDetector, MeasuresTheGapBetweenTurnedShapes) {
    Random random;
    for (int trial = 0; trial < 100; ++trial) {
        World world;
        addSlab(world);
        OBB box(random.rotation(), Point(), random.vector(0.5f, 1.5f));
        const float gap = random.real(0.005f, 0.025f);
        // The half height of the bounding box does not depend on the origin, so it can be read
        // first and then used to put the lowest point exactly `gap` above the slab.
        box.setOrigin(Point(1, box.getAABBExtent().getY() + gap, 2));
        const Frame frame(box.getBase(), box.getOrigin());
        const auto contacts = findContacts(world, addPolyhedron(world, frame, box.getExtent()));
        // Only a face within about six degrees of level touches at more than its lowest point.
        float levelness = 0;
        for (const Vector& axis : {Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)})
            levelness = std::max(levelness, std::abs(frame.transformToParent(axis).dot(up)));
        // A cosine of 0.99 is about 8 degrees, a little beyond the limit named above, so that
        // borderline tilts are not held to a single contact.
        if (levelness < 0.99f) {
            ASSERT_EQ(contacts.size(), 1u) << trial;
        }
        ASSERT_FALSE(contacts.empty()) << trial;
        EXPECT_NEAR(deepestOf(contacts).error, gap - 0.01f, 1e-3f) << trial;
        for (const Touch& contact : contacts)
            EXPECT_TRUE(isNear(contact.normal, up, 1e-2f)) << trial;
    }
}

TEST(ConvexDetector, TouchesAFaceAtTheCornersOfWhereItOverlapsTheOther) {
    constexpr float gap = 0.005f;
    const Point centre(1, 0.5f + gap, 2);
    Frame turned(centre);
    // An eighth of a turn about the vertical axis.
    turned.rotate(0, std::atan(1.f), 0);
    const struct {
        Vector below;
        Frame above;
    } cases[] = {
        {{5, 0.5f, 5}, Frame(centre)}, // Within a larger face: its own four corners.
        {cube, turned},                // Across an equal one: four of the eight corners of their overlap.
    };
    for (const auto& [below, above] : cases) {
        World world;
        addPolyhedron(world, {1, -below.getY(), 2}, below, 0);
        const auto contacts = findContacts(world, addPolyhedron(world, above, cube));
        ASSERT_EQ(contacts.size(), 4u);
        for (const Touch& contact : contacts) {
            EXPECT_TRUE(isNear(contact.normal, up, 1e-5f));
            EXPECT_NEAR(contact.error, gap - 0.01f, 1e-4f);
            const Point onTop = above.transformToLocal(contact.point);
            // Only x and z are compared, so the height of the lower body's centre does not matter
            // here.
            const Vector onBottom = contact.point - Point(1, 0, 2);
            for (const int axis : {0, 2}) {
                EXPECT_LE(std::abs(onTop[axis]), 0.5015f);
                EXPECT_LE(std::abs(onBottom[axis]), below[axis] + 0.0015f);
            }
        }
        // They span the patch, rather than crowd at one side of it.
        float spread = 0;
        for (const Touch& contact : contacts)
            spread = std::max(spread, (contact.point - contacts[0].point).getLength());
        // The cube's face has a diagonal of 1.41. Two unit squares turned by 45 degrees overlap in
        // an octagon whose opposite corners are 1.08 apart, while corners three places apart are
        // only 1.0 apart, so just an opposite pair passes.
        EXPECT_GT(spread, 1.f);
    }
}

TEST(ConvexDetector, SlidesFlatOnAFaceWithoutRocking) {
    for (const bool onHull : {false, true}) {
        World world;
        onHull ? addSlab(world) : world.addFloor();
        RigidBody* body = addPolyhedron(world, {0, 0.51f, 0}, cube);
        // Lets the contacts settle first, so that the largest speeds measured below belong to the
        // slide.
        world.step(30);
        body->setVelocity({3, 0, 0}, true);
        float verticalSpeed = 0;
        float spin = 0;
        for (int step = 0; step < 60; ++step) {
            world.step();
            verticalSpeed = std::max(verticalSpeed, std::abs(body->getVelocity().getY()));
            spin = std::max(spin, body->getAngularVelocity().getLength());
        }
        EXPECT_LT(verticalSpeed, 0.01f) << onHull;
        EXPECT_LT(spin, 0.2f) << onHull;
    }
}

TEST(ConvexDetector, PushesOverlappingCubesApartWhereverTheirOriginsAre) {
    for (const float originHeight : {-0.5f, 5.f}) {
        World world;
        // The offset in the shape and the height of its origin add up to -0.5, so the top is at y
        // = 0 in both cases. With the origin at 5 it lies above the upper cube, and a direction
        // taken from the origins would point the wrong way.
        auto* below = addBoxPolyhedron(world, cube, {0, -0.5f - originHeight, 0});
        world.addShape<RBConvexPolyhedronElement>({0, originHeight, 0}, below);
        RigidBody* body = addPolyhedron(world, {0, 0.4f, 0}, cube);
        const auto contacts = findContacts(world, body);
        ASSERT_EQ(contacts.size(), 4u);
        for (const Touch& contact : contacts) {
            EXPECT_TRUE(isNear(contact.normal, up, 1e-4f));
            // The upper cube reaches down to 0.4 - 0.5 = -0.1. The expected error holds half of
            // that overlap and a further 0.02.
            EXPECT_NEAR(contact.error, -0.05f - 0.02f, 1e-4f);
        }
        EXPECT_TRUE(settlesAt(world, body, 0.52f, 0.015f));
    }
}

TEST(ConvexMeshDetector, PushesAPolyhedronToTheSideThatHoldsMoreOfIt) {
    for (const float side : {1.f, -1.f}) {
        for (const float gap : {0.015f, -0.1f}) {
            World world;
            addTerrain(world, ElementId::TriangleMesh, 1);
            OBB box(Random().rotation(), Point(), cube);
            // The centre stays on the chosen side even with a gap of -0.1, because the half height
            // of a turned cube is at least 0.5. A mesh is a mere surface, so only the body can
            // tell which way is out.
            box.setOrigin(Point(-4, side * (box.getAABBExtent().getY() + gap), -4));
            const auto contacts =
                findContacts(world, addPolyhedron(world, Frame(box.getBase(), box.getOrigin()), cube));
            ASSERT_EQ(contacts.size(), 1u) << side << ' ' << gap;
            EXPECT_TRUE(isNear(contacts[0].normal, up * side, 1e-3f));
            EXPECT_NEAR(contacts[0].error, gap - (gap > 0 ? 0.01f : 0.02f), 1e-4f);
        }
    }
}

TEST(ConvexMeshDetector, KeepsItsContactOverTheTriangle) {
    // The cube's lowest edge hangs beyond the rim of the mesh, at x = 10, which cuts its flank 0.1 higher up.
    World world;
    addTerrain(world, ElementId::TriangleMesh, 1);
    // Turned by 45 degrees, the cube reaches √0.5 below its centre, so its lowest edge is at x =
    // 10.1 and y = -0.3. The flank rises one for one and is at -0.2 where x = 10.
    Frame frame(Point(10.1f, std::sqrt(0.5f) - 0.3f, 5));
    frame.rotate(0, 0, std::atan(1.f));
    const auto contacts = findContacts(world, addPolyhedron(world, frame, cube));
    ASSERT_EQ(contacts.size(), 1u);
    // The contact belongs at the rim, 0.2 deep, and not at the lowest edge, where there is no
    // triangle to push against.
    EXPECT_NEAR(contacts[0].point.getX(), 10, 1e-4f);
    EXPECT_NEAR(contacts[0].error, -0.2f - 0.02f, 1e-4f);
}

} // namespace
} // namespace vek::test
