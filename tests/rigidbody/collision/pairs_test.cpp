/*
 * Sets one body of a given kind on another and checks the collision module from outside: which
 * detector a pair gets, where its contacts lie, and whether bodies come to rest where their shapes
 * say. The helpers turn an element kind into a body of known reach, with ground topped at y = 0,
 * so one loop can cover many kinds against shared expected heights. The detector is read only
 * after a step has found contacts, and a geometry is changed only after the body has fallen asleep
 * on its ground.
 */
#include "pair_checks.h"

namespace vek::test {
namespace {

// The mixed pile cycles through this list nine to a layer, so the body above another starts out as
// the next kind.
constexpr ElementId solids[] = {ElementId::Sphere, ElementId::ConvexPolyhedron, ElementId::Capsule,
                                ElementId::Box};

/// A dynamic body that reaches `size` below its origin.
RigidBody* addSolid(World& world, ElementId kind, const World::Pose& pose, float size) {
    // The capsule lies along x, so only its radius counts downwards. A kind without a case becomes
    // a polyhedron.
    switch (kind) {
    case ElementId::Sphere:
        return world.addSphere(pose, size);
    case ElementId::Capsule:
        return world.addCapsule(pose, {size, 0, 0}, size);
    case ElementId::Box:
        return world.addBox(pose, {size, size, size});
    default:
        return addPolyhedron(world, pose, {size, size, size});
    }
}

/// A static body whose top is at y = 0.
RigidBody* addGround(World& world, ElementId kind) {
    // The last argument, 0, is the mass. Round grounds have their centre one radius down, so a
    // body above the origin meets their highest point.
    switch (kind) {
    case ElementId::Sphere:
        return world.addSphere({0, -2, 0}, 2, 0);
    case ElementId::Capsule:
        return world.addCapsule({0, -2, 0}, {0, 0, 2}, 2, 0);
    case ElementId::Box:
        return world.addBox({0, -0.5f, 0}, {5, 0.5f, 5}, 0);
    case ElementId::ConvexPolyhedron:
        return addPolyhedron(world, {0, -0.5f, 0}, {5, 0.5f, 5}, 0);
    default:
        return addTerrain(world, kind, 3, 20);
    }
}

TEST(RegisteredPairs, GetTheirDetectorAndItsOrderOfElements) {
    struct Pair {
        ElementId first, second;
        unsigned detector;
    };
    // The first of each pair becomes the ground, and is also the element the detector should hold
    // as its first body.
    std::vector<Pair> pairs = {{ElementId::Sphere, ElementId::Sphere, 2038},
                               {ElementId::ConvexPolyhedron, ElementId::Sphere, 2031},
                               {ElementId::ConvexPolyhedron, ElementId::ConvexPolyhedron, 2028},
                               {ElementId::Capsule, ElementId::Capsule, 2052},
                               {ElementId::ConvexPolyhedron, ElementId::Capsule, 2051},
                               {ElementId::Sphere, ElementId::Capsule, 2053},
                               {ElementId::Box, ElementId::Box, 2061},
                               {ElementId::Box, ElementId::Capsule, 2066},
                               {ElementId::Box, ElementId::ConvexPolyhedron, 2028},
                               {ElementId::Box, ElementId::Sphere, 2065}};
    for (const ElementId mesh : triangleSources) {
        pairs.insert(pairs.end(), {{mesh, ElementId::Sphere, 2047},
                                   {mesh, ElementId::ConvexPolyhedron, 2064},
                                   {mesh, ElementId::Capsule, 2057},
                                   {mesh, ElementId::Box, 2069}});
    }

    for (const Pair& pair : pairs) {
        for (const bool groundFirst : {false, true}) {
            SCOPED_TRACE(pair.detector);
            World world;
            RigidBody* ground = addGround(world, pair.first);
            // At 0.45 up with a reach of 0.5, the body starts 0.05 deep, so there must be contacts
            // without any motion.
            RigidBody* body = addSolid(world, pair.second, {0, 0.45f, 0}, 0.5f);
            world.engine.commit(groundFirst ? body : ground);
            // Contacts imply an interaction, and with two bodies in the world there is just one,
            // which detectorOf needs to return a detector.
            ASSERT_FALSE(findContacts(world, body).empty());
            EXPECT_EQ(detectorOf(body)->getClassID(), pair.detector);

            // Between equal kinds either body may come first. Detector 2028 also serves a box with
            // a polyhedron, so it is exempted by its ID.
            const bool keepsLinkOrder = pair.first == pair.second || pair.detector == 2028;
            EXPECT_TRUE(keepsLinkOrder || detectorOf(body)->getRigidBody1() == ground);
        }
    }
}

/// Gives the geometry of an `addSolid` another size.
void resize(const RigidBody* body, float size) {
    RBGeometry* geometry = elementOf(body)->getGeometry();
    if (auto* sphere = itemCast<RBSphereGeometry>(geometry)) {
        sphere->setRadius(size);
    } else if (auto* capsule = itemCast<RBCapsuleGeometry>(geometry)) {
        capsule->setRadius(size);
    } else if (auto* box = itemCast<RBBoxGeometry>(geometry)) {
        box->setCorner({size, size, size});
    } else if (auto* hull = itemCast<RBConvexPolyhedronGeometry>(geometry)) {
        // A temporary box supplies the eight corners from which the hull is rebuilt.
        const RBBoxGeometry model(Point(size, size, size));
        std::vector<Point> corners;
        for (const auto& vertex : model.getVertices())
            corners.push_back(vertex.point);
        hull->loadGeometry(corners.data(), 8, 0.001f);
    }
}

TEST(RegisteredPairs, LetGoOfAShapeThatShrinksOrIsReplaced) {
    // Much smaller, and the bounds would part, which ends the pair and its contacts anyway.
    constexpr float smaller = 0.46f;
    for (const ElementId ground : {ElementId::Box, ElementId::ConvexPolyhedron, ElementId::TriangleMesh}) {
        for (const ElementId kind : solids) {
            for (const bool replaced : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << static_cast<int>(kind) << " on " << static_cast<int>(ground));
                World world;
                addGround(world, ground);
                const RigidBody* spare = addSolid(world, kind, {50, 0, 0}, smaller);
                RigidBody* body = addSolid(world, kind, {1, 0.55f, 2}, 0.5f);
                // The body must be asleep on its old shape first, so that there are settled
                // contacts to let go of.
                ASSERT_TRUE(settlesAt(world, body, 0.505f, 0.01f));

                if (replaced)
                    elementOf(body)->setGeometry(elementOf(spare)->getGeometry());
                else
                    resize(body, smaller);
                // Awake, the body can sink from about 0.505 to 0.465. Contacts kept from the old
                // shape would hold it 0.04 too high, four times the tolerance.
                body->setActive(true);
                EXPECT_TRUE(settlesAt(world, body, smaller + 0.005f, 0.01f));
            }
        }
    }
}

TEST(RegisteredPairs, FindTheEdgeBetweenTwoFacesThatACapsulesEndsTouch) {
    World world;
    addPolyhedron(world, {0, 0, 0}, {1, 1, 1}, 0);
    const RigidBody* capsule = world.addCapsule({1.1f, 1.1f, 0}, {0.3f, -0.3f, 0}, 0.4f);
    float deepest = 0;
    for (const Touch& contact : findContacts(world, capsule))
        deepest = std::min(deepest, contact.error);
    // The capsule's ends, at (1.4, 0.8) and (0.8, 1.4), just touch two faces. Its middle, at (1.1,
    // 1.1), is 0.141 from the edge at (1, 1), which gives 0.141 - 0.4 - 0.01 = -0.269. Contacts at
    // the ends alone would leave the result near zero.
    EXPECT_NEAR(deepest, std::hypot(0.1f, 0.1f) - 0.4f - 0.01f, 1e-4f);
}

TEST(RegisteredPairs, KeepAMixedPileOnTopOfABowl) {
    constexpr float size = 0.4f;
    const auto bowl = [](float x, float z) { return 0.05f * (x * x + z * z); };
    for (const ElementId kind : {ElementId::HeightField, ElementId::TriangleMesh}) {
        World world;
        world.setDamping(0.1f);
        addTerrain(world, kind, 20, 20, bowl);

        Random random;
        std::vector<const RigidBody*> bodies;
        for (int i = 0; i < 36; ++i) {
            // Four layers of three by three: body 13 starts at (0, 3.7, 0). No solid reaches more
            // than 0.8 from its centre, so at 1.7 apart none overlap, however they are turned.
            const Point origin(1.7f * (i % 3 - 1), 2 + 1.7f * (i / 9), 1.7f * (i / 3 % 3 - 1));
            bodies.push_back(addSolid(world, solids[i % 4], Frame(random.rotation(), origin), size));
        }
        world.step(300);

        for (const RigidBody* body : bodies) {
            const Point& at = body->getOrigin();
            // Each solid contains a ball of radius `size` around its origin, so whichever way it
            // lies, its origin stays at least that far above the bowl, less 0.03 of slack.
            // Likewise two origins stay 0.8 apart, less 0.05.
            EXPECT_GT(at.getY() - bowl(at.getX(), at.getZ()), size - 0.03f);
            for (const RigidBody* other : bodies)
                EXPECT_TRUE(other == body || at.getDistanceTo(other->getOrigin()) > 2 * size - 0.05f);
        }
    }
}

} // namespace
} // namespace vek::test
