/*
 * Exercises the rigid body module from outside: how it mixes materials, pools contact rows,
 * announces and reports constraints, casts rays, and joins or leaves an engine, plus the bounds,
 * world frames and hit selection of elements and geometries. Tests that need bodies in motion or
 * in an engine build a World and advance it; the material tests make do with a bare module. The
 * RigidBodyStep tests share four contact rows inserted by hand, and most of them read the sequence
 * of handler calls from one string. Handlers have to be set before the step whose calls are
 * checked.
 */
#include "reader/vek_readermodule.h"
#include "reader/vek_tagreader.h"
#include "rigidbody/scripted_rows.h"
#include "rigidbody/vek_rbballjoint.h"
#include "rigidbody/vek_rbcontactevent.h"
#include "rigidbody/vek_rblinearconstraint.h"
#include "rigidbody/vek_rbsolveconstraintsevent.h"
#include "support/counting_allocator.h"
#include "support/grounds.h"

#include <array>
#include <cstring>
#include <limits>

namespace vek::test {
namespace {

using Operation = RigidBodyModule::MaterialOperation;

/// Dynamic friction, static friction and restitution.
Vector propertiesOf(const RigidBodyModule& module, const RBMaterial* a, const RBMaterial* b) {
    // The three out parameters go straight into the components of one vector, so a test can
    // compare them in a single check. RBMaterial's constructor has another order: it takes static
    // friction before dynamic friction.
    Vector values;
    module.getMaterialProperties(a, b, &values[0], &values[1], &values[2]);
    return values;
}

TEST(RigidBodyModule, MixesNominalValues) {
    RigidBodyModule module;
    const RBMaterial a(0.5f, 0.3f, 0.3f);
    const RBMaterial b(0.4f, 0.1f, 0.2f);
    // By default frictions multiply and restitutions add: dynamic 0.3 * 0.1 = 0.03, static 0.5 *
    // 0.4 = 0.2, restitution 0.3 + 0.2 = 0.5.
    EXPECT_TRUE(isNear(propertiesOf(module, &a, &b), {0.03f, 0.2f, 0.5f}));
    // A null material counts as zeros, so both products vanish while the sum keeps a's own 0.3.
    EXPECT_TRUE(isNear(propertiesOf(module, &a, nullptr), {0, 0, 0.3f}));

    // The averages are (0.3 + 0.1) / 2 = 0.2 and (0.5 + 0.4) / 2 = 0.45. The operation cast from 7
    // selects no mix, and restitution then has to come out as 0.
    module.setFrictionOperation(Operation::Average);
    module.setRestitutionOperation(static_cast<Operation>(7));
    EXPECT_TRUE(isNear(propertiesOf(module, &a, &b), {0.2f, 0.45f, 0}));
}

// Stores 210 pairs, materials paired with themselves included, as (i, j) with j <= i and reads
// them back as (j, i). The two frictions are the two indices, so a mixed-up pair would show in the
// values.
TEST(RigidBodyModule, ExplicitPairsHoldInEitherOrder) {
    RigidBodyModule module;
    RBMaterial materials[20];
    // The second round sets the same pairs once more, so only 0.5 may be read later: setting a
    // known pair replaces its values.
    for (const float restitution : {1.0f, 0.5f})
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j <= i; ++j)
                module.setMaterialProperties(&materials[i], &materials[j], static_cast<float>(i),
                                             static_cast<float>(j), restitution);
    // The pair was stored as (5, 2) and is removed as (2, 5). It then falls back to the nominal
    // values of two default materials, which mix to zero.
    module.unsetMaterialProperties(&materials[2], &materials[5]);

    for (int i = 0; i < 20; ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_EQ(propertiesOf(module, &materials[j], &materials[i]),
                      i == 5 && j == 2 ? Vector()
                                       : Vector(static_cast<float>(i), static_cast<float>(j), 0.5f));
}

TEST(RigidBodyModule, RestitutionNeverExceedsOne) {
    RigidBodyModule module;
    const RBMaterial a(0.5f, 0.5f, 0.6f);
    const RBMaterial b(0.5f, 0.5f, 1.5f);
    // For a with itself the sum is 0.6 + 0.6 = 1.2 and is cut to 1, while the product 0.36 and the
    // average 0.6 pass unchanged. For b the raw results 3, 2.25 and 1.5 are each cut to 1.
    const std::pair<Operation, float> mixes[] = {
        {Operation::Sum, 1}, {Operation::Product, 0.6f * 0.6f}, {Operation::Average, 0.6f}};
    for (const auto& [operation, mixed] : mixes) {
        module.setRestitutionOperation(operation);
        EXPECT_EQ(propertiesOf(module, &a, &a)[2], mixed);
        EXPECT_EQ(propertiesOf(module, &b, &b)[2], 1);
    }
    RBMaterial c, d;
    // Explicit values meet the same limit: 1.2 is read back as 1, and the frictions stay as given.
    module.setMaterialProperties(&c, &d, 0.1f, 0.2f, 1.2f);
    EXPECT_EQ(propertiesOf(module, &d, &c), Vector(0.1f, 0.2f, 1));
}

TEST(RigidBodyModule, PoolReusesRowsAndShrinksSlowly) {
    World world;
    RigidBody* a = world.addSphere({0, 0, 0}, 1, 0);
    RigidBody* b = world.addSphere({9, 0, 0}, 1, 0);
    world.step(2);

    std::array<RBContactConstraint*, 9> rows;
    for (RBContactConstraint*& row : rows)
        row = world.module->createContactConstraint();
    // Marks the row that is destroyed last, because that is the one handed out next; the checks
    // below then show that reuse clears old magnitudes.
    rows.back()->setMagnitude(2);
    rows.back()->setMinimumMagnitude(-1);
    for (RBContactConstraint* row : rows)
        world.module->destroyContactConstraint(row);

    // Destroyed rows come back last in, first out. This overload also takes the bodies and the
    // mixed friction from the two elements, so nothing of the row's former use may remain.
    RBContactConstraint* row = world.module->createContactConstraint(elementOf(a), elementOf(b));
    EXPECT_EQ(row, rows.back());
    EXPECT_EQ(row->getBody2(), b);
    EXPECT_NEAR(row->getStaticFriction(), 0.5f, 1e-6f);
    EXPECT_EQ(row->getMagnitude(), 0);
    EXPECT_EQ(row->getMinimumMagnitude(), 0);
    world.module->destroyContactConstraint(row);

    // Unused rows are released a few per step and not at once: five blocks go in three steps, and
    // the fourth step frees none. A reserve of the nine rows returned above therefore stays for
    // later contacts.
    for (const int deleted : {2, 2, 1, 0}) {
        // Read right before the step, so the difference is what this one step released, net of
        // anything it allocated.
        const std::ptrdiff_t before = testAllocator().liveBlocks;
        world.step();
        EXPECT_EQ(before - testAllocator().liveBlocks, deleted);
    }
}

TEST(RBConstraint, MeasuresItsBodies) {
    RigidBody body1(Frame(), 1);
    RigidBody body2(Frame(), 1);
    body1.setVelocity(1, 2, 0, false);
    body2.setVelocity(10, 20, 0, false);
    body2.setAngularVelocity(0, 0, 100, false);

    RBPointConstraint point;
    RBLinearConstraint linear;
    for (RBConstraint* row : std::initializer_list<RBConstraint*>{&point, &linear}) {
        // Both axes are given with length 3, yet the speeds expected below are not tripled: the
        // rows work with unit axes.
        connect(*row, &body1, &body2, {0, 3, 0});
        row->setAxis2({3, 0, 0});
    }
    // The middle of the two points is (1, 0, 0), and that is where the point row compares the
    // velocities.
    point.setMidPoint({1, -1, 0}, {1, 1, 0});
    EXPECT_FLOAT_EQ(point.getConstraintError(), 1);
    // At the midpoint, body 2's spin adds (0, 0, 100) x (1, 0, 0) = (0, 100, 0) to its velocity,
    // giving (10, 120, 0). Less body 1's (1, 2, 0), that is (9, 118, 0).
    EXPECT_EQ(point.getRelativeVelocity(), Vector(9, 118, 0));
    // Here body 2 counts with its y speed of 120, spin included, and body 1 with its x speed of 1.
    EXPECT_FLOAT_EQ(point.getRelativeConstraintVelocity(), 120 - 1);
    // The linear row leaves the spin out and pairs the axes the other way round: body 2's x speed
    // of 10 less body 1's y speed of 2.
    EXPECT_FLOAT_EQ(linear.getRelativeConstraintVelocity(), 10 - 2);
}

/// Four spheres, each with a contact to the world anchor that carries the sphere's number.
class RigidBodyStep : public testing::Test {
protected:
    // The spheres have radius 1 and stand 10 apart, so they do not touch one another and the
    // contacts between them and the anchor are just the rows inserted here.
    RigidBodyStep() {
        for (int i = 0; i < 4; ++i) {
            bodies[i] = world.addSphere({10.0f * static_cast<float>(i), 0, 0}, 1);
            // The sphere is body 1 and the anchor body 2 in each row, which decides whose handler
            // is called first for a contact.
            connect(contacts[i], bodies[i], world.module->getWorldAnchor(), {0, -1, 0});
            contacts[i].setElement1(elementOf(bodies[i]));
            contacts[i].setGeometryData1(i);
            world.module->insertConstraint(&contacts[i]);
        }
        world.module->setContactEventHandler(&logContact);
    }

    std::string log;
    Listener<RBContactEvent> logContact{
        [this](RBContactEvent& event) { log += std::to_string(event.getGeometryData1()); }};
    // The fixture owns these rows and hands the module plain pointers to them.
    RBContactConstraint contacts[4];
    RigidBody* bodies[4];
    // Declared last and so destroyed first: the module goes while the rows and the listener it
    // points to still exist.
    World world;
};

TEST_F(RigidBodyStep, AnnouncesTheSolveThenReportsContactsFirstLastAndBackwards) {
    Listener<RBSolveConstraintsEvent> logSolve([&](RBSolveConstraintsEvent& event) {
        Array<RBConstraint*> rows;
        // The module's own announcement has a source that is no body, so the cast gives null and
        // the row list stays empty.
        if (auto* body = itemCast<RigidBody>(event.getSource()))
            event.getAllConstraints(body, &rows);
        log += std::to_string(rows.getCount()) + " rows, ";
    });
    Listener<RBContactEvent> logBody1([&](RBContactEvent&) { log += "a"; });
    Listener<RBContactEvent> logBody2([&](RBContactEvent&) { log += "b"; });
    world.module->setConstraintEventHandler(&logSolve);
    world.module->getWorldAnchor()->setConstraintEventHandler(&logSolve);
    // This body has no rows. Three sources have the handler, but only two announcements are
    // expected.
    world.addBody({0, 0, 0}, 0)->setConstraintEventHandler(&logSolve);
    bodies[2]->setContactEventHandler(&logBody1);
    world.module->getWorldAnchor()->setContactEventHandler(&logBody2);
    world.step();

    // The module announces the solve first, then the anchor with its four rows. Contacts follow in
    // the order 0, 3, 2, 1. Within one contact body 1's handler comes first, then body 2's, then
    // the module's: contact 2 gives "ab2", the others lack the "a".
    EXPECT_EQ(log, "0 rows, 4 rows, b0b3ab2b1");
    // The step moves the rows out of the list to be solved and into the solved list, which keeps
    // the order of reporting.
    EXPECT_TRUE(world.module->getConstraints()->isEmpty());
    ASSERT_EQ(world.module->getSolvedConstraints().getCount(), 4u);
    EXPECT_EQ(world.module->getSolvedConstraints()[1], &contacts[3]);
}

TEST_F(RigidBodyStep, ReportsInTheSameOrderWithNobodyListening) {
    world.module->setContactEventHandler(nullptr);
    world.step();

    EXPECT_EQ(log, "");
    EXPECT_TRUE(world.module->getConstraints()->isEmpty());
    const Array<RBConstraint*>& solved = world.module->getSolvedConstraints();
    ASSERT_EQ(solved.getCount(), 4u);
    const RBConstraint* const expected[] = {&contacts[0], &contacts[3], &contacts[2], &contacts[1]};
    // With four iterators std::equal compares the lengths too. The order must match that of the
    // test with listeners, so it may not depend on whether anyone listens.
    EXPECT_TRUE(std::equal(solved.begin(), solved.end(), std::begin(expected), std::end(expected)));
}

TEST_F(RigidBodyStep, FindsBodyHandlersAfterOthersAreClonedClearedOrDestroyed) {
    world.module->setContactEventHandler(nullptr);
    Listener<RBContactEvent> logBody(
        [&](RBContactEvent& event) { log += std::to_string(event.getGeometryData1()); });
    bodies[2]->setContactEventHandler(&logBody);
    {
        // The copy is cleared and then deleted at the end of this block, without entering the
        // engine. Neither step may cost the original its handler.
        const std::unique_ptr<Item> copy(bodies[2]->clone());
        static_cast<RigidBody&>(*copy).setContactEventHandler(nullptr);
    }
    // Clearing a handler and destroying a body that still has one are the other two ways to lose a
    // handler; after them contact 2 must still reach its listener.
    bodies[1]->setContactEventHandler(&logBody);
    bodies[1]->setContactEventHandler(nullptr);
    RigidBody* const gone = world.addBody({0, 5, 0}, 0);
    gone->setContactEventHandler(&logBody);
    world.engine.destroy(gone);
    world.step();

    EXPECT_EQ(log, "2");
}

TEST_F(RigidBodyStep, SolveHandlersMayDestroyBodies) {
    int calls = 0;
    Listener<RBSolveConstraintsEvent> destroySource([&](RBSolveConstraintsEvent& event) {
        ++calls;
        // Body 1 is spared, so comparing against its pointer stays valid in later calls, when
        // other entries of the array already dangle.
        if (event.getSource() != bodies[1])
            world.engine.destroy(event.getSource());
    });
    for (RigidBody* body : bodies)
        body->setConstraintEventHandler(&destroySource);
    world.step();

    // The handlers of the remaining bodies are still called after earlier ones destroyed their
    // source, but only the surviving body's contact is reported afterwards.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(log, "1");
}

TEST_F(RigidBodyStep, ContactHandlersMayDestroyBodiesAndElements) {
    Listener<RBContactEvent> destroy([&](RBContactEvent& event) {
        // Runs during the first report, before the module's handler, so "0" is not logged. Taking
        // the element off body 2 drops contact 2 as well, which leaves "3" and "1".
        world.engine.destroy(event.getBody1());
        RBElement* element = elementOf(bodies[2]);
        bodies[2]->removeElement(element);
        delete element;
    });
    bodies[0]->setContactEventHandler(&destroy);
    world.step();

    EXPECT_EQ(log, "31");
}

TEST_F(RigidBodyStep, HandlersMayDestroyTheModule) {
    // Contact 3 is the second one reported. Its body handler destroys the module before the
    // module's handler can log "3", and the second step then runs without a module.
    Listener<Event> destroy([&](Event&) { world.engine.destroy(world.module); });
    bodies[3]->setContactEventHandler(&destroy);
    world.step(2);

    EXPECT_EQ(log, "0");
}

TEST(RBSolveConstraintsEvent, CollectsTheRowsOfActiveJointsAndDetectors) {
    World world;
    world.addFloor();
    RigidBody* ball = world.addSphere({0, 1, 0}, 1);
    world.add<RBBallJoint>(world.module->getWorldAnchor(), ball, Point(0, 1, 0), false);
    world.step(2);

    // An event made by hand, outside a solve, is enough to collect the rows of a body.
    const RBSolveConstraintsEvent event;
    // A ball joint has three rows, and the ball resting on the floor has one contact. Once the
    // ball sleeps, neither the joint nor the detector counts as active, and both lists stay empty.
    for (const bool active : {true, false}) {
        ball->setActive(active);
        Array<RBConstraint*> jointRows;
        Array<RBConstraint*> contacts;
        event.getJointConstraints(ball, &jointRows);
        event.getContactConstraints(ball, &contacts);
        EXPECT_EQ(jointRows.getCount(), active ? 3u : 0u);
        EXPECT_EQ(contacts.getCount(), active ? 1u : 0u);
    }
}

TEST(RigidBodyModule, AdoptsEarlierBodiesAndLetsGoWhenRemoved) {
    World world;
    world.allowSleep();
    world.module->getWorldAnchor();
    world.engine.remove(world.module);
    EXPECT_EQ(world.engine.getItems().getCount(), 1u)
        << "The anchor goes with the module; the material stays.";

    RigidBody* body = world.addSphere({0, 0, 0}, 1);
    RigidBody* hung = world.addBody({9, 0, 0});
    world.add<RBBallJoint>(world.addBody({9, 1, 0}, 0), hung, Point(9, 1, 0), false);
    // Without the module the engine steps but moves nothing, so the body keeps its place.
    world.step(3);
    EXPECT_EQ(body->getOrigin(), Point());

    // Both bodies are woken before the module returns, so that it has to adopt awake ones.
    body->setActive(true);
    hung->setActive(true);
    world.engine.insert(world.module);
    world.step(2);
    // Two steps after the insertion show the gravity of a single time step. The hung body must
    // stay almost at rest, which proves that its joint was adopted too.
    EXPECT_TRUE(isNear(body->getVelocity(), {0, -10 * World::dt, 0}));
    EXPECT_TRUE(isNear(hung->getVelocity(), {}, 0.02f));

    world.engine.destroy(world.module);
    EXPECT_EQ(body->getRigidBodyModule(), nullptr);
    world.step();
}

TEST(RigidBodyModule, CreatesItsClassesById) {
    RigidBodyModule module;
    for (const unsigned id :
         {2002, 2005, 2010, 2012, 2013, 2014, 2017, 2018, 2021, 2023, 2024, 2029, 2032, 2033, 2035, 2036,
          2037, 2039, 2040, 2041, 2042, 2043, 2044, 2045, 2046, 2049, 2050, 2058, 2059, 2060, 2063, 2073}) {
        // The caller owns the new instance, hence the unique_ptr. The class ID is compared as
        // well, so an ID that creates some other class fails.
        const std::unique_ptr<Item> item(module.createInstanceOf(id));
        EXPECT_TRUE(item && item->getClassID() == id) << id;
    }
    for (const unsigned id : {0, 2001, 2003, 2007, 2008, 2019})
        EXPECT_EQ(module.createInstanceOf(id), nullptr) << id;
}

TEST(RigidBodyModule, TagsComeAndGoWithEitherModule) {
    World world;
    auto* reader = world.add<ReaderModule>();
    const auto knowsBodies = [&] {
        // The reader hands over ownership of the tag reader; wrapping it in a unique_ptr frees it
        // after the null check.
        return std::unique_ptr<TagReader>(reader->getTagReader("/vek/rigidbody")) != nullptr;
    };
    EXPECT_TRUE(knowsBodies());
    // Each module in turn is removed and put back, so the tags must be registered whichever of the
    // two arrives second.
    for (Module* module : std::initializer_list<Module*>{world.module, reader}) {
        world.engine.remove(module);
        EXPECT_FALSE(knowsBodies());
        world.engine.insert(module);
        EXPECT_TRUE(knowsBodies());
    }
}

TEST(RBElement, BoundsCoverTheStepsMotionAndTheMargin) {
    World world;
    // Gives the engine a time step of 0.5, which the bounds use to look ahead.
    world.engine.simulate(0.5f);
    RigidBody* body = world.addSphere({1, 2, 3}, 2);
    elementOf(body)->setLocalGeometryFrame(Frame(Point(0, 1, 0)));
    body->setVelocity(-4, 0, 0, false);
    body->setAngularVelocity(2, 0, 0, false);

    AABB bounds;
    elementOf(body)->computeBounds(bounds);
    // The sphere's centre is (1, 3, 3). In 0.5 s it moves -4 * 0.5 = -2 in x, and the spin carries
    // it (2, 0, 0) x (0, 1, 0) * 0.5 = 1 in z. So x spans -3 to 3 and z spans 1 to 6, and half of
    // each plus 0.02 is the extent.
    EXPECT_TRUE(isNear(bounds.getOrigin(), {0, 3, 3.5f}));
    EXPECT_TRUE(isNear(bounds.getExtent(), {3.02f, 2.02f, 2.52f}));
}

// Detectors rely on this being the very product that `Frame` computes, signed zeros and infinities included.
TEST(RBElement, WorldFrameIsTheFramesProductToTheBit) {
    World world;
    Random random;
    RigidBody* body = world.addBox(Frame(), {1, 1, 1}, 0);
    const Frame skewed(Matrix(1, -0.f, 2, 0, -3, -0.f, 0.5f, 0, -1), Point(-0.f, 4, 0));
    const Frame signedIdentity(Matrix(1, -0.f, 0, 0, 1, -0.f, -0.f, 0, 1), Point(0, -0.f, 0));
    const float infinity = std::numeric_limits<float>::infinity();
    const Frame unbounded(Matrix(1, 0.5f, 2, -1, infinity, 3, 0.25f, -2, 1), Point(1, 2, 3));
    const Frame frames[] = {Frame(),
                            skewed,
                            Frame(Matrix::diagonal(-0.f, 1, -1)),
                            random.frame(100),
                            random.frame(1e-3f),
                            signedIdentity,
                            unbounded};
    for (const Frame& bodyFrame : frames) {
        for (const Frame& localFrame : frames) {
            body->setFrame(bodyFrame);
            elementOf(body)->setLocalGeometryFrame(localFrame);
            const Frame expected = bodyFrame.transformToParent(localFrame);
            const Frame actual = elementOf(body)->getGlobalGeometryFrame();
            // Compares bytes because == holds 0 and -0 equal and a NaN unequal to itself, and
            // infinity times zero does produce NaNs here.
            EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(Frame)), 0)
                << testing::PrintToString(actual) << " instead of " << testing::PrintToString(expected);
        }
    }
}

/// Is hit at the given parameters by any segment, and numbers its hits.
class ListedHits : public RBGeometry {
public:
    // Fills t and data2 in step, so a hit's number is its position in the list. Both arrays must
    // be given; the other outputs stay untouched.
    bool getLineIntersections(const Point&, const Point&, Array<float>* t, Array<Direction>*, int*,
                              Array<int>*, Array<int>* data2) const override {
        for (const float hit : hits) {
            data2->append(static_cast<int>(t->getCount()));
            t->append(hit);
        }
        return !hits.empty();
    }

    Point getClosestPoint(const Point& point, bool*, Direction*, int*, int*, int*,
                          ElementInteraction*) const override {
        return point;
    }

    std::vector<float> hits;
};

TEST(RBGeometry, FirstHitIsTheEarliestOfTheNearest) {
    ListedHits geometry;
    float t = -1;
    int number = -1;
    // The two hits at 0.2 are a tie that the earlier one, number 2, must win. The NaN at position
    // 1 may neither be chosen nor hide the hits after it.
    geometry.hits = {0.7f, std::nanf(""), 0.2f, 0.2f, 0.5f};
    EXPECT_TRUE(geometry.getLineIntersection({}, {}, &t, nullptr, nullptr, nullptr, &number));
    EXPECT_EQ(t, 0.2f);
    EXPECT_EQ(number, 2);

    geometry.hits = {};
    EXPECT_FALSE(geometry.getLineIntersection({}, {}, &t, nullptr, nullptr, nullptr, &number));
}

TEST(RigidBodyModule, RaycastFindsTheNearestHitThatPassesTheFilters) {
    World world;
    RigidBody* distant = world.addSphere({20, 0, 0}, 1, 0);
    RigidBody* turned = world.addBox(Frame(Matrix().rotate({0, 0, 0.5f}), Point(10, -3, 0)), {1, 5, 1}, 0);
    RigidBody* behind = world.addSphere({-5, 0, 0}, 1, 0);
    // Moves the box's centre to (10, 0, 0) in the world, although the body is at (10, -3, 0). The
    // ray has to apply both the body's frame and the element's.
    elementOf(turned)->setLocalGeometryFrame(Frame(turned->getFrame().transformToLocal(Point(10, 0, 0))));
    distant->setType(7);
    world.step();

    const Direction right(1, 0, 0);
    RigidBody* body = nullptr;
    RBElement* element = nullptr;
    Point point;
    Direction normal;
    ASSERT_TRUE(world.module->raycast({}, right, &body, &point, &normal, nullptr, nullptr, nullptr, nullptr,
                                      &element));
    EXPECT_EQ(element, elementOf(turned));
    // The near face lies 1 from the centre along an axis turned by 0.5, so the ray along x meets
    // it 1 / cos(0.5), about 1.14, before x = 10.
    EXPECT_TRUE(isNear(point, {10 - 1 / std::cos(0.5f), 0, 0}, 1e-4f));
    EXPECT_TRUE(isNear(Vector(normal), {-std::cos(0.5f), -std::sin(0.5f), 0}));

    const Array<int> none, seven{7}, zero{0};
    const Array<RigidBody*> onlyBehind{behind}, onlyTurned{turned};
    const auto hit = [&](const Array<int>* types, const Array<int>* notTypes, const Array<RigidBody*>* bodies,
                         const Array<RigidBody*>* notBodies) {
        // Cleared for each call, so that a body left over from the previous one cannot pass for a
        // hit.
        body = nullptr;
        const bool found =
            world.module->raycast({}, right, &body, nullptr, nullptr, types, notTypes, bodies, notBodies);
        EXPECT_EQ(found, body != nullptr);
        return body;
    };
    EXPECT_EQ(hit(&seven, nullptr, nullptr, nullptr), distant);
    // An empty list of types admits nothing, whereas a null list does not filter. An empty list of
    // excluded types, further down, excludes nothing.
    EXPECT_EQ(hit(&none, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(hit(nullptr, &zero, nullptr, nullptr), distant);
    // The only admitted body lies at x = -5, behind the origin of the ray.
    EXPECT_EQ(hit(nullptr, nullptr, &onlyBehind, nullptr), nullptr);
    EXPECT_EQ(hit(nullptr, &none, &onlyTurned, &onlyBehind), turned);
    EXPECT_EQ(hit(nullptr, nullptr, nullptr, &onlyTurned), distant);

    ASSERT_TRUE(world.module->raycast({20.5f, 0, 0}, right, nullptr, &point))
        << "From inside, past the centre.";
    EXPECT_TRUE(isNear(point, {21, 0, 0}, 1e-4f));
}

TEST(RigidBodyModule, RaycastHitsBodiesWhereTheyAreBeforeAnyStep) {
    const Direction down(0, -1, 0);
    const auto heightBelow = [&](const World& world, const Point& origin) {
        // Starts at 99, so a ray that misses leaves a height no check accepts.
        Point point(0, 99, 0);
        world.module->raycast(origin, down, nullptr, &point);
        return point.getY();
    };
    for (const ElementId kind :
         {ElementId::Box, ElementId::HeightField, ElementId::TriangleMesh, ElementId::CustomTriangleMesh}) {
        World world;
        if (kind == ElementId::Box)
            world.addFloor();
        else
            addTerrain(world, kind);
        EXPECT_NEAR(heightBelow(world, {1, 5, 1}), 0, 1e-5f) << static_cast<int>(kind);
    }

    // A body put in after a step, and a scene loaded then.
    World world;
    world.step();
    world.addBox({0, 2, 0}, {0.5f, 0.5f, 0.5f}, 0);
    // The box is centred at y = 2 with a half height of 0.5, so its top is at 2.5, and no step has
    // run since it was added.
    EXPECT_NEAR(heightBelow(world, {0, 5, 0}), 2.5f, 1e-5f);

    auto* reader = world.add<ReaderModule>();
    ASSERT_TRUE(reader->loadXMLFromString(R"(<vek>
        <rbboxgeometry name="slab" corner="5 0.5 5"/>
        <rigidbody><frame origin="20 -0.5 0"/><rbelement geometry="slab"/></rigidbody></vek>)"));
    // The slab's corner gives a half height of 0.5 and its body lies at -0.5, which puts the top
    // at 0.
    EXPECT_NEAR(heightBelow(world, {20, 5, 0}), 0, 1e-5f);
}

} // namespace
} // namespace vek::test
