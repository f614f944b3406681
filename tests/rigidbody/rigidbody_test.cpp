/*
 * Steps small worlds and checks how rigid bodies move, sleep, send events, get saved and are
 * mirrored by a debugger, against numbers that can be worked out by hand. Tests build their own
 * World, or a body outside one, so no state passes between them. Sixty steps of dt make one
 * second, which the expected speeds, angles and damping rely on. Handlers are declared before the
 * World that calls them, so that they outlive it.
 */
#include "rigidbody/vek_rbmotionevent.h"
#include "support/debug_recorder.h"
#include "support/message_log.h"
#include "support/snapshots.h"
#include "support/world.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace vek::test {
namespace {

constexpr float dt = World::dt;
constexpr float quarterTurn = std::numbers::pi_v<float> / 2;

// Counts the steps a body stays awake, giving 0 if it already sleeps. The cap of 200 ends the loop
// for a body that never does, so 200 means "still awake", not "asleep after 200".
int stepsUntilAsleep(World& world, const RigidBody* body) {
    int steps = 0;
    for (; body->isActive() && steps < 200; ++steps)
        world.step();
    return steps;
}

TEST(RigidBody, FallsFromItsSecondStepAndKeepsItsSpin) {
    World world;
    RigidBody* body = world.addBody({0, 0, 0});
    body->setAngularVelocity(0, 0, 3, false);
    // Read after the spin is set and before the steps, so the later comparison covers movement by
    // simulation alone.
    const unsigned version = body->getVersion();
    world.step(60);

    // The first step adds no gravity, which leaves 59 gains of 10 * dt: about -9.83 after 60
    // steps.
    EXPECT_TRUE(isNear(body->getVelocity(), {0, -10 * dt * 59, 0}, 0.002f));
    // A step moves the body by the speed it has just reached, so the distances add up as 0 + 1 +
    // ... + 59 = 59 * 60 / 2 = 1770 times 10 * dt * dt, about 4.92 down.
    EXPECT_TRUE(isNear(body->getOrigin(), {0, -10 * dt * dt * 59 * 60 / 2, 0}, 0.002f));
    EXPECT_TRUE(isNear(body->getAngularVelocity(), {0, 0, 3}, 0.003f));
    // A spin of 3 radians a second for one second turns the body's x axis by 3 radians.
    EXPECT_TRUE(isNear(body->getBase().getColumnVector(0), {std::cos(3.0f), std::sin(3.0f), 0}, 0.003f));
    EXPECT_EQ(body->getVersion(), version) << "Only placement by hand changes the version.";
    body->translate(1, 0, 0);
    EXPECT_EQ(body->getVersion(), version + 1);
}

TEST(RigidBody, AStepWhoseLengthIsNegativeOrNotFiniteChangesNothing) {
    World world;
    world.setDamping(0.1f);
    world.allowSleep();
    world.addFloor();
    RigidBody* resting = world.addBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    world.step(30);
    // Added once the box has had 30 steps on the floor, so the state compared below holds a body
    // in contact and one in mid-air. Three steps are enough to give the ball some speed, since the
    // first adds none.
    RigidBody* falling = world.addSphere({5, 3, 0}, 0.5f);
    falling->setAngularVelocity(0, 2, 0, false);
    world.step(3);

    // Flattens the clock, the step length and both bodies' placement and motion into one list. It
    // is compared exactly, and a NaN that crept in would fail too, as NaN equals nothing.
    const auto stateOf = [&] {
        std::vector<float> state{world.engine.getSimulationTime(), world.engine.getTimeStep()};
        for (const RigidBody* body : {resting, falling}) {
            for (const Vector& vector : {Vector(body->getOrigin()), body->getVelocity(),
                                         body->getAngularVelocity(), body->getBase().getColumnVector(0)})
                state.insert(state.end(), {vector[0], vector[1], vector[2]});
        }
        return state;
    };
    const std::vector<float> before = stateOf();
    const float height = falling->getOrigin().getY();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    for (const float length : {std::nanf(""), infinity, -infinity, -dt, -0.5f}) {
        // A new log for every length, so that each refused step has to give exactly one message of
        // its own.
        const MessageLog log;
        world.engine.simulate(length);
        // Has to be an ASSERT, because the next line reads the first message and an empty log has
        // none.
        ASSERT_EQ(log.lines.size(), 1u) << length;
        EXPECT_NE(log.lines[0].find("Engine::simulate"), std::string::npos) << log.lines[0];
    }
    EXPECT_EQ(stateOf(), before);

    // Time goes on as before, and the falling ball with it.
    world.step();
    EXPECT_LT(falling->getOrigin().getY(), height);
    // The first entry of the state is the simulation time, so the refused lengths must have added
    // nothing to it.
    EXPECT_NEAR(world.engine.getSimulationTime(), before[0] + dt, 1e-6f);
}

TEST(RigidBody, SizesAndMassesBelowNothingAreRefusedWithAWarning) {
    RBSphereGeometry sphere(0.5f);
    RBCapsuleGeometry capsule(Vector(0, 1, 0), 0.5f);
    RBBoxGeometry box(1, 2, 3);
    RigidBody body(Frame(), 2);
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Pairs a setter with a getter that wraps its value in a Vector, so that radii, corners and
    // the mass go through the same loop. Both box rows work on one box: the second starts from
    // what the first left, which is why the loop reads the old value anew for each row. With
    // setCorner, one bad component must leave the whole corner as it was, although the other two
    // are valid.
    const std::pair<std::function<void(float)>, std::function<Vector()>> setters[] = {
        {[&](float size) { sphere.setRadius(size); }, [&] { return Vector(sphere.getRadius(), 0, 0); }},
        {[&](float size) { capsule.setRadius(size); }, [&] { return Vector(capsule.getRadius(), 0, 0); }},
        {[&](float size) { box.setYSize(size); }, [&] { return Vector(box.getCorner()); }},
        {[&](float size) { box.setCorner(Point(1, 1, size)); }, [&] { return Vector(box.getCorner()); }},
        {[&](float mass) { body.setMass(mass); }, [&] { return Vector(body.getMass(), 0, 0); }},
    };
    for (const auto& [set, get] : setters) {
        const Vector before = get();
        for (const float bad : {-1.0f, -infinity, infinity, std::nanf("")}) {
            const MessageLog log;
            set(bad);
            EXPECT_EQ(get(), before) << bad;
            EXPECT_EQ(log.lines.size(), 1u) << bad;
        }
        // Nothing at all is a point, a line, a flat box or an immovable body.
        set(0);
        // Shows that the setter does work, without which the unchanged values above would prove
        // nothing.
        EXPECT_NE(get(), before);
    }

    // Constructors follow the same rule but have no old value to keep, so they fall back to 0. One
    // message from each of the four makes the total.
    const MessageLog log;
    EXPECT_EQ(RBSphereGeometry(-1).getRadius(), 0);
    EXPECT_EQ(RBCapsuleGeometry(Vector(), -1).getRadius(), 0);
    EXPECT_EQ(RBBoxGeometry(1, -1, 1).getVertexCount(), 0u);
    EXPECT_EQ(RigidBody(Frame(), -1).getMass(), 0);
    EXPECT_EQ(log.lines.size(), 4u);
}

TEST(RigidBody, DampingIsTheFractionLostInASecond) {
    World world;
    world.engine.setGravity(0);
    world.module->setLinearDamping(0.25f);
    world.module->setAngularDamping(0.5f);
    RigidBody* body = world.addBody({0, 0, 0});
    body->setVelocity(4, 0, 0, false);
    body->setAngularVelocity(0, 2, 0, false);
    world.step(60);

    // One second leaves 1 - 0.25 of the speed, 4 * 0.75 = 3, and 1 - 0.5 of the spin, 2 * 0.5 = 1.
    EXPECT_TRUE(isNear(body->getVelocity(), {3, 0, 0}, 1e-3f));
    EXPECT_TRUE(isNear(body->getAngularVelocity(), {0, 1, 0}, 1e-3f));

    // The factors follow a change of the damping and of the step.
    world.module->setLinearDamping(0.5f);
    // 120 half steps are again one second, so the speed goes from 3 to 1.5 and the spin from 1 to
    // 0.5. A factor kept from the old step length would be applied twice as often and damp too
    // much.
    for (int step = 0; step < 120; ++step)
        world.engine.simulate(dt / 2);
    EXPECT_TRUE(isNear(body->getVelocity(), {1.5f, 0, 0}, 1e-3f));
    EXPECT_TRUE(isNear(body->getAngularVelocity(), {0, 0.5f, 0}, 1e-3f));
}

TEST(RigidBody, ImpulsesAndForcesUseTheTensorInWorldAxes) {
    // A quarter turn about z puts the moment 8 on the world's x axis.
    const Frame frame(Matrix().rotate({0, 0, quarterTurn}), Point(1, 1, 1));
    RigidBody body(frame, 2, InertiaTensor(1, 8, 5));
    // The point lies (0, 2, 0) from the centre, so the impulse turns with (0, 2, 0) x (0, 0, 4) =
    // (8, 0, 0). Divided by the moment 8 that is a spin of 1, and 4 / 2 gives the speed 2. Using
    // the tensor in body axes would divide by 1 and give a spin of 8.
    body.applyImpulse({1, 3, 1}, {0, 0, 4}, false);
    EXPECT_TRUE(isNear(body.getVelocity(), {0, 0, 2}));
    EXPECT_TRUE(isNear(body.getAngularVelocity(), {1, 0, 0}));
    // The spin adds (1, 0, 0) x (0, 2, 0) = (0, 0, 2) to the speed of 2. The local point (2, 0, 0)
    // is this same point, as the quarter turn takes x to y.
    EXPECT_TRUE(isNear(body.getGlobalPointVelocity({1, 3, 1}), {0, 0, 4}));
    EXPECT_TRUE(isNear(body.getLocalPointVelocity({2, 0, 0}), {0, 0, 4}));
    // Half of 2 * 2 * 2 for the movement and half of 8 * 1 * 1 for the spin.
    EXPECT_NEAR(body.getKineticEnergy(), 4 + 4, 1e-4f);

    body.applyForce({1, 3, 1}, {0, 0, 4}, false);
    EXPECT_TRUE(isNear(body.getAcceleration(), {0, 0, 2}));
    EXPECT_TRUE(isNear(body.getAngularAcceleration(), {1, 0, 0}));

    // A body that is not dynamic ignores impulses and forces but keeps the motion it had, so the
    // values from above must come back unchanged.
    body.setDynamic(false);
    body.applyImpulse({1, 3, 1}, {0, 0, 4}, false);
    body.applyForce({1, 3, 1}, {0, 0, 4}, false);
    EXPECT_TRUE(isNear(body.getGlobalPointVelocity({1, 3, 1}), {0, 0, 4}));
    // The two accelerations lie on different axes, so one sum checks both.
    EXPECT_TRUE(isNear(body.getAcceleration() + body.getAngularAcceleration(), {1, 0, 2}));
}

TEST(RigidBody, ReachesItsTargetFrameInOneStep) {
    World world;
    world.engine.setGravity(0);
    world.step();
    Random random;
    const Frame start = random.frame();
    // The turn is at most 0.9 radians, far from the half turn at which the shortest way round
    // becomes ambiguous.
    const Frame target(start.getBase().rotate({0.3f, -0.2f, 0.4f}), random.point());

    RigidBody outside(start, 1);
    outside.setFrameWithDynamics(target, -1, false);
    EXPECT_EQ(outside.getVelocity(), Vector()) << "Without an engine there is no step to go by.";
    EXPECT_EQ(outside.getFrame(), target);

    RigidBody* body = world.addBody(start);
    // Gives the body the motion that leads to the target rather than placing it there, so the
    // frame is right only after the step. Gravity is off, as it would pull the body off this
    // course.
    body->setTargetFrame(target, -1, false);
    world.step();
    EXPECT_TRUE(isNear(body->getFrame(), target, 1e-4f));
}

TEST(RigidBody, SleepsAfterRestingForTheModulesTime) {
    struct Case {
        const char* name;
        float speed, acceleration, ownThreshold, timer, mass;
        int steps;
    };
    // Equals the cap in stepsUntilAsleep; the two have to change together.
    const int never = 200;
    // A timer of 0.495 s is 29.7 steps, so 30 steps pass it with room for rounding, which 0.5
    // would not leave. A moving body needs one step more, to see that its energy does not rise. A
    // threshold of -1 stands for the module's own, and 0 keeps even a still body awake. The body
    // gathering speed gains about 0.1 in 200 steps and so stays near 0.2, a speed that sleeps when
    // it is constant: the rise alone keeps it awake.
    const Case cases[] = {
        {"still", 0, 0, -1, 0.495f, 1, 30},
        {"slow, and so at rest once its energy is seen not to rise", 0.2f, 0, -1, 0.495f, 1, 31},
        {"above the module's threshold", 0.4f, 0, -1, 0.495f, 1, never},
        {"below its own threshold", 0.4f, 0, 1, 0.495f, 1, 31},
        {"a threshold of 0", 0, 0, 0, 0.495f, 1, never},
        {"slow but gathering speed", 0.1f, 0.03f, -1, 0.495f, 1, never},
        {"a timer of 0", 0, 0, -1, 0, 1, 1},
        {"a mass of 0", 0, 0, -1, 0.495f, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.allowSleep();
        // Gravity points along the velocity, so that it adds to the speed instead of bending the
        // path.
        world.engine.setGravity(c.acceleration, 0, 0);
        world.module->setDeactivationTimer(c.timer);
        RigidBody* body = world.add<RigidBody>(Frame(), c.mass);
        body->setVelocity(c.speed, 0, 0, false);
        body->setDeactivationThreshold(c.ownThreshold);

        EXPECT_EQ(stepsUntilAsleep(world, body), c.steps);
        // Falling asleep by the timer sets the velocity to zero, unlike the forced sleep in the
        // next test.
        EXPECT_TRUE(body->isActive() || body->getVelocity() == Vector());
    }
}

TEST(RigidBody, WakesOnlyWhenAskedAndKeepsItsMotionThroughAForcedSleep) {
    World world;
    RigidBody* body = world.addBody({0, 0, 0});
    body->setActive(false);
    // The last argument is false, so the sleeping body stores the speed without waking and the
    // step leaves it in place.
    body->setVelocity(6, 0, 0, false);
    world.step();
    EXPECT_EQ(body->getOrigin(), Point());

    body->addVelocity(6, 0, 0, true);
    world.step();
    // The stored 6 and the added 6 make 12. The y stays 0 although gravity is on, because the
    // first step after waking adds none, just like the first step of a new body.
    EXPECT_TRUE(isNear(body->getOrigin(), {12 * dt, 0, 0}));
    body->setActive(false);
    EXPECT_TRUE(isNear(body->getVelocity(), {12, 0, 0}));
}

TEST(RigidBody, QueuesMotionEventsThatItsRemovalCancels) {
    std::string log;
    RigidBody* victim = nullptr;
    World* current = nullptr;
    // Destroys whatever victim points to. That is null in the first step, where the event goes on
    // to the module's handler; in the second it is the very body whose event is being delivered.
    Listener<RBMotionEvent> own([&](RBMotionEvent&) {
        log += "own ";
        current->engine.destroy(victim);
    });
    Listener<RBMotionEvent> global(
        [&](RBMotionEvent& event) { log += event.getSource() ? "module " : "? "; });
    World world;
    current = &world;
    world.module->setMotionEventHandler(&global);
    // This body is active too but must not send an event, which would show up as a second "module
    // " in the log.
    world.addBody({0, 0, 0}, 0)->setActive(true);
    RigidBody* body = world.addBody({0, 0, 0});
    body->setMotionEventHandler(&own);

    world.step();
    EXPECT_EQ(std::exchange(log, ""), "own module ");
    victim = body;
    world.step();
    // The body was destroyed in its own handler, so the module's handler must not be called for it
    // any more.
    EXPECT_EQ(log, "own ");
}

// A host's body that leaves its removal to the library, without calling the base.
class SilentlyRemovedBody : public RigidBody {
public:
    SilentlyRemovedBody(const Point& origin) : RigidBody(Frame(origin), 1, InertiaTensor(1.0f)) {}
    void onRemove() override {}
};

// With the module gone from the engine the bodies still move and queue their motion events, and a handler may
// still delete a body whose event is queued behind its own.
TEST(RigidBody, ItsRemovalDropsItsMotionEventsWithOrWithoutTheModule) {
    enum class ModuleFate { Kept, Removed, Deleted };
    struct Case {
        const char* name;
        ModuleFate fate;
        bool hostBodies;
    };
    const Case cases[] = {{"module kept", ModuleFate::Kept, false},
                          {"module removed", ModuleFate::Removed, false},
                          {"module deleted", ModuleFate::Deleted, false},
                          {"module kept, host's bodies", ModuleFate::Kept, true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        World* current = nullptr;
        std::vector<RigidBody*> bodies;
        int delivered = 0;
        float massesRead = 0;
        // Whichever body's event comes first destroys the other, whose event is still queued. The
        // list is replaced after the loop, since changing it inside would break the iteration.
        // Reading the mass touches the source, which must therefore still be alive.
        Listener<RBMotionEvent> handler([&](RBMotionEvent& event) {
            ++delivered;
            massesRead += event.getSource()->getMass();
            for (RigidBody* body : bodies)
                if (body != event.getSource())
                    current->engine.destroy(body);
            bodies = {event.getSource()};
        });
        World world;
        current = &world;
        for (const Point& origin : {Point(0, 0, 0), Point(2, 0, 0)})
            bodies.push_back(test.hostBodies ? world.insert(VEK_NEW SilentlyRemovedBody(origin))
                                             : world.addBody(origin));
        // The handlers sit on the bodies and not on the module, which two of the cases take away
        // before the step.
        for (RigidBody* body : bodies)
            body->setMotionEventHandler(&handler);
        std::unique_ptr<RigidBodyModule> removedModule;
        if (test.fate == ModuleFate::Removed) {
            // Removing hands the module back undeleted, so the pointer takes it over; destroy in
            // the other branch deletes it.
            world.engine.remove(world.module);
            removedModule.reset(world.module);
        } else if (test.fate == ModuleFate::Deleted) {
            world.engine.destroy(world.module);
        }

        world.step();
        // Two events were queued and one was dropped. The next step adds one more, from the
        // survivor, which finds nobody left to destroy.
        EXPECT_EQ(delivered, 1);
        EXPECT_EQ(massesRead, 1);
        world.step();
        EXPECT_EQ(delivered, 2);
    }
}

TEST(RigidBody, RecordHasItsFieldsInOrder) {
    // Different numbers in neighbouring fields make two swapped ones show up in the bytes.
    RigidBody body(Frame(Point(1, 2, 3)), 4, InertiaTensor(0.5f));
    body.setVelocity(1, 0, 0, false);
    body.setAngularVelocity(2, 0, 0, false);
    body.setAcceleration(3, 0, 0, false);
    body.setAngularAcceleration(4, 0, 0, false);

    const auto reals = [](std::initializer_list<float> values) {
        Bytes bytes;
        for (const float value : values)
            bytes = bytes + bigEndian(std::bit_cast<std::uint32_t>(value));
        return bytes;
    };
    // After the header come the origin, the basis and the mass, then the tensor, and after one
    // byte the velocity, spin, acceleration and angular acceleration.
    const Bytes record = hex("00 00 00000000 01 00000000") + reals({1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 4}) +
                         reals({0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f}) + hex("01") +
                         reals({1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 0, -1}) + hex("00");
    // Searches for the record anywhere in the saved bytes, so what is written around it does not
    // matter.
    const auto contains = [](const Bytes& whole, const Bytes& part) {
        return std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
    };
    EXPECT_TRUE(contains(saveItem(&body), record));

    RBMaterial material(1, 2, 3);
    // The first two values are saved in the reverse of the constructor's order.
    EXPECT_TRUE(contains(saveItem(&material), reals({2, 1, 3})));
}

TEST(RigidBody, SurvivesSnapshotsAndCloning) {
    Listener<Event> handler([](Event&) {});
    World world;
    Random random;
    RigidBody* body = world.addBox(random.frame(), {1, 2, 3}, 12);
    body->setVelocity(random.vector(), false);
    body->setAngularVelocity(random.vector(), false);
    body->setAngularAcceleration(random.vector(), false);
    body->setContactEventHandler(&handler);
    elementOf(body)->setLocalGeometryFrame(random.frame());
    // Set before the copies are made, so that they have to carry the value over.
    world.material->setNominalDynamicFriction(0.25f);

    RigidBody* loaded = roundTrip(body, world.engine);
    RigidBody* kept = roundTrip(body, world.engine, HandlerMode::Keep);
    auto* clone = static_cast<RigidBody*>(world.insert(body->clone()));
    for (const RigidBody* copy : {loaded, kept, clone}) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getFrame(), body->getFrame());
        EXPECT_EQ(copy->getVelocity(), body->getVelocity());
        EXPECT_EQ(copy->getKineticEnergy(), body->getKineticEnergy());
        EXPECT_EQ(copy->getAngularAcceleration(), body->getAngularAcceleration());
        // A plain round trip drops the handler, while HandlerMode::Keep and cloning retain the
        // pointer.
        EXPECT_EQ(copy->getContactEventHandler(), copy == loaded ? nullptr : &handler);
        EXPECT_EQ(elementOf(copy)->getLocalGeometryFrame(), elementOf(body)->getLocalGeometryFrame());
        EXPECT_EQ(elementOf(copy)->getGlobalGeometryFrame(), elementOf(body)->getGlobalGeometryFrame());
        EXPECT_EQ(elementOf(copy)->getMaterial()->getNominalDynamicFriction(), 0.25f);
        // A clone shares the geometry with its original; a loaded body gets a geometry of its own.
        EXPECT_EQ(elementOf(copy)->getGeometry() == elementOf(body)->getGeometry(), copy == clone);
    }
}

TEST(RigidBody, DamagedSnapshotsDoNoHarm) {
    World world;
    RigidBody* body = world.addSphere({0, 0, 0}, 1);
    expectSurvivesDamage(
        saveItem(body), [](Engine& engine) { engine.insert(VEK_NEW RigidBodyModule(VEK_NEW HarvaneSolver)); },
        [](Engine& engine) { engine.simulate(dt); });

    RigidBody mismatched;
    mismatched.insertElement(VEK_NEW RBBoxElement);
    // The element accepts the wrong kind of geometry in memory, so it is loading that has to
    // refuse it.
    elementOf(&mismatched)->setGeometry(elementOf(body)->getGeometry());
    EXPECT_FALSE(roundTrip(&mismatched, world.engine)) << "A box element cannot carry a sphere.";

    BoundedEntity notABody;
    notABody.insertElement(VEK_NEW RBSphereElement(world.add<RBSphereGeometry>(1.0f), nullptr));
    // Owned by a pointer, so that a copy made by mistake is freed when the test fails.
    std::unique_ptr<Item> copy(notABody.clone());
    EXPECT_FALSE(copy) << "Only a rigid body can carry such an element.";
}

TEST(RigidBody, IsMirroredByTheDebugger) {
    // Created before the world, so that it is in place when the world's items are made.
    const DebugRecorder debugger;
    World world;
    RigidBody* body = world.addSphere({0, 0, 0}, 1, 3);
    // After one step the velocity would still be zero, and a value that was never updated would
    // pass.
    world.step(2);

    EXPECT_EQ(debugger.getName(body), "RigidBody");
    EXPECT_EQ(debugger.getValue<float>(body, "Mass"), 3);
    EXPECT_EQ(debugger.getValue<Vector>(body, "Velocity"), body->getVelocity());
    EXPECT_TRUE(debugger.isChild(elementOf(body), world.material));
    EXPECT_TRUE(debugger.isChild(world.module, world.solver));
    EXPECT_EQ(debugger.getValue<unsigned>(world.solver, "Friction Model"), 3u);
}

} // namespace
} // namespace vek::test
