/*
 * Checks sphere, capsule, box and polyhedron contacts on simple shapes and on triangle terrain,
 * then the parts that keep triangles and contacts between steps. The motion tests run a small
 * world and look at where bodies come to rest, how far they slide and how upright the contact
 * normals stay. On terrain the main concern is the seams between triangles, which must not stop,
 * lift or deflect a body. Later tests cover the reuse of detectors, the triangle cache that
 * several managers share through locks, and the rules by which contacts are matched, merged and
 * dropped. A pair has a detector only once a step has brought it together, so tests call
 * `findContacts` or `step` before `detectorOf`.
 */
#include "pair_checks.h"
#include "rigidbody/vek_rbcontactevent.h"
#include "rigidbody/vek_rbcontactmanager.h"
#include "rigidbody/vek_rbmultiplecontactcollisiondetector.h"
#include "rigidbody/vek_rbtrianglemanager.h"
#include "support/counting_allocator.h"

#include <map>

namespace vek::test {
namespace {

const Direction up(0, 1, 0);

/// Static shapes whose surface is at y = 0 above their centre, and 1 below that.
const std::function<RigidBody*(World&)> roundGrounds[] = {
    [](World& world) {
        return world.addSphere({0, -1, 0}, 1, 0);
    },
    [](World& world) {
        return world.addBox({0, -1, 0}, {3, 1, 3}, 0);
    },
    [](World& world) {
        return world.addCapsule({0, -1, 0}, {2, 0, 0}, 1, 0);
    },
};

TEST(SphereDetectors, MeasureTheGapEvenFromInsideAndInEitherOrder) {
    for (const auto& addGround : roundGrounds) {
        // At -1.3 the ball's centre is 0.3 below the surface, inside the ground, and the normal
        // must still point up. At 0.03 the ball is out of reach and no contact is expected.
        for (const float gap : {-1.3f, -0.5f, 0.f, 0.015f, 0.03f}) {
            for (const bool ballFirst : {false, true}) {
                World world;
                RigidBody* ground = addGround(world);
                RigidBody* ball = world.addSphere({0, 1 + gap, 0}, 1);
                world.engine.commit(ballFirst ? ground : ball);
                const auto contacts = findContacts(world, ball);
                ASSERT_EQ(contacts.size(), gap < 0.02f ? 1u : 0u) << gap;
                for (const Touch& contact : contacts) {
                    EXPECT_TRUE(isNear(contact.normal, up)) << gap;
                    EXPECT_NEAR(contact.error, gap - 0.01f, 1e-4f);
                }
            }
        }
    }
}

TEST(SphereDetectors, LetASphereRestAndSleep) {
    for (const auto& addGround : roundGrounds) {
        World world;
        addGround(world);
        // On the sphere and the capsule the ball balances on the very top, so even a slight
        // sideways push from the contact would make it roll off.
        EXPECT_TRUE(settlesAt(world, world.addSphere({0, 1, 0}, 0.5f), 0.51f));
    }
}

TEST(SphereDetectors, ABallBouncesAndItsContactIsReported) {
    float impulse = 0;
    // Declared before the world and therefore destroyed after it, since the ball keeps a pointer
    // to the listener.
    Listener<RBContactEvent> listener([&](RBContactEvent& event) { impulse += event.getNormalMagnitude(); });
    World world;
    world.engine.setGravity(0);
    world.material->setNominalRestitution(0.25f);
    world.addFloor();
    // Without gravity the speed stays at 4, so the ball covers this extra height in ten steps and
    // reaches its resting height of 0.51 well within the thirty.
    RigidBody* ball = world.addSphere({0, 0.51f + 4 * 10 * World::dt, 0}, 0.5f);
    ball->setContactEventHandler(&listener);
    ball->setVelocity({0, -4, 0}, true);
    world.step(30);
    // The restitutions add up to a half. The gap that is left at the impact takes a little off the rebound.
    EXPECT_GT(ball->getVelocity().getY(), 1.5f);
    EXPECT_LT(ball->getVelocity().getY(), 2.1f);
    // The impulses reported must add up to the whole change of velocity: arriving at -4 and
    // leaving at 1.9, say, makes 5.9.
    EXPECT_NEAR(impulse, ball->getVelocity().getY() + 4, 1e-3f);
}

TEST(SphereDetectors, FrictionTurnsSlidingIntoRolling) {
    World world;
    world.addFloor();
    RigidBody* ball = world.addSphere({0, 0.51f, 0}, 0.5f);
    ball->setVelocity({3.5f, 0, 0}, true);
    world.step(60);
    // Friction acts at the ground and leaves the angular momentum about the contact unchanged. For
    // a solid ball that means rolling at 5/7 of the sliding speed, here 2.5.
    EXPECT_NEAR(ball->getVelocity().getX(), 3.5f * 5 / 7, 0.05f);
}

TEST(MeshDetectors, LetSpheresAndCapsulesRestAndSleep) {
    for (const ElementId kind : triangleSources) {
        World world;
        addTerrain(world, kind);
        // On triangles a sphere or capsule rests at its bare radius, without the gap of 0.01 that
        // the simple shapes leave.
        EXPECT_TRUE(settlesAt(world, world.addSphere({1, 1, 2}, 0.5f), 0.5f));
        EXPECT_TRUE(settlesAt(world, world.addCapsule({-5, 0.4f, 2}, {1, 0, 0}, 0.25f), 0.25f));
    }
}

TEST(MeshDetectors, PushOutWhatHasSunkIn) {
    World world;
    addTerrain(world, ElementId::TriangleMesh);
    // The centre lies in the plane of the triangles, so the direction from the nearest point to
    // the centre is zero and cannot supply the normal.
    const RigidBody* ball = world.addSphere({1, 0, 2}, 0.5f);
    // The lower end of the axis is at 0.75 - 1 = -0.25, and the radius of 0.5 brings the error to
    // -0.75.
    const RigidBody* stake = world.addCapsule({6, 0.75f, 2}, {0, 1, 0}, 0.5f);
    for (const auto& [body, error] : {std::pair(ball, -0.5f), std::pair(stake, -0.75f)}) {
        const auto contacts = findContacts(world, body);
        ASSERT_EQ(contacts.size(), 1u);
        EXPECT_TRUE(isNear(contacts[0].normal, up));
        EXPECT_NEAR(contacts[0].error, error, 1e-4f);
    }
}

TEST(MeshDetectors, ABallRollsOverSeamsWithoutHopping) {
    World world;
    // Forty cells over a width of 20 make them 0.5 wide, so the ball crosses a seam every few
    // steps.
    addTerrain(world, ElementId::TriangleMesh, 40);
    RigidBody* ball = world.addSphere({-8, 0.5f, -3}, 0.5f);
    ball->setVelocity({4, 0, 1}, true);
    for (int step = 0; step < 200; ++step) {
        world.step();
        ASSERT_NEAR(ball->getOrigin().getY(), 0.5f, 0.02f) << step;
    }
    EXPECT_GT(ball->getOrigin().getX(), 0);
}

TEST(MeshDetectors, FollowAReloadedField) {
    World world;
    RigidBody* ground = addTerrain(world, ElementId::HeightField, 2);
    RigidBody* ball = world.addSphere({-3, 0.6f, -2}, 0.5f);
    ASSERT_TRUE(settlesAt(world, ball, 0.5f));

    auto* field = itemCast<RBHeightFieldGeometry>(elementOf(ground)->getGeometry());
    // With two cells a side the vertices are at -10, 0 and 10, so only the corner at (10, 10)
    // stays at 0. Under the ball the ground drops from 0 to -1, and its resting height from 0.5 to
    // -0.5.
    loadGrid(*field, 2, 20, [](float x, float z) { return x + z > 19 ? 0.f : -1.f; });
    ground->setFrame(Frame());
    // The ball fell asleep in the first check and has to be woken to notice that its ground has
    // moved away.
    ball->setActive(true);
    EXPECT_TRUE(settlesAt(world, ball, -0.5f));
}

/// Where shapes come down on the seams of the level ground of `addTerrain`: an inner vertex at the
/// origin, edges along both axes and a cell's diagonal from (0, 5) to (5, 0).
const struct {
    const char* name;
    Point point;
    // Offsets from one kind of seam are about equally long in every direction: 0.025 * √2 = 0.035
    // matches the 0.036 along an axis, and 0.014 * √2 = 0.02 matches the edges.
    Vector offset;
} seams[] = {
    {"vertex +x", {}, {0.036f, 0, 0}},
    {"vertex -x", {}, {-0.036f, 0, 0}},
    {"vertex +z", {}, {0, 0, 0.036f}},
    {"vertex -z", {}, {0, 0, -0.036f}},
    {"vertex +x+z", {}, {0.025f, 0, 0.025f}},
    {"vertex -x-z", {}, {-0.025f, 0, -0.025f}},
    {"vertex +x-z", {}, {0.025f, 0, -0.025f}},
    {"vertex -x+z", {}, {-0.025f, 0, 0.025f}},
    {"edge x +", {0, 0, 2.5f}, {0.02f, 0, 0}},
    {"edge x -", {0, 0, 2.5f}, {-0.02f, 0, 0}},
    {"edge z +", {2.5f, 0, 0}, {0, 0, 0.02f}},
    {"edge z -", {2.5f, 0, 0}, {0, 0, -0.02f}},
    {"diagonal +", {2.5f, 0, 2.5f}, {0.014f, 0, 0.014f}},
    {"diagonal -", {2.5f, 0, 2.5f}, {-0.014f, 0, -0.014f}},
};

float horizontalDistance(const Point& a, const Point& b) {
    return Vector(a.getX() - b.getX(), 0, a.getZ() - b.getZ()).getLength();
}

TEST(MeshDetectors, LetBallsAndCapsulesRestNearTheSeamsOfLevelGround) {
    for (const ElementId kind : triangleSources) {
        for (const auto& seam : seams) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " " << seam.name);
            World world;
            addTerrain(world, kind);
            const Point start = seam.point + seam.offset;
            RigidBody* ball = world.addSphere(start + Vector(0, 0.6f, 0), 0.5f);
            // Five further on, every seam lies as it does here.
            RigidBody* capsule = world.addCapsule(start + Vector(0, 0.35f, 5), {0.5f, 0, 0.2f}, 0.25f);
            const Point capsuleStart = capsule->getOrigin();
            world.step(120);
            // The landing nudges it a little, as it does on a box.
            EXPECT_LT(horizontalDistance(capsule->getOrigin(), capsuleStart), 0.02f);
            // The ball is judged after 600 steps in all, so that even a slow creep away from the
            // seam adds up to something measurable.
            world.step(480);
            EXPECT_LT(horizontalDistance(ball->getOrigin(), start), 0.01f);
            EXPECT_LT(ball->getVelocity().getLength(), 0.01f);
        }
    }
}

TEST(MeshDetectors, LandWithoutFrictionAndWithoutBeingThrownSideways) {
    const std::function<RigidBody*(World&, const Frame&)> shapes[] = {
        [](World& world, const Frame& pose) {
            return world.addBox(pose, {0.5f, 0.5f, 0.5f});
        },
        [](World& world, const Frame& pose) {
            return world.addCapsule(pose, {0.3f, 0, 0}, 0.3f);
        },
        [](World& world, const Frame& pose) {
            return addPolyhedron(world, pose, {0.5f, 0.3f, 0.4f});
        },
    };
    for (const ElementId kind : triangleSources) {
        for (std::size_t shape = 0; shape < std::size(shapes); ++shape) {
            for (const auto& seam : seams) {
                SCOPED_TRACE(testing::Message()
                             << static_cast<int>(kind) << " shape " << shape << " " << seam.name);
                World world;
                // Without friction only a tilted contact normal can push a body sideways. On level
                // ground all true normals are vertical, so sideways speed shows that the side of a
                // triangle was hit.
                world.material->setNominalStaticFriction(0);
                world.material->setNominalDynamicFriction(0);
                addTerrain(world, kind);
                // Ten times the offset, so up to 0.36 from the seam: the body comes down across
                // it, not centred on it.
                Frame pose(seam.point + seam.offset * 10 + Vector(0, 2, 0));
                // Tilted about its own centre, so that boxes and polyhedra do not land flat but
                // meet the ground with a corner or an edge.
                pose.rotate({0.3f, 0.5f, 0.2f}, pose.getOrigin());
                RigidBody* body = shapes[shape](world, pose);
                body->setVelocity({0, -60, 0}, true);
                // Keeps the largest sideways speed of any step, because a brief kick may have been
                // undone by the end.
                float sideways = 0;
                for (int step = 0; step < 60; ++step) {
                    world.step();
                    const Vector velocity = body->getVelocity();
                    sideways = std::max(sideways, Vector(velocity.getX(), 0, velocity.getZ()).getLength());
                }
                EXPECT_LT(sideways, 0.1f);
            }
        }
    }
}

/// Adds a body of half size 0.5 at a pose.
using AddCube = std::function<RigidBody*(World&, const Frame&)>;

/// A cube that collides as a box, and one that collides as a polyhedron.
const AddCube cubes[] = {
    [](World& world, const Frame& pose) {
        return world.addBox(pose, {0.5f, 0.5f, 0.5f});
    },
    [](World& world, const Frame& pose) {
        return addPolyhedron(world, pose, {0.5f, 0.5f, 0.5f});
    },
};

/// How far a turned cube that slides over level ground at 3 m/s with a friction of 0.25 goes, and the
/// least upward part of its contacts' normals on the way.
struct Slide {
    float distance = 0;
    float leastUpward = 1;
};

Slide slideCube(const AddCube& shape, const std::function<void(World&)>& addGround, float angle) {
    World world;
    // The friction of a pair is the product of both values, 0.5 * 0.5 = 0.25.
    world.material->setNominalStaticFriction(0.5f);
    world.material->setNominalDynamicFriction(0.5f);
    addGround(world);
    Frame pose(Point(-0.9f, 0.5f, 2.4f));
    pose.rotate({0, angle, 0}, pose.getOrigin());
    RigidBody* cube = shape(world, pose);
    cube->setVelocity({3, 0, 0}, true);
    Slide slide;
    for (int step = 0; step < 120; ++step) {
        world.step();
        for (RBConstraint* row : world.module->getSolvedConstraints()) {
            // The solver's rows also hold constraints other than contacts, which the cast filters
            // out. Taking the absolute value makes the sign of the axis irrelevant.
            if (const auto* contact = itemCast<RBContactConstraint>(row))
                slide.leastUpward = std::min(slide.leastUpward, std::abs(contact->getAxis().getY()));
        }
    }
    slide.distance = cube->getOrigin().getX() + 0.9f;
    return slide;
}

TEST(MeshDetectors, LetBoxesAndPolyhedraSlideOverTheSeamsAsOverABox) {
    // Level ground of `cells` by `cells` squares from each source, and a mesh of the same triangles that
    // share no vertices.
    const std::function<void(World&, int)> grounds[] = {
        [](World& world, int cells) { addTerrain(world, ElementId::HeightField, cells); },
        [](World& world, int cells) { addTerrain(world, ElementId::TriangleMesh, cells); },
        [](World& world, int cells) { addTerrain(world, ElementId::CustomTriangleMesh, cells); },
        [](World& world, int cells) {
            // Without shared vertices, adjoining triangles have no index in common and are
            // neighbours only by position.
            auto* soup = world.add<RBTriangleMeshGeometry>();
            loadGrid(*soup, cells, 20, level, true);
            world.addShape<RBTriangleMeshElement>(Point(), soup);
        },
    };
    for (std::size_t shape = 0; shape < std::size(cubes); ++shape) {
        for (const float angle : {0.3f, 0.7f}) {
            const Slide onBox = slideCube(
                cubes[shape], [](World& world) { world.addFloor(); }, angle);
            // Sliding stops after v² / (2 µ g), and a little later for the time it takes to settle.
            ASSERT_NEAR(onBox.distance, 1.8f, 0.1f);
            for (std::size_t ground = 0; ground < std::size(grounds); ++ground) {
                for (const int cells : {20, 40}) {
                    SCOPED_TRACE(testing::Message() << "shape " << shape << " ground " << ground << " "
                                                    << angle << " " << cells);
                    const Slide onMesh = slideCube(
                        cubes[shape], [&](World& world) { grounds[ground](world, cells); }, angle);
                    EXPECT_NEAR(onMesh.distance, onBox.distance, 0.005f);
                    // Allows a tilt of 0.01 radians, about half a degree, so contacts with the
                    // sides of triangles show up even if they hardly change the distance.
                    EXPECT_GT(onMesh.leastUpward, std::cos(0.01f));
                }
            }
        }
    }
}

/// A bump 3 cm high whose slopes rise by 3.5° over one cell each, so that all of its edges are flat.
constexpr float crestCell = 0.49f;
constexpr float crestHeight = 0.03f;

/// The same bump as two static boxes on a box floor, whose tops meet at the crest.
void addBoxCrest(World& world) {
    world.addFloor();
    const float slope = std::atan2(crestHeight, crestCell);
    // The box is as long as the slope itself, which is the hypotenuse over one cell, and 0.2
    // thick.
    const Vector halfSlope(std::hypot(crestCell, crestHeight) / 2, 0.1f, 1);
    for (const float side : {-1.f, 1.f}) {
        // The middle of the slope's upper face, at (±0.245, 0.015). The box's centre lies half its
        // thickness below that along the normal, so that the upper face coincides with the slope.
        const Vector top(side * crestCell / 2, crestHeight / 2, 0);
        const Vector normal(side * std::sin(slope), std::cos(slope), 0);
        Frame pose(Point(top - normal * halfSlope.getY()));
        // A positive turn about z raises the +x end. The slope on the +x side has to fall that
        // way, so its turn is negative.
        pose.rotate({0, 0, -side * slope}, pose.getOrigin());
        world.addBox(pose, halfSlope, 0);
    }
}

/// How far a plank that slides onto the bump at 3 m/s with a friction of 0.1 goes, and the least upward part
/// of its contacts' normals on the way.
std::pair<float, float> slidePlankOverCrest(const std::function<void(World&)>& addGround) {
    constexpr float friction = 0.1f;
    World world;
    // The friction of the pair is a product, so each material gets the square root: √0.1 * √0.1 =
    // 0.1.
    world.material->setNominalStaticFriction(std::sqrt(friction));
    world.material->setNominalDynamicFriction(std::sqrt(friction));
    addGround(world);
    const Vector halfPlank(1, 0.05f, 0.2f);
    // The plank's front starts at x = -2, well before the bump, whose foot is at -0.49, and it
    // rests 0.01 above the floor.
    const Point start(-3, halfPlank.getY() + 0.01f, 0);
    RigidBody* plank = world.addBox(start, halfPlank);
    plank->setVelocity({3, 0, 0}, true);
    float leastUpward = 1;
    for (int step = 0; step < 240; ++step) {
        world.step();
        for (RBConstraint* row : world.module->getSolvedConstraints()) {
            if (const auto* contact = itemCast<RBContactConstraint>(row))
                leastUpward = std::min(leastUpward, contact->getAxis().getY());
        }
    }
    return {plank->getOrigin().getX() - start.getX(), leastUpward};
}

TEST(MeshDetectors, LetAPlankSlideOverAGentleCrestAsOverOneOfBoxes) {
    const HeightFunction bump = [](float x, float) {
        return std::max(0.f, crestHeight - crestHeight / crestCell * std::abs(x));
    };
    // On level ground it would go v² / (2 µ g) = 4.5; rocking over the bump takes a little off that.
    const float onBoxes = slidePlankOverCrest(addBoxCrest).first;
    // After 4.5 the plank's centre is at 1.5 and its tail at 0.5, just past the far foot of the
    // bump, so a normal run crosses the whole of it.
    ASSERT_NEAR(onBoxes, 4.5f, 0.35f);
    for (const ElementId kind : triangleSources) {
        SCOPED_TRACE(static_cast<int>(kind));
        const auto [distance, leastUpward] =
            slidePlankOverCrest([&](World& world) { addTerrain(world, kind, 40, 40 * crestCell, bump); });
        // Held back at the crest, it stops short; losing its hold there, it overshoots.
        EXPECT_NEAR(distance, onBoxes, 0.35f);
        // The bump's own slopes tilt by 0.06 radians, which the limit of 0.1 leaves room for.
        EXPECT_GT(leastUpward, std::cos(0.1f));
    }
}

TEST(MeshDetectors, KeepTheContactOfABallOnARidgeACrestOrTheBrowOfASlope) {
    // Ridges along x = 0 that turn by 53° and by 11°, both more than level ground may turn, and a crest
    // that turns by 5.7°, which level ground may: there the contact takes the normal of a face beside it.
    constexpr float crestSlope = 0.05f;
    const struct {
        const char* name;
        HeightFunction height;
        float x;
        bool isFlat;
    } edges[] = {
        {"ridge", [](float x, float) { return -0.5f * std::abs(x); }, 0.1f, false},
        {"brow", [](float x, float) { return -0.2f * std::max(x, 0.f); }, 0.04f, false},
        {"crest", [](float x, float) { return -crestSlope * std::abs(x); }, 0.01f, true},
    };
    constexpr float radius = 0.5f;
    constexpr float gap = 0.005f;
    for (const ElementId kind : triangleSources) {
        for (const auto& edge : edges) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << " " << edge.name);
            World world;
            addTerrain(world, kind, 4, 20, edge.height);
            // The centre lies where the ridge's point at z = 2.5 is nearer than either face.
            const Point onRidge(0, 0, 2.5f);
            const float reach = radius + gap;
            // Puts the centre exactly `reach` from the ridge: with x = 0.1 the height is √(0.505²
            // - 0.1²) = 0.495.
            const Point centre(edge.x, std::sqrt(reach * reach - edge.x * edge.x), 2.5f);
            const auto contacts = findContacts(world, world.addSphere(centre, radius));
            // The loop below would pass unnoticed if there were no contact at all.
            EXPECT_FALSE(contacts.empty());
            for (const Touch& contact : contacts) {
                // The normal of the face towards which the contact leans. Which of the two faces
                // is chosen is left open; the test only demands that it be one of them.
                const Vector face =
                    Vector(std::copysign(crestSlope, contact.normal.getX()), 1, 0).normalize();
                EXPECT_TRUE(isNear(contact.normal, edge.isFlat ? face : (centre - onRidge).normalize()));
                // On triangles the error is the gap itself, without the 0.01 that is taken off for
                // spheres against simple shapes.
                EXPECT_NEAR(contact.error, gap, 1e-4f);
            }
        }
    }
}

TEST(Detectors, GiveTheirContactsBackWhenFlushedOrLeftWithoutAModule) {
    World world;
    addTerrain(world, ElementId::TriangleMesh);
    RigidBody* ball = world.addSphere({1, 0.5f, 2}, 0.5f);
    for (const bool flushing : {false, true}) {
        world.module->setDeactivationFlushing(flushing);
        ball->setActive(true);
        ASSERT_TRUE(settlesAt(world, ball, 0.5f));
        // A sleeping pair keeps its contacts unless the module is told to flush them when a body
        // is deactivated.
        EXPECT_EQ(detectorOf(ball)->hasContact(), !flushing);
    }

    ball->setActive(true);
    world.step();
    ASSERT_TRUE(detectorOf(ball)->hasContact());
    // The detector outlives the module, so it has to let go of its contacts by itself in the step
    // that follows.
    world.engine.destroy(world.module);
    world.step();
    EXPECT_FALSE(detectorOf(ball)->hasContact());
}

TEST(Detectors, DoNotInheritTheVelocityTestOfAnEarlierPair) {
    World world;
    // The vertices at x = 10 stand at 2, which lifts the bounding box of the mesh above the ball.
    // The boxes thus overlap although the ball is 0.1 above the level part.
    addTerrain(world, ElementId::TriangleMesh, 4, 20, [](float x, float) { return x > 9 ? 2.f : 0.f; });
    const auto addFallingBall = [&] {
        RigidBody* ball = world.addSphere({1, 0.6f, 2}, 0.5f);
        // Brings the pair together so that its detector exists before the ball gets its speed, and
        // its settings can still be changed before the step that counts.
        findContacts(world, ball);
        ball->setVelocity({0, -12, 0}, true);
        return ball;
    };

    RigidBody* first = addFallingBall();
    RBCollisionDetector* detector = detectorOf(first);
    ASSERT_TRUE(detector);
    detector->setVelocityTest(false);
    world.step();
    // With the velocity test off, a gap of 0.1 is too wide for a contact, however fast the ball
    // falls.
    EXPECT_FALSE(detector->hasContact());
    world.engine.destroy(first);

    // Unless the second pair gets the very same detector, the test says nothing about settings
    // left over from the first.
    ASSERT_EQ(detectorOf(addFallingBall()), detector);
    world.step();
    EXPECT_TRUE(detector->hasContact());
}

/// The number of locks on a triangle in its geometry's cache, found by taking one more for a moment.
unsigned countLocks(RBTriangleMeshGeometry& mesh, const RBTriangle& triangle) {
    RBTriangleCache& cache = mesh.getTriangleCache();
    // Inserting takes a further lock, which is subtracted from the count and released again, so
    // the locks end as they began.
    const int slot = cache.insertTriangle(triangle);
    const unsigned locks = cache.getRefCount(slot) - 1;
    cache.removeTriangle(slot);
    return locks;
}

template <typename Manager>
unsigned countHolders(const Manager (&managers)[2], int index) {
    unsigned holders = 0;
    for (const Manager& manager : managers) {
        for (unsigned i = 0; i < manager.getTriangleCount(); ++i)
            holders += manager.getCachedTriangle(i)->getRBTriangle().getIndex() == index ? 1 : 0;
    }
    return holders;
}

TEST(TriangleManagers, HoldWhatTouchesTheirBoxesAndShareTheCache) {
    RBTriangleMeshGeometry mesh;
    loadGrid(mesh, 20, 20, level);
    const RBTriangleCache& cache = mesh.getTriangleCache();
    Array<RBTriangle> all;
    // Asking for everything within the mesh's own bounds gives the full list that the checks below
    // go through.
    mesh.collectTriangles(mesh.getAABB(), &all, nullptr, nullptr);

    RBTriangleManager<float> managers[2];
    Point centres[2];
    for (auto& manager : managers)
        manager.setGeometry(&mesh);

    Random random;
    for (int round = 0; round < 400; ++round) {
        auto& manager = managers[round % 2];
        Point& centre = centres[round % 2];
        // Both boxes wander over the plane in small steps, so a new request mostly overlaps the
        // one before, and triangles are kept as well as fetched and released.
        centre += random.vector().multiplyComponentWise(Vector(0.5f, 0, 0.5f));
        const AABB box(centre, {1, 1, 1});
        manager.collectTriangles(box, 1.5f);

        std::map<int, Point> held;
        for (unsigned i = 0; i < manager.getTriangleCount(); ++i) {
            const RBTriangle& triangle = manager.getCachedTriangle(i)->getRBTriangle();
            // Fails if the manager lists the same triangle twice.
            ASSERT_TRUE(held.emplace(triangle.getIndex(), triangle.getTriangle().getOrigin()).second);
        }
        for (const RBTriangle& triangle : all) {
            const Triangle& corners = triangle.getTriangle();
            if (box.contains(corners.getVertex(0)) || box.contains(corners.getVertex(1)) ||
                box.contains(corners.getVertex(2))) {
                // A missing triangle makes `at` throw, which fails the test. Comparing the corner
                // shows that the cached slot still holds this triangle and was not given to
                // another.
                ASSERT_EQ(held.at(triangle.getIndex()), corners.getOrigin());
            }
        }
        if (round % 50 == 0) {
            // Every lock must belong to one of the managers: two where both hold the triangle,
            // none where neither does.
            for (const RBTriangle& triangle : all)
                ASSERT_EQ(countLocks(mesh, triangle), countHolders(managers, triangle.getIndex()));
        }
    }

    // Clearing a copy must not release the locks of the original. If it did, clearing the original
    // would release them a second time.
    RBTriangleManager<float>(managers[0]).clear();
    for (auto& manager : managers)
        manager.clear();
    for (const RBTriangle& triangle : all)
        ASSERT_EQ(countLocks(mesh, triangle), 0u);
    mesh.getTriangleCache().optimize();
    EXPECT_LE(cache.getCount(), 32u) << "Some triangle is still locked.";
}

TEST(TriangleManagers, FetchAndReleaseOverAndOverWithoutMemory) {
    RBTriangleMeshGeometry mesh;
    loadGrid(mesh, 1, 2, level);
    RBTriangleManager<TriangleDistance> manager;
    manager.setGeometry(&mesh);
    const AABB box(Point(), {0.5f, 0.5f, 0.5f});
    // The first round makes room for the triangles; from then on the same storage has to serve.
    manager.collectTriangles(box, 1);
    manager.clear();

    const std::size_t requests = testAllocator().requests;
    for (int round = 0; round < 100; ++round) {
        manager.collectTriangles(box, 1);
        // The box lies over the middle of a single cell, so it meets the diagonal and needs both
        // triangles.
        ASSERT_EQ(manager.getTriangleCount(), 2u);
        manager.clear();
    }
    EXPECT_EQ(testAllocator().requests, requests);
}

TEST(ContactManager, KeepsABoundedPatchUntilItSlidesOrLifts) {
    World world;
    RigidBody* ground = world.addBody({0, 0, 0}, 0);
    RigidBody* body = world.addBody({0, 0, 0});
    RBContactManager manager;
    const auto report = [&](float x, const Direction& normal) {
        manager.insertContact({x, 0, 0}, {x, 0, 0}, normal, 0, 0, ground, body, nullptr, nullptr, 0, 0);
    };

    for (const float x : {0.f, 1.f, 2.f})
        report(x, up);
    // Marks two contacts with an impulse, to tell afterwards which were refreshed and which
    // replaced.
    manager.getContact(0)->setMagnitude(5);
    manager.getContact(2)->setMagnitude(5);
    // Only 0.01 from the first contact, so it updates that one. The report at 3 is near none and
    // would be a fourth; it takes the place of the one at 2 and makes the patch longer.
    report(0.01f, up);
    report(3, up);
    ASSERT_EQ(manager.getContactCount(), 3u);
    EXPECT_EQ(manager.getContact(0)->getMagnitude(), 5) << "A refreshed contact keeps its impulse.";
    EXPECT_EQ(manager.getContact(2)->getMagnitude(), 0) << "A moved one does not.";
    EXPECT_EQ(manager.getContact(2)->getPoint(), Point(3, 0, 0));
    // A copy of a manager starts without contacts.
    EXPECT_EQ(RBContactManager(manager).getContactCount(), 0u);

    const auto countAfterMoveTo = [&](const Point& origin) {
        body->setOrigin(origin);
        manager.begin(World::dt);
        return manager.getContactCount();
    };
    body->setVelocity({0, -3, 0}, false);
    // A slide of 0.015 is tolerated. The lift of 0.06 is too, but only because the body is falling
    // fast enough to close it.
    EXPECT_EQ(countAfterMoveTo({0.015f, 0.06f, 0}), 3u);
    // With the speed left out of account, the same lift drops all the contacts. The slide is zero
    // this time, so it cannot be the cause.
    manager.setVelocityScaling(0);
    EXPECT_EQ(countAfterMoveTo({0, 0.06f, 0}), 0u);

    body->setOrigin(0, 0, 0);
    report(0, up);
    // The same point with a normal about 11 degrees away counts as a contact of its own.
    report(0, Direction(0.2f, 1, 0));
    EXPECT_EQ(manager.getContactCount(), 2u);
    // Without any lift, a slide of 0.025 is enough to drop both contacts, so the limit lies
    // between 0.015 and 0.025.
    EXPECT_EQ(countAfterMoveTo({0, 0, 0.025f}), 0u);
}

/// Reports whatever `script` says.
struct ScriptedDetector : RBMultipleContactCollisionDetector {
    using RBMultipleContactCollisionDetector::insertContactConstraint;

    // The instance registered with the engine serves as a model from which further detectors are
    // made. These start without a script, hence the test before the call.
    Item* createNewInstance() const override { return VEK_NEW ScriptedDetector; }
    void onInteract(float dt) override {
        // The base class has to begin its step before the script reports contacts into it.
        RBMultipleContactCollisionDetector::onInteract(dt);
        if (script)
            script();
    }

    std::function<void()> script;
};

TEST(MultipleContactDetector, MatchesByFeatureAndMergesWithinAStep) {
    World world;
    // Must come before the spheres meet, or the pair would get another detector and the cast below
    // would be wrong.
    world.engine.registerVolatileInteraction(ElementId::Sphere, ElementId::Sphere, ScriptedDetector());
    world.addSphere({0, 0, 0}, 1, 0);
    RigidBody* ball = world.addSphere({0, 1, 0}, 1);
    findContacts(world, ball);
    auto* detector = static_cast<ScriptedDetector*>(detectorOf(ball));

    std::vector<RBContactConstraint*> rows;
    const auto step = [&](const std::vector<std::pair<int, float>>& reports) {
        rows.clear();
        // The script refers to `reports`, which lives only as long as this call. A later step of
        // the world must therefore go through this function again, so that the script is replaced.
        detector->script = [&] {
            for (const auto& [feature, x] : reports)
                rows.push_back(detector->insertContactConstraint({x, 0, 0}, up, 0, feature));
        };
        return findContacts(world, ball).size();
    };

    // Features 1 and 2 are 0.01 apart and merge into one contact. Feature 0 stays apart from
    // feature 3 although both are at x = 1, which leaves three.
    EXPECT_EQ(step({{1, 0.f}, {2, 0.01f}, {3, 1.f}, {0, 1.f}}), 3u);
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_TRUE(detector->hasContact());
    const RBContactConstraint* third = rows[2];

    // The report has moved by 1 but carries feature 3 again, so it gets the same row: the feature
    // decides across steps, not the place.
    EXPECT_EQ(step({{3, 2.f}}), 1u);
    EXPECT_EQ(rows[0], third);
    EXPECT_FALSE(detector->hasContact()) << "The contact is old and did not push.";

    step({{1, 0.f}});
    EXPECT_TRUE(detector->hasContact()) << "The contact sat out a step, so it is new.";
}

} // namespace
} // namespace vek::test
