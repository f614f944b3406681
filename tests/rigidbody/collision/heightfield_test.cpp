/*
 * Checks contacts between a height field and a box, polyhedron, sphere and capsule, first through
 * a whole world and then through edge tracing alone. FieldWorld registers the detectors and builds
 * the ground, a test then adds one body, and the Shape table lets one loop repeat a check over the
 * four shapes. A contact's error is the gap less a margin of 0.01, so a shape that reaches 0.5
 * below its origin rests at 0.51. Tracer derives from a detector to feed it single edges, in cell
 * coordinates that run from 0 to 4 over the grid.
 */
#include "pair_checks.h"
#include "rigidbody/vek_rbboxheightfielddetector.h"
#include "rigidbody/vek_rbcapsuleheightfielddetector.h"
#include "rigidbody/vek_rbconvexpolyhedronheightfielddetector.h"
#include "rigidbody/vek_rbheightfieldspheredetector.h"

#include <algorithm>
#include <limits>

namespace vek::test {
namespace {

const Vector up(0, 1, 0);
const Vector unitCube(0.5f, 0.5f, 0.5f);
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

/// A world with the four detectors, and a field of 5 by 5 vertices whose cells are 2 wide and 3 deep.
struct FieldWorld : World {
    explicit FieldWorld(const HeightFunction& height = level, const Frame& frame = {}) {
        use<RBBoxHeightFieldDetector>(ElementId::Box);
        use<RBConvexPolyhedronHeightFieldDetector>(ElementId::ConvexPolyhedron);
        use<RBCapsuleHeightFieldDetector>(ElementId::Capsule);
        use<RBHeightFieldSphereDetector>(ElementId::Sphere);

        std::vector<float> heights;
        // The grid points are scaled by the cell size, so a height function receives the field's
        // own x and z in world units, not cell numbers.
        for (const Point& point : gridPoints(4, 4, level))
            heights.push_back(height(2 * point.getX(), 3 * point.getZ()));
        // The field is centred on its frame: with sizes 8 and 12 it spans x from -4 to 4 and z
        // from -6 to 6.
        field->loadGeometry(heights.data(), 5, 5, 8, 12);
        ground = addShape<RBHeightFieldElement>(frame, field);
    }

    template <typename Detector>
    void use(ElementId shape) {
        // The shape comes first and the height field second, the same order in which Tracer sets
        // its two elements.
        engine.registerVolatileInteraction(shape, ElementId::HeightField, Detector());
    }

    // Default member initializers run before the constructor's body, so the geometry already
    // exists when the body loads heights into it and hands it to the ground.
    RBHeightFieldGeometry* field = add<RBHeightFieldGeometry>();
    RigidBody* ground = nullptr;
};

/// Each shape reaches 0.5 below its origin, and is the hull of spheres of one radius around its `centres`.
struct Shape {
    // Compared with getClassID() of the detector that the world chose, which proves that the pair
    // did not fall to another detector.
    unsigned detector;
    std::function<RigidBody*(World&, const Frame&)> add;
    // In the shape's own frame. A box lists its eight corners with radius 0, and the capsule lists
    // the two ends of its axis with radius 0.5, so one formula finds the lowest point of either.
    std::vector<Point> centres;
    float radius;
};

const std::vector<Point> cubeCorners = {{-.5f, -.5f, -.5f}, {-.5f, -.5f, .5f}, {-.5f, .5f, -.5f},
                                        {-.5f, .5f, .5f},   {.5f, -.5f, -.5f}, {.5f, -.5f, .5f},
                                        {.5f, .5f, -.5f},   {.5f, .5f, .5f}};
const Shape shapes[] = {
    {2067, [](World& world, const Frame& at) { return world.addBox(at, unitCube); }, cubeCorners, 0},
    {2030, [](World& world, const Frame& at) { return addPolyhedron(world, at, unitCube); }, cubeCorners, 0},
    {2034, [](World& world, const Frame& at) { return world.addSphere(at, 0.5f); }, {Point()}, 0.5f},
    {2056,
     [](World& world, const Frame& at) {
         return world.addCapsule(at, {0.3f, 0, 0}, 0.5f);
     },
     {{0.3f, 0, 0}, {-0.3f, 0, 0}},
     0.5f},
};

// A smaller error means a deeper contact, so std::min_element with this order returns the deepest
// one: -0.11 comes before 0.005.
bool isDeeper(const Touch& a, const Touch& b) {
    return a.error < b.error;
}

TEST(HeightFieldDetectors, LetEveryShapeRestAndSleep) {
    for (const Shape& shape : shapes) {
        FieldWorld world;
        // The body starts with its lowest point 0.1 above the ground, so it has to fall 0.09
        // before it rests.
        RigidBody* body = shape.add(world, Frame(Point(0.9f, 0.6f, 1.2f)));
        EXPECT_TRUE(settlesAt(world, body, 0.51f)) << shape.detector;
        ASSERT_TRUE(detectorOf(body));
        EXPECT_EQ(detectorOf(body)->getClassID(), shape.detector);
    }
}

TEST(HeightFieldDetectors, MeasureTheDistanceToASlopeInAnyFrameAndOrder) {
    // The plane y = 0.25x - 0.1z has the gradient (-0.25, 1, 0.1) and passes through the field's
    // origin, so the dot product of this normal with a local point is the point's signed distance
    // to the slope.
    const Direction normal(-0.25f, 1, 0.1f);
    Random random;
    for (const Shape& shape : shapes) {
        for (int trial = 0; trial < 40; ++trial) {
            const Frame fieldFrame = random.frame(3);
            FieldWorld world([](float x, float z) { return 0.25f * x - 0.1f * z; }, fieldFrame);

            Frame pose = random.frame(2);
            float lowest = infinity;
            for (const Point& centre : shape.centres)
                lowest = std::min(lowest, normal.dot(pose.transformToParent(centre)) - shape.radius);
            // The range runs from 0.1 deep to 0.015 clear. The upper end lies past the margin of
            // 0.01, so contacts with a small positive error must be reported too.
            const float gap = random.real(-0.1f, 0.015f);
            // Moving along the normal adds the same amount to the distance of each point, so the
            // lowest one ends exactly at the gap. With a lowest distance of -0.3 and a gap of
            // 0.01, the pose moves by 0.31.
            pose.translate(normal * (gap - lowest));

            RigidBody* body = shape.add(world, fieldFrame.transformToParent(pose));
            // Odd trials commit the body and even trials the ground, so that the result cannot
            // depend on which of the two the engine meets first.
            world.engine.commit(trial % 2 ? body : world.ground);
            const auto contacts = findContacts(world, body);
            ASSERT_FALSE(contacts.empty()) << shape.detector;
            const Touch& deepest = *std::min_element(contacts.begin(), contacts.end(), isDeeper);
            EXPECT_NEAR(deepest.error, gap - 0.01f, 1e-4f) << shape.detector;
            EXPECT_TRUE(isNear(deepest.normal, fieldFrame.transformToParent(Vector(normal)), 1e-4f));
            // For round shapes the contact point lies on the slope itself, at distance 0. For a
            // box or a polyhedron it is the corner, which is still the whole gap away from the
            // slope.
            EXPECT_NEAR(normal.dot(fieldFrame.transformToLocal(deepest.point)), shape.radius > 0 ? 0 : gap,
                        1e-4f);
        }
    }
}

TEST(HeightFieldDetectors, ReachAheadOfAFallingBodyAndReportTheWholeGap) {
    // The far corner of the field is raised, so that the bounds overlap.
    const auto height = [](float x, float z) { return x < -3 && z < -5 ? 2.f : 0.f; };
    for (const Shape& shape : shapes) {
        for (const float speed : {-10.f, 0.f, 10.f}) {
            FieldWorld world(height);
            world.engine.setGravity(0);
            RigidBody* body = shape.add(world, Frame(Point(1, 0.6f, 1.2f)));
            body->setVelocity(up * speed, true);
            world.step();
            const auto& rows = world.module->getSolvedConstraints();
            // The gap of 0.1 is wider than the margin, so a body that rests or rises needs no
            // constraint. Only the falling one gets rows, and their error is the full 0.1 - 0.01 =
            // 0.09, not a value reduced by the speed.
            EXPECT_EQ(rows.isEmpty(), speed >= 0) << shape.detector;
            for (RBConstraint* row : rows)
                EXPECT_NEAR(row->getConstraintError(), 0.09f, 1e-5f) << shape.detector;
        }
    }
}

// A sphere or a capsule that passes 0.1 clear over the crest keeps its speed.
TEST(HeightFieldDetectors, LetRoundShapesPassOverACrest) {
    for (const float speed : {60.0f, 1000.0f}) {
        for (const bool capsule : {false, true}) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << (capsule ? ", capsule" : ", sphere"));
            // The slopes rise from x = -2 and x = 2 to a crest of height 2 at x = 0. These are all
            // vertex columns, so the grid holds the profile exactly.
            FieldWorld world([](float x, float) { return std::max(0.0f, 2 - std::abs(x)); });
            world.engine.setGravity(0);
            // At x = 0 the centre is only 0.6 / sqrt(2) = 0.42 from the plane of the rising slope,
            // less than the radius of 0.5. The foot of that distance is at x = 0.3, past the crest
            // and off the slope, so a test against the unbounded plane would report a false
            // contact.
            const Point start(-1.5f - speed / 30, 2.6f, 0.3f);
            RigidBody* passing =
                capsule ? world.addCapsule(start, {0, 0, 0.5f}, 0.5f) : world.addSphere(start, 0.5f);
            passing->setVelocity(speed, 0, 0, false);
            world.step(8);

            EXPECT_GT(passing->getOrigin().getX(), 2) << "It has gone by.";
            // Compared exactly: without gravity, even a slight push from a contact would show in
            // the velocity.
            EXPECT_EQ(passing->getVelocity(), Vector(speed, 0, 0));
        }
    }
}

TEST(HeightFieldDetectors, TestOnlyTheCornersOverTheGrid) {
    // The lower corners lie at y = -0.1 and the upper ones at 0.9, so at most four can touch. At x
    // = 3.5, z = 5.5 the outer corners fall exactly on the border and still count. At x = 4 two
    // corners hang over at 4.5, and at the grid's corner only one is left.
    const std::pair<Point, unsigned> cases[] = {{{3.5f, 0.4f, 5.5f}, 4},
                                                {{4, 0.4f, 0}, 2},
                                                {{-4, 0.4f, 0}, 2},
                                                {{0, 0.4f, 6}, 2},
                                                {{-4, 0.4f, -6}, 1}};
    for (const Shape& shape : {shapes[0], shapes[1]}) {
        for (const auto& [origin, count] : cases) {
            FieldWorld world;
            EXPECT_EQ(findContacts(world, shape.add(world, Frame(origin))).size(), count)
                << testing::PrintToString(origin);
        }
    }
}

TEST(HeightFieldDetectors, FollowAFieldThatIsReloaded) {
    // Both vectors hold four heights, so the columns times rows passed with them must not exceed
    // 4.
    const std::vector<float> lower(4, -0.05f);
    const std::vector<float> broken(4, notANumber);
    for (const Shape& shape : shapes) {
        FieldWorld world;
        RigidBody* body = shape.add(world, Frame(Point(2.5f, 0.4f, 3.5f)));
        ASSERT_FALSE(findContacts(world, body).empty());

        // The body's lowest point is at -0.1 and the new surface at -0.05, so the gap is -0.05 and
        // the error -0.06. Heights kept from the first load would give -0.11.
        world.field->loadGeometry(lower.data(), 2, 2, 20, 20);
        const auto contacts = findContacts(world, body);
        ASSERT_FALSE(contacts.empty());
        EXPECT_NEAR(contacts[0].error, -0.06f, 1e-5f);

        // Reloads the field under the same body and tells whether contact is left. The body has
        // not moved, so a false result comes from the field alone.
        const auto touches = [&](const std::vector<float>& heights, int columns, int rows, float size) {
            world.field->loadGeometry(heights.data(), columns, rows, size, size);
            return !findContacts(world, body).empty();
        };
        // One column or one row spans no cell. Like empty, zero-sized and NaN fields, it must give
        // no contacts.
        EXPECT_FALSE(touches(lower, 1, 4, 20));
        EXPECT_FALSE(touches(lower, 4, 1, 20));
        EXPECT_FALSE(touches(lower, 0, 0, 20));
        EXPECT_FALSE(touches(lower, 2, 2, 0));
        EXPECT_FALSE(touches(lower, 2, 2, notANumber));
        EXPECT_FALSE(touches(broken, 2, 2, 20));
    }
}

TEST(HeightFieldDetectors, FindTheNearestPointsOfACell) {
    // The field is a single cell from -0.5 to 0.5, split by the diagonal x + z = 0. In the valley
    // both halves give a point, while on the ridge they share one and it is reported once. A
    // centre beyond the low x or z border is expected to touch that border, and one beyond the
    // high border to touch nothing.
    const struct {
        std::vector<float> heights;
        Point centre;
        std::vector<Point> expected;
    } cases[] = {
        {{1, 0, 0, 1}, {0, 1, 0}, {{-1 / 3.f, 2 / 3.f, -1 / 3.f}, {1 / 3.f, 2 / 3.f, 1 / 3.f}}}, // A valley.
        {{0, 1, 1, 0}, {0.1f, 2, -0.1f}, {{0.1f, 1, -0.1f}}},                                    // A ridge.
        {{0, 1, 1, 0}, {0.5f, 0.8f, 0.5f}, {{0.7f / 3, 1.6f / 3, 0.7f / 3}}}, // Its far slope.
        {{0, 0, 0, 0}, {-0.7f, 0.2f, 0.1f}, {{-0.5f, 0, 0.1f}}},
        {{0, 0, 0, 0}, {0.1f, 0.2f, -0.7f}, {{0.1f, 0, -0.5f}}},
        {{0, 0, 0, 0}, {-0.7f, 0.2f, -0.7f}, {{-0.5f, 0, -0.5f}}},
        {{0, 0, 0, 0}, {0.7f, 0.2f, 0}, {}},
        {{0, 0, 0, 0}, {0, 0.2f, 0.7f}, {}},
        {{0, 0, 0, 0}, {0.25f, 0, 0}, {{0.25f, 0, 0}}},     // On the surface.
        {{0, 0, 0, 0}, {0.25f, -0.2f, 0}, {{0.25f, 0, 0}}}, // Below it.
    };
    for (const auto& [heights, centre, expected] : cases) {
        FieldWorld world;
        world.field->loadGeometry(heights.data(), 2, 2, 1, 1);
        auto contacts = findContacts(world, world.addSphere(centre, 1.1f));
        // Sorting by x makes the comparison independent of the order of the contacts. The valley's
        // two points differ in x, so their order is definite.
        std::sort(contacts.begin(), contacts.end(), [](auto& a, auto& b) { return a.point[0] < b.point[0]; });
        ASSERT_EQ(contacts.size(), expected.size()) << testing::PrintToString(centre);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(isNear(contacts[i].point, expected[i]));
            EXPECT_TRUE(
                isNear(contacts[i].normal, centre == expected[i] ? up : (centre - expected[i]).normalize()));
        }
    }
}

/// A host's detector that does nothing but trace edges.
template <typename Detector>
class Tracer : public Detector {
public:
    explicit Tracer(const HeightFunction& height) : m_world(height) {
        // The box hangs at height 50, far from the ground, so update() finds no contacts of its
        // own that could mix with the traced ones.
        this->setElement1(elementOf(m_world.addBox({0, 50, 0}, unitCube)));
        this->setElement2(elementOf(m_world.ground));
        this->onInsert();
        this->update();
    }
    // A destructor's body runs before the members are destroyed, so the detector is removed while
    // the world and its elements still exist.
    ~Tracer() override { this->onRemove(); }

    using Detector::clip;
    using Detector::dintercept;
    using Detector::uintercept;
    using Detector::vintercept;

    /// Takes cell coordinates, and gives the contacts in them.
    std::vector<Touch> trace(const Point& a, const Point& b) {
        // Must be set before handleEdge(), and in world units: a step of (1, 1, 1) in cells
        // becomes (2, 1, 3).
        this->m_edgeDirection = (b - a).multiplyComponentWise(cellSize);
        this->handleEdge(a, b, 0.02f);
        return takeContacts();
    }

    // Returns the contacts gathered since the last call and clears them, so one tracer can serve
    // many traces.
    std::vector<Touch> takeContacts() {
        Array<RBConstraint*> rows;
        this->collectConstraints(&rows);
        std::vector<Touch> touches;
        for (RBConstraint* row : rows) {
            const auto* contact = itemCast<RBContactConstraint>(row);
            // Moves the grid's low corner to the origin and divides by the cell size: the world
            // point (3.5, -1, 6) becomes (3.75, -1, 4).
            const Point point =
                (contact->getPoint() + Vector(4, 0, 6)).multiplyComponentWise(cellSize.invert());
            touches.push_back({point, -contact->getAxis(), contact->getConstraintError()});
        }
        this->clear();
        return touches;
    }

private:
    static constexpr Vector cellSize{2, 1, 3};
    FieldWorld m_world;
};

TEST(EdgeTracing, ClipsToTheGrid) {
    const Tracer<RBBoxHeightFieldDetector> tracer(level);
    EXPECT_TRUE(tracer.clip({5, 0, 0}));
    EXPECT_FALSE(tracer.clip({5.1f, 0, 0}));
    EXPECT_FALSE(tracer.clip({0, 0, -0.1f}));

    // The segment enters at x = 0 after 1/8 of its length and leaves at x = 4 after 5/8, and y and
    // z are interpolated at the same fractions. The second segment reaches x = 0 only at z = 4.5,
    // so it passes the corner outside.
    Point a(-1, 0, 1), b(7, 8, 3);
    ASSERT_TRUE(tracer.clip(a, b));
    EXPECT_TRUE(isNear(a, {0, 1, 1.25f}));
    EXPECT_TRUE(isNear(b, {4, 5, 2.25f}));
    a = {-1, 0, 3.5f};
    b = {1, 0, 5.5f};
    EXPECT_FALSE(tracer.clip(a, b));
}

TEST(EdgeTracing, ReportsEveryCrossingOverTheGrid) {
    // The lowest height is -0.4 - 1.2 = -1.6 and the edges stay below -2, so they run beneath the
    // surface wherever they cross a line.
    const auto height = [](float x, float z) { return 0.1f * x + 0.2f * z; };
    Tracer<RBConvexPolyhedronHeightFieldDetector> tracer(height);
    Random random;
    for (int trial = 0; trial < 300; ++trial) {
        const Point a{random.real(-2, 6), random.real(-3, -2), random.real(-2, 6)};
        const Point b{random.real(-2, 6), random.real(-3, -2), random.real(-2, 6)};
        const auto contacts = tracer.trace(a, b);

        std::size_t count = 0;
        // The three directions stand for the lines of constant x, of constant z, and the diagonals
        // of constant x + z. The diagonals need the numbers up to 8; x and z lines above 4 fall to
        // the test for points off the grid.
        for (const Vector& across : {Vector(1, 0, 0), Vector(0, 0, 1), Vector(1, 0, 1)}) {
            for (float line = 0; line <= 8; ++line) {
                const float t = (line - across.dot(a)) / across.dot(b - a);
                const Point p = a + (b - a) * t;
                if (t <= 0 || t >= 1 || std::max(std::abs(p[0] - 2), std::abs(p[2] - 2)) > 2.00001f)
                    continue;
                ++count;
                const auto found = std::find_if(contacts.begin(), contacts.end(), [&](const Touch& touch) {
                    return isWithin(touch.point, p, 1e-4f);
                });
                ASSERT_NE(found, contacts.end()) << trial;
                // This gap is vertical. On a plane, multiplying it by the normal's y gives the
                // perpendicular distance.
                const float gap = p.getY() - height(2 * p[0] - 4, 3 * p[2] - 6);
                EXPECT_NEAR(found->error, found->normal.getY() * gap - 0.01f, 1e-4f);
            }
        }
        // Equal counts rule out contacts that are doubled or belong to no crossing.
        EXPECT_EQ(contacts.size(), count) << trial;
    }
}

TEST(EdgeTracing, IgnoresParallelSegmentsAndEdgesThatDoNotExist) {
    Tracer<RBConvexPolyhedronHeightFieldDetector> tracer(level);
    // The first three ends make the segment parallel to the x axis, the z axis and the diagonals.
    // The first still crosses x = 1, 2 and 3, yet nothing is expected from it.
    for (const Point& end : {Point(3.5f, -1, 2.25f), Point(0.5f, -1, 0.5f), Point(2.5f, -1, 0.25f),
                             Point(infinity, -1, 1), Point(1, -1, notANumber)})
        EXPECT_TRUE(tracer.trace({0.5f, -1, 2.25f}, end).empty()) << testing::PrintToString(end);
    EXPECT_TRUE(tracer.trace({-1e15f, -1, 1e14f}, {1e15f, -1, 2e14f}).empty());
    EXPECT_TRUE(tracer.trace({0.5f, 0.01f, 0.2f}, {3.5f, 0.01f, 1.4f}).empty());

    tracer.uintercept(1, 0, -0.5f, -1, 0);
    tracer.uintercept(1, 4, 0.5f, -1, 0);
    tracer.vintercept(1, 5, 0.5f, -1, 0);
    tracer.dintercept(0, 1, -0.5f, 0.5f, -1, 0);
    EXPECT_TRUE(tracer.takeContacts().empty());

    // Starts from vertex 4, 4 and goes back 0.25 along x to 3.75. This edge lies on the border but
    // exists, so it does give a contact.
    tracer.vintercept(4, 4, -0.25f, -1, 0);
    const auto contacts = tracer.takeContacts();
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_TRUE(isNear(contacts[0].point, {3.75f, -1, 4}));
}

TEST(EdgeTracing, ABoxEdgeRestsOnlyOnRidgesWithANormalBetweenTheFaces) {
    // Each edge passes 0.1 below the crease. Its normal is perpendicular to both edge and ridge,
    // and is held between those of the two faces: a rise of 0.3 over 3 gives (-0.1, 1, 0), but 6
    // over 3 would give (-2, 1, 0) and stops at the face's (-0.5, 1, 0). Valleys give no contact.
    const struct {
        HeightFunction height;
        Point centre;
        Vector half;
        std::vector<Vector> normals;
    } cases[] = {
        {[](float x, float) { return -0.5f * std::abs(x); },
         {2, -0.1f, 1.5f},
         {1.5f, 0.3f, 0.1f},
         {{-0.1f, 1, 0}}},
        {[](float x, float) { return -0.5f * std::abs(x); },
         {2, -0.1f, 1.5f},
         {1.5f, 6, 0.1f},
         {{-0.5f, 1, 0}}},
        {[](float, float z) { return -0.5f * std::abs(z); },
         {1.5f, -0.1f, 2},
         {0.1f, -6, 1.5f},
         {{0, 1, 0.5f}}},
        {[](float x, float z) { return -std::abs(x / 2 + z / 3); },
         {1.5f, -0.1f, 2.5f},
         {0.2f, 3, 0.2f},
         {{-0.5f, 1, -1 / 3.f}}},
        {[](float x, float) { return 0.5f * std::abs(x); }, {2, -0.1f, 1.5f}, {1.5f, 0, 0.1f}, {}},
        {[](float x, float z) { return std::abs(x / 2 + z / 3); }, {1.5f, -0.1f, 2.5f}, {0.2f, 0, 0.2f}, {}},
        {level, {4, -0.1f, 1.5f}, {0.2f, -0.4f, 0.1f}, {{1, 1, 0}}}, // The border has no outer face.
    };
    for (const auto& [height, centre, half, normals] : cases) {
        Tracer<RBBoxHeightFieldDetector> tracer(height);
        const auto contacts = tracer.trace(centre - half, centre + half);
        ASSERT_EQ(contacts.size(), normals.size()) << testing::PrintToString(half);
        for (const Touch& contact : contacts) {
            EXPECT_TRUE(isNear(contact.point, centre));
            EXPECT_TRUE(isNear(contact.normal, normals[0].normalize()));
        }
    }
}

} // namespace
} // namespace vek::test
