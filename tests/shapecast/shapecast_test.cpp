/*
 * Casts points, spheres, capsules and boxes through small worlds and compares the length, point,
 * normal and elements of the hit with values worked out from the geometry. CastWorld inserts a
 * cast, steps the engine and forces an update, so a result is ready when addCast returns. The
 * elements table pairs each shape with its reach, and the expected length is mostly the distance
 * to the surface less that reach. Later tests turn to cast modes, the kinds of forced update,
 * events, and reading, cloning and saving.
 */
#include "character/vek_charactergeometry.h"
#include "reader/vek_readermodule.h"
#include "shapecast/vek_boxshapecastelement.h"
#include "shapecast/vek_capsuleshapecastelement.h"
#include "shapecast/vek_pointshapecastelement.h"
#include "shapecast/vek_shapecastevent.h"
#include "shapecast/vek_shapecastmodule.h"
#include "shapecast/vek_sphereshapecastelement.h"
#include "support/grounds.h"
#include "support/humanoid.h"
#include "support/snapshots.h"

#include <string>

namespace vek::test {
namespace {

using Mode = ShapeCast::ShapeCastMode;
using Update = ShapeCast::ForceUpdateType;

const Direction down(0, -1, 0);

struct CastWorld : World {
    CastWorld() {
        // Without gravity, a body with mass stays where a test puts it while the world is stepped.
        engine.setGravity(0);
        add<ShapeCastModule>();
    }

    ShapeCast* addCast(ShapeCastElement* element, const Pose& start, const Direction& direction,
                       float length = maxFloat) {
        auto* cast = add<ShapeCast>(start, direction, length);
        cast->insertElement(element);
        // The step comes first because the update after it works with known pairs only, and a cast
        // that was just inserted has yet to be paired with what lies in its way.
        step();
        cast->forceUpdate(Update::KnownPairs);
        return cast;
    }
};

/// Each element with how far it reaches below its origin.
const std::pair<std::function<ShapeCastElement*()>, float> elements[] = {
    {[] { return VEK_NEW PointShapeCastElement(); }, 0},
    {[] { return VEK_NEW SphereShapeCastElement(0.5f); }, 0.5f},
    {[] {
         // The capsule's axis is its local x axis, so the quarter turn about z stands it upright.
         // It reaches half its length plus its radius: 0.5 + 0.25 = 0.75.
         return VEK_NEW CapsuleShapeCastElement(Frame(Matrix().rotate({0, 0, halfPi})), 0.25f, 1);
     },
     0.75f},
    {[] { return VEK_NEW BoxShapeCastElement(0.2f, 0.8f, 0.4f); }, 0.4f},
};

TEST(ShapeCasts, EveryElementHitsEveryShape) {
    // Each has its top at the origin.
    const std::function<RigidBody*(World&)> targets[] = {
        [](World& world) {
            return world.addSphere({0, -1, 0}, 1, 0);
        },
        [](World& world) {
            return world.addCapsule({0, -1, 0}, {1, 0, 0}, 1, 0);
        },
        [](World& world) {
            return world.addBox({0, -1, 0}, {2, 1, 2}, 0);
        },
        [](World& world) {
            return addPolyhedron(world, {0, -1, 0}, {2, 1, 2}, 0);
        },
        [](World& world) { return addTerrain(world, ElementId::TriangleMesh, 1, 10); },
        [](World& world) { return addTerrain(world, ElementId::CustomTriangleMesh, 1, 10); },
    };
    for (const auto& [makeElement, reach] : elements) {
        for (const auto& addTarget : targets) {
            CastWorld world;
            const RigidBody* target = addTarget(world);
            ShapeCastElement* element = makeElement();
            SCOPED_TRACE(std::string(element->getClassName()) + " on " + elementOf(target)->getClassName());
            // The start is slightly off centre. On the round targets this lowers the surface by
            // about 0.0003 at most, well within the tolerance of 0.005.
            ShapeCast* cast = world.addCast(element, {0.01f, 5, 0.02f}, down);
            ASSERT_TRUE(cast->hasContact());
            EXPECT_NEAR(cast->getLength(), 5 - reach, 0.005f);
            EXPECT_NEAR(cast->getPoint().getY(), 0, 0.005f);
            EXPECT_GT(cast->getNormal().getY(), 0.995f);
            EXPECT_TRUE(cast->getLocalElement() == element && cast->getRemoteElement() == elementOf(target));

            // The sweep now ends 0.1 above the surface. Without a contact, the point is where the
            // element's origin ends up: for the sphere, the length is 4.4 and the height 5 - 4.4 =
            // 0.6, which is 0.1 + reach.
            cast->setMaximumLength(4.9f - reach);
            cast->forceUpdate(Update::Commit);
            EXPECT_FALSE(cast->hasContact());
            EXPECT_TRUE(isNear(cast->getPoint(), {0.01f, 0.1f + reach, 0.02f}));
        }
    }
}

/// Turned shapes cast straight down onto level ground of every kind stop where their lowest point meets it,
/// and report its normal, also where they meet a seam of the mesh.
TEST(ShapeCasts, StopWhereTheyMeetLevelGroundAndReportItsNormal) {
    const std::function<RigidBody*(World&)> grounds[] = {
        [](World& world) { return world.addFloor(); },
        [](World& world) {
            return addPolyhedron(world, {0, -1, 0}, {50, 1, 50}, 0);
        },
        [](World& world) { return addTerrain(world, ElementId::TriangleMesh, 20, 20); },
        [](World& world) { return addTerrain(world, ElementId::CustomTriangleMesh, 20, 20); },
    };
    const Vector box(0.3f, 0.2f, 0.25f);
    Random random(3);
    for (const auto& addGround : grounds) {
        for (int round = 0; round < 60; ++round) {
            CastWorld world;
            SCOPED_TRACE(testing::Message()
                         << elementOf(addGround(world))->getClassName() << ", round " << round);
            // A box lies level over a vertex or along an edge, or turned anywhere.
            const Point places[] = {
                {0, 2, 0.25f}, {0.5f, 2, 0.25f}, {random.real(-3, 3), 2, random.real(-3, 3)}};
            // Only boxes, in rounds 2, 5, 8 and so on, go through the three places in turn: round
            // 2 gives place 0, round 5 place 1 and round 8 place 2. Spheres and capsules take the
            // random one.
            const int place = round % 3 == 2 ? round / 3 % 3 : 2;
            const Frame turn(place == 2 ? random.rotation() : Matrix());
            // How far each local axis points up or down, from 0 for a level axis to 1 for an
            // upright one. The reach of a turned shape is the sum of its half extents weighted by
            // these.
            const float tilt[] = {std::abs(turn.getXAxis().getY()), std::abs(turn.getYAxis().getY()),
                                  std::abs(turn.getZAxis().getY())};
            ShapeCastElement* element = nullptr;
            float reach = 0.3f;
            if (round % 3 == 0) {
                element = VEK_NEW SphereShapeCastElement(reach);
            } else if (round % 3 == 1) {
                element = VEK_NEW CapsuleShapeCastElement(turn, 0.25f, 1);
                reach = 0.5f * tilt[0] + 0.25f;
            } else {
                // Given as a point, the size is the corner, that is half extents; the constructor
                // with three numbers takes full edge lengths. An unturned box has a tilt of 0, 1,
                // 0 and so a reach of 0.2.
                element = VEK_NEW BoxShapeCastElement(turn, Point(box));
                reach = box.dot(Vector(tilt[0], tilt[1], tilt[2]));
            }
            const Point& start = places[place];
            const ShapeCast* cast = world.addCast(element, start, down, 10);
            ASSERT_TRUE(cast->hasContact());
            EXPECT_NEAR(cast->getLength(), start.getY() - reach, 0.001f);
            EXPECT_GT(cast->getNormal().getY(), std::cos(0.5f * pi / 180));
        }
    }
}

/// Where the two faces are not flat, a seam keeps the normal between them.
TEST(ShapeCasts, ABoxLandingOnARidgeIsNotTurnedToItsSlopes) {
    CastWorld world;
    addTerrain(world, ElementId::TriangleMesh, 4, 4, [](float x, float) { return -std::abs(x); });
    const ShapeCast* cast =
        world.addCast(VEK_NEW BoxShapeCastElement(Point(0.3f, 0.2f, 0.25f)), {0, 2, 0.1f}, down);
    ASSERT_TRUE(cast->hasContact());
    EXPECT_NEAR(cast->getLength(), 1.8f, 0.001f);
    // The slopes fall at 45 degrees, so their normals have a y of about 0.71. A bound of 0.9 rules
    // out either of them.
    EXPECT_GT(cast->getNormal().getY(), 0.9f);
}

/// Half of the default length swallows the start when the two are added to make the box of the sweep.
TEST(ShapeCasts, WithoutALimitHitWhatIsNearWhereverTheyStart) {
    Random random;
    for (const auto& [makeElement, reach] : elements) {
        for (int round = 0; round < 12; ++round) {
            CastWorld world;
            const Frame site = round < 4 ? Frame(Point(-7, 30, 9)) : random.frame(30);
            RigidBody* target = round % 2 ? addTerrain(world, ElementId::TriangleMesh, 1, 10)
                                          : world.addBox({0, 0, 0}, {5, 1, 5}, 0);
            target->setFrame(site);
            // Start and direction are given in the target's frame and turned along with it, so the
            // element's reach towards the target stays the one in the table.
            ShapeCast* cast = world.addCast(makeElement(), site.transformToParent(Frame(Point(1, 5, 2))),
                                            site.transformToParent(down));
            // The terrain's surface lies at height 0 of its frame and the top of the box at 1, so
            // from a height of 5 there are 5 or 4 to go.
            const float expected = (round % 2 ? 5 : 4) - reach;
            EXPECT_NEAR(cast->getLength(), expected, 0.05f) << reach << ", round " << round;
            cast->forceUpdate(Update::Synchronize);
            EXPECT_NEAR(cast->getLength(), expected, 0.05f) << reach << ", round " << round;
        }
    }
}

TEST(ShapeCasts, NameTheTriangleThatTheyHit) {
    for (const auto& [makeElement, reach] : elements) {
        CastWorld world;
        const RigidBody* terrain = addTerrain(world, ElementId::TriangleMesh, 2, 20);
        Array<RBTriangle> triangles;
        itemCast<RBTriangleMeshGeometry>(elementOf(terrain)->getGeometry())
            ->collectTriangles(AABB(Vector(20, 20, 20)), &triangles, nullptr, nullptr);
        // Two by two cells with two triangles each.
        ASSERT_EQ(triangles.getCount(), 8u);
        for (const RBTriangle& triangle : triangles) {
            Vector centre;
            // Aiming at the centroid keeps the hit away from edges that two triangles share, so
            // just one index is right.
            for (int i = 0; i < 3; ++i)
                centre += Vector(triangle.getTriangle().getVertex(i)) * (1.f / 3);
            const ShapeCast* cast = world.addCast(makeElement(), Point(0, 5, 0) + centre, down, 10);
            ASSERT_TRUE(cast->hasContact());
            EXPECT_EQ(cast->getRemoteData(), triangle.getIndex());
        }
    }
}

TEST(ShapeCasts, ASphereHitsASphereWhereTheyFirstTouch) {
    Random random;
    for (int round = 0; round < 100; ++round) {
        CastWorld world;
        const Frame site = random.frame(5);
        const float radius = random.real(0.25f, 1);
        const float radii = radius + random.real(0.25f, 1);
        const float distance = random.real(3, 10);
        const bool misses = round % 4 == 0;
        const float offset = radii * (misses ? 1.05f : random.real(0, 0.8f));
        const Point target = site.transformToParent(Point(distance, offset, 0));
        world.addSphere(target, radii - radius, 0);

        const ShapeCast* cast =
            world.addCast(VEK_NEW SphereShapeCastElement(radius), site, site.getXAxis(), 20);
        ASSERT_EQ(cast->hasContact(), !misses) << round;
        if (!misses) {
            // The spheres touch when their centres are radii apart. With radii 1, offset 0.6 and
            // distance 5, that is after 5 - 0.8 = 4.2. Stopping up to 0.005 early is accepted, but
            // going too far only by 0.0001.
            const float shortfall = distance - std::sqrt(square(radii) - square(offset)) - cast->getLength();
            EXPECT_TRUE(shortfall > -1e-4f && shortfall < 0.005f) << shortfall;
            const Point centre = site.getOrigin() + site.getXAxis() * cast->getLength();
            EXPECT_TRUE(isNear(cast->getNormal(), Direction(centre - target), 0.1f)) << round;
        }
    }
}

TEST(ShapeCasts, TheModesChooseAmongHitsOnTurnedBoxes) {
    CastWorld world;
    // Neither the nearest nor the farthest box is inserted first, so the order of insertion cannot
    // pass for the order of distance.
    for (const float x : {10.f, 5.f, 15.f})
        world.addBox(Frame(Matrix().rotate({0, pi / 6, 0}), {x, 0, 0}), {1, 1, 9}, 0);
    // Distance along x from a box's centre to its face, about 1.155 as the face is turned by 30
    // degrees. The nearest hit is thus at about 3.845 and the farthest at 13.845.
    const float depth = 1 / std::cos(pi / 6);
    ShapeCast* cast = world.addCast(VEK_NEW PointShapeCastElement(), {0, 0, 0}, Direction());
    EXPECT_NEAR(cast->getLength(), 5 - depth, 1e-3f);
    EXPECT_EQ(cast->getAllContacts(), nullptr);

    cast->setShapeCastMode(Mode::Farthest);
    cast->forceUpdate(Update::ChangedPairs);
    EXPECT_NEAR(cast->getLength(), 15 - depth, 1e-3f);

    cast->setShapeCastMode(Mode::All);
    // The cast now starts at the centre of the middle box and has left the one at 5 behind, so two
    // hits remain. No update is forced, yet they must reflect the move. The box around the start
    // has its face behind it, hence the negative length.
    cast->setFrame(Frame(Point(10, 0, 0)));
    const auto& hits = *cast->getAllContacts();
    ASSERT_EQ(hits.getCount(), 2u);
    EXPECT_NEAR(cast->getLength(), -depth, 1e-3f) << "The ray starts inside the middle box.";
    EXPECT_NEAR(std::max(hits[0].length, hits[1].length), 5 - depth, 1e-3f);
}

TEST(ShapeCasts, AChangeIsNotHiddenByARememberedMiss) {
    CastWorld world;
    world.addSphere({5, 0, 0}, 1, 0);
    // The ray passes 1.27 from the centre of a sphere of radius 1, a miss, although it crosses the
    // sphere's bounding box. The pair therefore exists, and its result must not be kept once the
    // cast moves.
    ShapeCast* cast = world.addCast(VEK_NEW PointShapeCastElement(), {0, 0.9f, 0.9f}, Direction(1, 0, 0), 10);
    ASSERT_FALSE(cast->hasContact());
    cast->setFrame(Frame());
    cast->forceUpdate(Update::ChangedPairs);
    EXPECT_NEAR(cast->getLength(), 4, 1e-4f);
}

TEST(ShapeCasts, ThatUpdateTheBroadPhaseMeetWhatWasPutInOrMovedSinceTheLastStep) {
    for (const Update update : {Update::Synchronize, Update::Commit}) {
        for (const bool isMesh : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(update)) + (isMesh ? " on a mesh" : " on a box"));
            CastWorld world;
            ShapeCast* cast = world.addCast(VEK_NEW SphereShapeCastElement(0.5f), {0.3f, 5, 0.2f}, down, 10);
            ASSERT_FALSE(cast->hasContact());
            // The ground goes in after addCast has made its step, so only the forced update can
            // bring it to the cast's notice.
            if (isMesh)
                addTerrain(world, ElementId::TriangleMesh);
            else
                world.addFloor();
            cast->forceUpdate(update);
            ASSERT_TRUE(cast->hasContact());
            EXPECT_NEAR(cast->getLength(), 4.5f, 0.005f);

            // The step makes the box known at a distant place, so the update has to notice the
            // move. With its top at 2.5, the sphere travels 5 - 0.5 - 2.5 = 2.
            RigidBody* box = world.addBox({500, 0, 0}, {0.5f, 0.5f, 0.5f}, 0);
            world.step();
            box->setOrigin({0.3f, 2, 0.2f});
            cast->forceUpdate(update);
            EXPECT_NEAR(cast->getLength(), 2, 0.005f);
        }
    }

    // The same holds for a cast that enters the engine just for the call.
    CastWorld world;
    world.addFloor();
    ShapeCast cast(Frame(Point(0, 5, 0)), down, 10);
    cast.insertElement(VEK_NEW PointShapeCastElement());
    cast.forceUpdate(&world.engine);
    EXPECT_NEAR(cast.getLength(), 5, 1e-4f);
}

TEST(ShapeCasts, HitTheCapsulesOfCharacters) {
    for (const auto& [makeElement, reach] : elements) {
        CastWorld world;
        world.add<CharacterModule>();
        Character* doll = world.insert(newHumanoid({0, -5, 0}));
        doll->synchronize(0);
        const ShapeCast* cast = world.addCast(makeElement(), {0, 0, 0}, down, 10);
        ASSERT_TRUE(cast->hasContact());
        // The top of the figure is 1.8 above its origin at -5, so it lies 3.2 below the start.
        EXPECT_NEAR(cast->getLength(), 5 - 1.8f - reach, 0.01f);
        EXPECT_TRUE(isNear(cast->getNormal(), -down, 0.1f));
        // What the remote data means depends on the target: for a triangle mesh it is the index of
        // a triangle, here a pointer to the geometry that was hit.
        EXPECT_EQ(reinterpret_cast<CharacterGeometry*>(cast->getRemoteData())->getBone2(),
                  doll->getBone("crown"));
    }
}

TEST(ShapeCasts, WorkWithoutStayingInTheEngineAndLeaveTheMeshCacheFree) {
    CastWorld world;
    const RigidBody* terrain = addTerrain(world, ElementId::TriangleMesh, 20);
    world.step();
    ShapeCast cast(Frame(Point(0.3f, 5, 0.2f)), down, 10);
    cast.insertElement(VEK_NEW BoxShapeCastElement(8, 2, 8));
    cast.forceUpdate(&world.engine);
    EXPECT_NEAR(cast.getLength(), 4, 0.005f);
    EXPECT_FALSE(cast.isInsertedIntoEngine());

    RBTriangleCache& cache =
        itemCast<RBTriangleMeshGeometry>(elementOf(terrain)->getGeometry())->getTriangleCache();
    // The count can fall this low only if the cast no longer holds on to the triangles that it
    // used.
    cache.optimize();
    EXPECT_LE(cache.getCount(), 32u);
}

TEST(ShapeCasts, SendAnEventForEachStepWithAHitUntilTheyAreDestroyed) {
    int events = 0;
    CastWorld* shared = nullptr;
    ShapeCast* casts[2] = {};
    bool destroyBoth = false;
    Listener<ShapeCastEvent> listener([&](ShapeCastEvent& event) {
        // The source has to be read before the loop, which may destroy it.
        events += event.getSource()->hasContact();
        for (ShapeCast* cast : casts) {
            if (destroyBoth)
                shared->engine.destroy(cast);
        }
    });
    // Declared after the listener, so the world and its casts are gone before the listener is.
    // This is why the handler reaches the world through a pointer that is set later.
    CastWorld world;
    shared = &world;
    RigidBody* ball = world.addSphere({-3, 0, 0}, 1);
    for (ShapeCast*& cast : casts) {
        cast = world.addCast(VEK_NEW PointShapeCastElement(), {0, 5, 0}, down, 10);
        cast->setShapeCastEventHandler(&listener);
    }
    world.step(3);
    EXPECT_EQ(events, 0);

    ball->setOrigin(0, 0, 0);
    world.step(3);
    EXPECT_EQ(events, 6);

    destroyBoth = true;
    world.step();
    // The first event destroys both casts, so the second cast must not send its own in the same
    // step: 6 + 1 = 7.
    EXPECT_EQ(events, 7);
}

TEST(ShapeCasts, AreReadClonedAndSaved) {
    CastWorld world;
    auto* reader = world.add<ReaderModule>();
    world.addFloor();
    ASSERT_TRUE(reader->loadXMLFromString(
        R"(<vek><shapecast name="cast" type="3" direction="0 -2 0" maximumlength="9">
        <frame origin="0 5 0"/>
        <pointshapecastelement><frame origin="0 -0.5 0"/></pointshapecastelement>
        <sphereshapecastelement radius="1"/>
        <capsuleshapecastelement radius="1.5" length="4"/>
        <boxshapecastelement corner="1 2 1"/>
        <sphereshapecastelement radius="3" layer="2"/>
    </shapecast><boxshapecastelement/></vek>)"))
        << reader->getErrorMessage();
    // A direction with two numbers and values too large for a float must make loading fail.
    for (const char* scene :
         {"<shapecast direction='0 1'/>", "<shapecast maximumlength='1e99'/>",
          "<sphereshapecastelement radius='1e99'/>", "<capsuleshapecastelement length='1e99'/>"})
        EXPECT_FALSE(reader->loadXMLFromString((std::string("<vek>") + scene + "</vek>").c_str())) << scene;
    EXPECT_FALSE(
        reader->loadXMLFromString("<vek><shapecast><pointshapecastelement/><nonsense/></shapecast></vek>"));

    auto* original = itemCast<ShapeCast>(world.engine.find("cast"));
    original->setShapeCastMode(Mode::All);
    ShapeCast* casts[] = {original, roundTrip(original, world.engine),
                          itemCast<ShapeCast>(world.insert(original->clone()))};
    world.step();
    for (ShapeCast* cast : casts) {
        EXPECT_TRUE(cast->getType() == 3 && cast->getMaximumLength() == 9);
        const auto& hits = *cast->getAllContacts();
        ASSERT_EQ(hits.getCount(), 4u);
        // From a height of 5, the point set 0.5 lower travels 4.5, the sphere 4, the capsule lying
        // on its side 3.5 and the box 3. The sphere in layer 2 adds no hit. The lengths also show
        // that a direction of length 2 does not halve them.
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_NEAR(hits[i].length, 4.5f - 0.5f * i, 0.01f) << i;
    }

    Listener<ShapeCastEvent> listener([](ShapeCastEvent&) {});
    original->setShapeCastEventHandler(&listener);
    const auto handlerOf = [](Item* cast) { return itemCast<ShapeCast>(cast)->getShapeCastEventHandler(); };
    // A clone keeps the pointer to the handler, whereas a cast read from saved bytes has none.
    EXPECT_EQ(handlerOf(world.insert(original->clone())), &listener);
    EXPECT_EQ(handlerOf(loadItem(saveItem(original, HandlerMode::Keep), world.engine)), nullptr);

    expectSurvivesDamage(
        saveItem(original), [](Engine& engine) { engine.insert(VEK_NEW ShapeCastModule); },
        [](Engine& engine) { engine.simulate(World::dt); });
}

} // namespace
} // namespace vek::test
