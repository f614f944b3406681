/*
 * Checks the capsules of a character against brute-force distances and values worked out by hand.
 * Most tests build a Stick, whose single capsule has a known axis and radius, and question the
 * capsule directly or through the character's element. The last one hands the character to a
 * world, because the bounds depend on the velocity of a rigid body.
 */
#include "character/vek_character.h"
#include "character/vek_characterelement.h"
#include "character/vek_charactermodule.h"
#include "support/distance_oracles.h"
#include "support/world.h"

#include <memory>

namespace vek::test {
namespace {

/// A character of one capsule.
struct Stick {
    Stick(const Point& start, const Vector& axis, float radius) {
        Bone* root = VEK_NEW Bone("root", Frame(start), 1, nullptr);
        // The tip's frame is relative to the root, so the capsule runs from `start` to `start +
        // axis`.
        Bone* tip = VEK_NEW Bone("tip", Frame(Point(axis)), root);
        character.reset(VEK_NEW Character(root));
        character->insertGeometry(root, tip, radius, 1);
    }

    CharacterElement& element() const { return *character->getDefaultElement(); }
    const CharacterGeometry& capsule() const { return *element().getGeometries()[0]; }

    std::unique_ptr<Character> character;
};

TEST(CharacterGeometry, LinesMeetItWhereBruteForceSays) {
    Random random(1);
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        const Direction along = random.direction();
        // Every seventh axis has no length, which leaves a sphere.
        const float length = i % 7 == 0 ? 0 : random.real(0, 1);
        const float radius = random.real(0.05f, 0.5f);
        const Stick stick(random.point(1), along * length, radius);
        const LineSegment axis = stick.capsule().getAxis();

        // Some lines are parallel to the axis, and some run along the seam of a cap.
        const Direction direction = i % 5 == 0   ? along
                                    : i % 5 == 1 ? along.getPerpendicular()
                                                 : random.direction();
        const Vector aside = random.vector(0.5f);
        // Starts two units before a point near the end of the axis. In the seam case both the
        // direction and the offset are perpendicular to the axis, which keeps the line in the
        // plane where cap and cylinder meet.
        const Point origin = axis.getEndPoint() +
                             (i % 5 == 1 ? along.getPerpendicularProjection(aside) : aside) - direction * 2;
        // Negative if the line passes through the capsule.
        const double clearance =
            std::sqrt(oracle::squaredDistanceAlong(LineSegment(origin, direction), axis, -10, 10)) - radius;
        // So close to a tangent, rounding may decide the count either way.
        if (std::abs(clearance) < 1e-3)
            continue;

        float t[2];
        // The doubled direction shows that `t` counts in lengths of the vector passed in: `t` =
        // 0.5 lies one unit from the origin.
        const int count = stick.capsule().findIntersections(origin, direction * 2, t);
        ASSERT_EQ(count, clearance < 0 ? 2 : 0) << i;
        hits += count / 2;
        for (int k = 0; k < count; ++k) {
            ASSERT_NEAR(std::sqrt(oracle::squaredDistance(origin + direction * (2 * t[k]), axis)), radius,
                        1e-3)
                << i;
            ASSERT_GT(std::abs(t[0] - t[1]), 1e-3f) << i;
        }
    }
    // Guards against a run in which nearly all lines miss and little is tested.
    EXPECT_GT(hits, 1000);
}

TEST(CharacterGeometry, GrazingAndNearlyParallelLines) {
    const Stick stick({}, {1, 0, 0}, 0.25f);
    float t[2];
    // The line touches the side at z = 0, two units from its origin, and a touch counts as one
    // intersection.
    ASSERT_EQ(stick.capsule().findIntersections({0.25f, 0.25f, -2}, {0, 0, 1}, t), 1);
    EXPECT_EQ(t[0], 2);
    // Although nearly parallel, the line has risen to 0.35 at x = 0, and passes the cap of radius
    // 0.25.
    EXPECT_EQ(stick.capsule().findIntersections({-10, 0, 0}, Direction(1, 0.035f, 0), t), 0);
    EXPECT_EQ(stick.capsule().findIntersections({}, {}, t), 0);
}

TEST(CharacterGeometry, SupportAndClosestPoint) {
    const Stick stick({1, 0, 0}, {2, 0, 0}, 0.5f);
    const CharacterGeometry& capsule = stick.capsule();
    // The axis runs from x = 1 to x = 3, so the capsule reaches from 0.5 to 3.5. A direction
    // square to the axis suits both ends equally, and the far one is expected.
    EXPECT_TRUE(isNear(capsule.support({-5, 0, 0}, {}), {0.5f, 0, 0}));
    EXPECT_TRUE(isNear(capsule.support({0, 3, 0}, {}), {3, 0.5f, 0}));
    EXPECT_EQ(capsule.support({}, {}), Point());

    // A point on the surface counts as outside. For (-2, 4, 0) the nearest end is (1, 0, 0), and
    // (-3, 4, 0) cut to the radius 0.5 gives (-0.3, 0.4, 0), hence (0.7, 0.4, 0).
    const struct {
        Point query, closest;
        bool inside;
    } cases[] = {{{2, 3, 0}, {2, 0.5f, 0}, false},
                 {{2, 0, 0.1f}, {2, 0, 0.5f}, true},
                 {{2, 0.5f, 0}, {2, 0.5f, 0}, false},
                 {{-2, 4, 0}, {0.7f, 0.4f, 0}, false},
                 {{3.2f, 0, 0}, {3.5f, 0, 0}, true}};
    bool inside;
    Vector normal;
    for (const auto& c : cases) {
        EXPECT_TRUE(isNear(capsule.getClosestPoint(c.query, &inside, &normal), c.closest));
        EXPECT_EQ(inside, c.inside);
        EXPECT_TRUE(isNear(normal, Vector(capsule.getNormalAt(c.closest))));
    }
    // From the axis itself all perpendicular directions are equally near, so only the offset's
    // length and its right angle to the axis are checked.
    const Vector offset = capsule.getClosestPoint({2, 0, 0}, &inside, nullptr) - Point(2, 0, 0);
    EXPECT_TRUE(inside);
    EXPECT_EQ(offset.getX(), 0);
    EXPECT_FLOAT_EQ(offset.getLength(), 0.5f);
}

TEST(CharacterElement, RaysHitTheNearestCapsuleThatTheyEnter) {
    const Stick stick({}, {1, 0, 0}, 0.25f);
    stick.character->insertGeometry("root", "tip", 0.5f, 1);
    stick.character->insertGeometry("root", "tip", 0.5f, 1);
    const auto& capsules = stick.element().getGeometries();

    CharacterGeometry* hit = nullptr;
    float distance = 0;
    Point point;
    Direction normal;
    // The thin capsule ends at x = 1.25 and is missed. On the wide ones, 0.3 past the end of the
    // axis, the surface is at height 0.4, the root of 0.25 - 0.09, so the ray travels 1.6. Of the
    // two equal capsules the first wins.
    ASSERT_TRUE(stick.element().raycast({1.3f, 2, 0}, {0, -1, 0}, &hit, &distance, &point, &normal));
    EXPECT_EQ(hit, capsules[1]);
    EXPECT_NEAR(distance, 1.6f, 1e-5f);
    EXPECT_TRUE(isNear(point, {1.3f, 0.4f, 0}));
    EXPECT_TRUE(isNear(Vector(normal), {0.6f, 0.8f, 0}));

    // Starts inside the two wide capsules, which it therefore does not enter, and above the thin
    // one.
    ASSERT_TRUE(stick.element().raycast({0.5f, 0.4f, 0}, {0, -1, 0}, &hit, nullptr, nullptr, nullptr));
    EXPECT_EQ(hit, capsules[0]);
    // Starts inside all three, so there is nothing to enter.
    EXPECT_FALSE(stick.element().raycast({0.5f, 0.1f, 0}, {0, -1, 0}, nullptr, nullptr, nullptr, nullptr));

    // Each capsule has the tip as one of its bones, so all go; `capsules` refers to the element's
    // own list and shows it.
    stick.element().removeBoneGeometries(stick.character->getBone("tip"));
    EXPECT_TRUE(capsules.isEmpty());
}

TEST(CharacterElement, ItsBoxStretchesTheWayThatItMoves) {
    World world;
    world.add<CharacterModule>();
    // The world takes the character over before the temporary Stick ends.
    Character* character = world.insert(Stick({0, 5, 0}, {1, 0, 0}, 0.1f).character.release());
    world.step();
    Element& element = *character->getDefaultElement();
    const Point start = character->getRootBone()->getAbsoluteFrame().getOrigin();
    character->getRootBone()->getRigidBody()->setVelocity(0, -60, 30, true);

    AABB box;
    element.computeBounds(box);
    // The radius of 0.1 comes with a margin of 0.02. A sixtieth of a second at the set velocity
    // adds -1 in y to the minimum and 0.5 in z to the maximum, and leaves the opposite sides where
    // they are.
    EXPECT_TRUE(isNear(box.getMinimum() - start, {-0.12f, -1.12f, -0.12f}));
    EXPECT_TRUE(isNear(box.getMaximum() - start, {1.12f, 0.12f, 0.62f}));

    // Without capsules the box shrinks to a point at the root bone.
    character->removeGeometry("root", "tip");
    element.computeBounds(box);
    EXPECT_EQ(box.getOrigin(), start);
    EXPECT_EQ(box.getExtent(), Vector());
}

} // namespace
} // namespace vek::test
