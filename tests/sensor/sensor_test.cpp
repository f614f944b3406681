/*
 * Checks that sphere, box and line sensors report a body once as it enters and once as it leaves,
 * and that direct overlap queries agree with those events. The tests build a SensorWorld, and
 * those on events compare the text a Log has gathered with the expected run of "+" and "-". Events
 * are awaited through world.step(), whereas overlaps can also be asked for between steps. Other
 * tests let a handler destroy what it hears of, or take sensors through XML, cloning and saving.
 * Wherever a Log is used it is declared before the world, so it outlives the world whose sensors
 * point to it.
 */
#include "reader/vek_readermodule.h"
#include "sensor/vek_boxsensor.h"
#include "sensor/vek_linesensor.h"
#include "sensor/vek_sensorenterevent.h"
#include "sensor/vek_sensormodule.h"
#include "sensor/vek_spheresensor.h"
#include "support/grounds.h"
#include "support/snapshots.h"
#include "vek_itemwatch.h"

#include <string>

namespace vek::test {
namespace {

/// Writes "+" for every entering and "-" for every leaving.
struct Log : EventHandler {
    void handleEvent(Event* event) override {
        // Whatever is not a SensorEnterEvent counts as a leaving, so a Log may be attached to
        // sensors only. The static_cast below relies on the same rule.
        text += itemCast<SensorEnterEvent>(event) ? '+' : '-';
        // The mark is written before the reaction runs, so an event raised inside the reaction
        // lands behind it and the text keeps the true order. The check is needed because calling
        // an empty std::function throws.
        if (reaction)
            reaction(*static_cast<SensorEvent*>(event));
    }

    std::string text;
    std::function<void(SensorEvent&)> reaction;
};

struct SensorWorld : World {
    SensorWorld() {
        // Without gravity nothing pulls a body away from where a test has put it, so the chosen
        // positions decide the overlaps.
        engine.setGravity(0);
        add<SensorModule>();
    }

    // The size is whatever the sensor kind is built from: a radius, a corner or a length. A null
    // handler is allowed and leaves a sensor that can only be queried.
    template <typename Kind, typename Size>
    Kind* addSensor(const Size& size, EventHandler* handler, const Frame& frame = Frame()) {
        auto* sensor = add<Kind>(size, frame);
        sensor->setSensorEventHandler(handler);
        return sensor;
    }
};

/// Each reaches 0.5 along its x axis, both ways. A mass of 0 makes it static.
const std::function<RigidBody*(World&, const Frame&, float)> shapes[] = {
    [](World& world, const Frame& frame, float mass) { return world.addSphere(frame, 0.5f, mass); },
    [](World& world, const Frame& frame, float mass) {
        return world.addBox(frame, {0.5f, 0.3f, 0.4f}, mass);
    },
    [](World& world, const Frame& frame, float mass) {
        // Half an axis of 0.3 plus the radius of 0.2 gives the reach of 0.5.
        return world.addCapsule(frame, {0.3f, 0, 0}, 0.2f, mass);
    },
    [](World& world, const Frame& frame, float mass) {
        return addPolyhedron(world, frame, {0.5f, 0.5f, 0.5f}, mass);
    },
};

TEST(Sensors, ReportEveryShapeThatPassesThroughOnce) {
    Random random;
    for (const auto& addShape : shapes) {
        Log logs[3];
        SensorWorld world;
        const Frame site = random.frame(5);
        // Everything is placed through this, relative to one random frame, so distances along x
        // stay the same whatever that frame is.
        const auto at = [&](float x) { return site.transformToParent(Frame(Point(x, 0, 0))); };
        // Along x each sensor covers -1 to 1; the line has length 2 and therefore starts at -1.
        // With the body's reach of 0.5, overlap begins and ends at a distance of 1.5 for all
        // three.
        const Sensor* sensors[] = {
            world.addSensor<SphereSensor>(1.f, &logs[0], site),
            world.addSensor<BoxSensor>(Point(1, 2, 3), &logs[1], site),
            world.addSensor<LineSensor>(2.f, &logs[2], at(-1)),
        };
        RigidBody* body = addShape(world, at(-4), 1);
        // The body goes from -4 to 4. Tick 37 gives 1.48, still overlapping, and tick 38 gives
        // 1.52, already apart, so rounding cannot tip the comparison with 1.5.
        for (int tick = -100; tick <= 100; ++tick) {
            const float x = 0.04f * tick; // It passes the very centre, and stays 0.02 from touching.
            body->setFrame(at(x));
            world.step();
            for (const Sensor* sensor : sensors) {
                ASSERT_EQ(sensor->isOverlapping(body), std::abs(x) < 1.5f)
                    << sensor->getClassName() << " at " << x;
                ASSERT_EQ(sensor->isOverlapping(elementOf(body)), std::abs(x) < 1.5f);
            }
        }
        // The body is inside for 75 steps, from tick -37 to 37, and the exact text rules out a
        // repeated event during them.
        for (const Log& log : logs)
            EXPECT_EQ(log.text, "+-");
    }
}

TEST(Sensors, ReportStillBodiesWhenTheSensorOrTheBodyIsMovedThrough) {
    enum class Case {
        SensorPassesStaticBody,
        SensorPassesSleepingBody,
        StaticBodyPasses,
        SleepingBodyPasses
    };
    Random random;
    for (const auto& addShape : shapes) {
        for (const Case passing : {Case::SensorPassesStaticBody, Case::SensorPassesSleepingBody,
                                   Case::StaticBodyPasses, Case::SleepingBodyPasses}) {
            // Overlap answers must be the same with and without a handler, so each case runs both
            // ways.
            for (const bool heard : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "case " << static_cast<int>(passing) << (heard ? ", heard" : ", unheard"));
                Log logs[3];
                SensorWorld world;
                const Frame site = random.frame(5);
                const auto at = [&](float x) { return site.transformToParent(Frame(Point(x, 0, 0))); };
                // The body's place relative to the sensors starts at -4 either way.
                const bool bodyPasses =
                    passing == Case::StaticBodyPasses || passing == Case::SleepingBodyPasses;
                const float sensorPlace = bodyPasses ? 0 : 4;
                Sensor* sensors[] = {
                    world.addSensor<SphereSensor>(1.f, heard ? &logs[0] : nullptr, at(sensorPlace)),
                    world.addSensor<BoxSensor>(Point(1, 2, 3), heard ? &logs[1] : nullptr, at(sensorPlace)),
                    world.addSensor<LineSensor>(2.f, heard ? &logs[2] : nullptr, at(sensorPlace - 1)),
                };
                // A line's frame marks its start and not its middle, so it stays 1 behind the
                // other two sensors.
                const float lineStart[] = {0, 0, -1};
                const bool sleeps =
                    passing == Case::SensorPassesSleepingBody || passing == Case::SleepingBodyPasses;
                const float mass = sleeps ? 1.0f : 0.0f;
                RigidBody* body = addShape(world, bodyPasses ? at(-4) : site, mass);
                // The body must really be asleep before the pass begins, or the case would test an
                // awake one. The sensors are 4 away meanwhile, so these steps add nothing to the
                // logs.
                if (sleeps) {
                    world.allowSleep();
                    world.step(60);
                    ASSERT_FALSE(body->isActive());
                }
                for (int tick = -100; tick <= 100; ++tick) {
                    // The body's place relative to the sensors, as in the test above.
                    const float x = 0.04f * tick;
                    // With the body at 0, a sensor moved to -x sees it at x. At x = -4 the sphere
                    // and box sensors stand at 4 and the line starts at 3, just where they were
                    // created.
                    if (bodyPasses)
                        body->setFrame(at(x));
                    else
                        for (int i = 0; i < 3; ++i)
                            sensors[i]->setFrame(at(lineStart[i] - x));
                    world.step();
                    // Each event comes in the step after the move that makes it.
                    const bool inside = std::abs(x) < 1.5f;
                    // The sign of x tells the two outside stretches apart: nothing has been heard
                    // before the pass, and both events after it.
                    const std::string heardSoFar = inside ? "+" : x > 0 ? "+-" : "";
                    for (int i = 0; i < 3; ++i) {
                        ASSERT_EQ(sensors[i]->isOverlapping(body), inside)
                            << sensors[i]->getClassName() << " at " << x;
                        ASSERT_EQ(logs[i].text, heard ? heardSoFar : "")
                            << sensors[i]->getClassName() << " at " << x;
                    }
                }
                // Neither the passing sensors nor setFrame on the body itself may wake it.
                EXPECT_FALSE(body->isActive());
            }
        }
    }
}

TEST(Sensors, ReportStillBodiesAlsoWhenTheModuleCameAfterThem) {
    Log log;
    SensorWorld world;
    auto* module = world.engine.findModule<SensorModule>();
    // The module is taken out, not destroyed, so the same object can go back in once the sensor is
    // in the engine. It then has to take up a sensor whose insertion it did not see.
    world.engine.remove(module);
    Sensor* sensor = world.addSensor<SphereSensor>(1.f, &log, Frame(Point(-4, 0, 0)));
    world.engine.insert(module);
    world.addSphere(Point(0, 0, 0), 0.5f, 0);
    for (int tick = -100; tick <= 100; ++tick) {
        const float x = 0.04f * tick;
        sensor->setFrame(Frame(Point(x, 0, 0)));
        world.step();
        ASSERT_EQ(log.text, std::abs(x) < 1.5f ? "+" : x > 0 ? "+-" : "") << x;
    }
}

TEST(Sensors, MovingTheSensorLosesNoEvent) {
    Log log;
    SensorWorld world;
    auto* sensor = world.addSensor<SphereSensor>(1.f, &log);
    // The centres are about 1.70 apart, more than the 1.5 needed to touch, yet the bounding boxes
    // already overlap: the sensor's ends at 1 and the body's begins at 0.7.
    const RigidBody* body = world.addSphere({1.2f, 1.2f, 0}, 0.5f);
    world.step();

    // This brings the centres to about 1.27 apart. The query must see that at once, and asking
    // must not use up the enter event that the next step delivers.
    sensor->setFrame(Frame(Point(0.3f, 0.3f, 0)));
    EXPECT_TRUE(sensor->isOverlapping(body));
    world.step();
    EXPECT_EQ(log.text, "+");

    // A jump this long parts even the bounding boxes, and the leaving must still be reported.
    sensor->setFrame(Frame(Point(50, 0, 0)));
    world.step();
    EXPECT_EQ(log.text, "+-");
}

TEST(Sensors, AnswerQueriesWithoutAHandler) {
    SensorWorld world;
    auto* sensor = world.addSensor<BoxSensor>(Point(1, 1, 1), nullptr);
    RigidBody* body = world.addSphere({1.2f, 0, 0}, 0.5f, 0);
    // The body now has two spheres around the same centre. Towards the sensor they begin at x =
    // 0.7 and x = 0.9, both inside the box that ends at 1.
    body->insertElement(VEK_NEW RBSphereElement(world.add<RBSphereGeometry>(0.3f), nullptr));
    world.step();

    // The array starts with one entry to show that results are appended. The count of 3 is that
    // entry plus the body twice, once for each overlapping element.
    Array<BoundedEntity*> entities{nullptr};
    sensor->reportOverlaps(&entities);
    EXPECT_EQ(entities.getCount(), 3u);

    // The box now ends at 0.8, between 0.7 and 0.9, so only the larger sphere still overlaps.
    // forceUpdate brings the overlaps up to date without a step.
    sensor->setCorner({0.8f, 1, 1});
    sensor->forceUpdate();
    Array<Element*> elements;
    sensor->reportOverlaps(&elements);
    ASSERT_EQ(elements.getCount(), 1u);
    EXPECT_EQ(elements[0], elementOf(body));
}

TEST(Sensors, AHandlerMayDestroyWhatItHearsOf) {
    for (const bool destroySensor : {false, true}) {
        Log log;
        SensorWorld world;
        // The Log calls this for leavings too, so destroy is also requested for a target whose
        // destruction caused the event.
        log.reaction = [&](SensorEvent& event) {
            world.engine.destroy(destroySensor ? event.getSensor() : event.getElement()->getBoundedEntity());
        };
        world.addSensor<SphereSensor>(1.f, &log);
        world.addSphere({0, 0, 0}, 0.2f);
        // This sphere starts about 1.73 from the centre, outside the reach of 1.2, and flies
        // inwards, so it enters later than the one at the centre.
        world.addSphere({1, 1, 1}, 0.2f)->setVelocity({-1, -1, -1}, true);
        world.step(60);
        // A destroyed sensor has left the first sphere and never hears of the second. If the
        // spheres are destroyed instead, each one enters and leaves.
        EXPECT_EQ(log.text, destroySensor ? "+-" : "+-+-");
    }
}

TEST(Sensors, AHandlerMayDestroyWhatItHearsOfAStillBody) {
    enum class Target { Body, Sensor, Module };
    for (const Target target : {Target::Body, Target::Sensor, Target::Module}) {
        SCOPED_TRACE(static_cast<int>(target));
        Log log;
        SensorWorld world;
        Sensor* sensors[] = {world.addSensor<SphereSensor>(1.f, &log, Frame(Point(-4, 0, 0))),
                             world.addSensor<SphereSensor>(1.f, &log, Frame(Point(-4, 0, 0)))};
        world.addSphere({0, 0, 0}, 0.5f, 0);
        // At x = -1.52 both spheres are out of reach, and at -1.48 both are within it, the second
        // at about 1.483. Both sensors thus meet both bodies in the same step, and the first
        // reaction destroys something that other overlaps of that step involve.
        world.addSphere({0, 0.1f, 0}, 0.5f, 0);
        log.reaction = [&](SensorEvent& event) {
            if (target == Target::Module)
                world.engine.destroy(world.engine.findModule<SensorModule>());
            else if (target == Target::Sensor)
                world.engine.destroy(event.getSensor());
            else
                world.engine.destroy(event.getElement()->getBoundedEntity());
        };
        // The watches tell when a sensor is gone, because the plain pointers in the array would
        // then dangle and must not be used.
        const ItemWatch watches[] = {ItemWatch(sensors[0]), ItemWatch(sensors[1])};
        for (int tick = -100; tick <= 0; ++tick) {
            for (int i = 0; i < 2; ++i)
                if (!watches[i].isGone())
                    sensors[i]->setFrame(Frame(Point(0.04f * tick, 0, 0)));
            world.step();
        }
        // The body or the sensor that goes takes its leave with it; the module's going ends the tests.
        if (target == Target::Module)
            EXPECT_EQ(log.text.find('-'), std::string::npos) << log.text;
        else
            EXPECT_EQ(log.text, "+-+-");
        EXPECT_EQ(watches[0].isGone() && watches[1].isGone(), target == Target::Sensor);
    }
}

TEST(Sensors, AreReadClonedAndSaved) {
    Log log;
    SensorWorld world;
    ASSERT_TRUE(world.add<ReaderModule>()->loadXMLFromString(R"(<vek><frame origin="1 0 0">
        <boxsensor name="box" corner="1 2 3"><frame origin="0 2 0"/></boxsensor>
        <linesensor name="line" length="4"/><spheresensor name="sphere" radius="5"/>
    </frame></vek>)"));
    auto* box = itemCast<BoxSensor>(world.engine.find("box"));
    box->setSensorEventHandler(&log);
    // 1e99 is beyond the range of a float, so loading must fail instead of producing an infinite
    // sensor.
    for (const char* scene :
         {"<vek><spheresensor radius='1e99'/></vek>", "<vek><linesensor length='1e99'/></vek>"})
        EXPECT_FALSE(world.engine.findModule<ReaderModule>()->loadXMLFromString(scene)) << scene;

    const auto* saved = roundTrip(box, world.engine);
    const auto* cloned = itemCast<BoxSensor>(world.insert(box->clone()));
    // The two nested frames add up to an origin of (1, 2, 0), so the box reaches y = 4. The
    // sphere's lowest point is at 3.7, inside both copies.
    const RigidBody* body = world.addSphere({1, 4.2f, 0}, 0.5f);
    world.step();
    for (const BoxSensor* copy : {saved, cloned}) {
        EXPECT_EQ(copy->getFrame().getOrigin(), Point(1, 2, 0));
        EXPECT_EQ(copy->getCorner(), Point(1, 2, 3));
        EXPECT_TRUE(copy->isOverlapping(body));
    }
    // A clone shares the handler of its original, but a loaded sensor comes without one even if it
    // was saved with HandlerMode::Keep.
    EXPECT_EQ(cloned->getSensorEventHandler(), &log);
    EXPECT_EQ(
        itemCast<Sensor>(loadItem(saveItem(box, HandlerMode::Keep), world.engine))->getSensorEventHandler(),
        nullptr);
    EXPECT_EQ(roundTrip(itemCast<LineSensor>(world.engine.find("line")), world.engine)->getLength(), 4);
    EXPECT_EQ(roundTrip(itemCast<SphereSensor>(world.engine.find("sphere")), world.engine)->getRadius(), 5);

    // One callback supplies a sensor module; the other runs a step and then forces every sensor in
    // the engine to evaluate its overlaps.
    expectSurvivesDamage(
        saveItem(box), [](Engine& engine) { engine.insert(VEK_NEW SensorModule); },
        [](Engine& engine) {
            engine.simulate(World::dt);
            for (Item* item : engine.getItems()) {
                if (auto* sensor = itemCast<Sensor>(item))
                    sensor->forceUpdate();
            }
        });
}

} // namespace
} // namespace vek::test
