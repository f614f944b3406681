#include "reader/vek_readermodule.h"
#include "rigidbody/vek_rbcontactevent.h"
#include "rigidbody/vek_rbsolveconstraintsevent.h"
#include "support/car.h"
#include "support/debug_recorder.h"
#include "support/grounds.h"
#include "support/message_log.h"
#include "support/snapshots.h"
#include "vehicle/vek_vbrushwheelmaterial.h"
#include "vehicle/vek_vwheelelement.h"
#include "vehicle/vek_vwheelgroundcontactevent.h"
#include "vehicle/vek_vwheelrbinteraction.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <string>

namespace vek::test {
namespace {

constexpr float carMass = 1000;
constexpr float carWeight = carMass * World::gravity;
constexpr float shortStep = 0.01f;
constexpr float quarterTurn = std::numbers::pi_v<float> / 2;

std::array<VWheel*, 4> wheelsOf(VCar* car) {
    return {car->getWheel(0), car->getWheel(1), car->getWheel(2), car->getWheel(3)};
}

/// A world whose grounds have friction 1.
struct Track : World {
    Track() {
        add<VehicleModule>();
        material = add<RBMaterial>(1.0f, 1.0f, 0.0f);
    }

    void run(float seconds) {
        for (long steps = std::lround(seconds / shortStep); steps > 0; --steps)
            engine.simulate(shortStep);
    }

    /// A settled car whose wheels roll freely.
    VCar* park(VWheelMaterial* tyre = nullptr, float groundHeight = 0) {
        constexpr unsigned noDrive = 3;
        VCar* car = addCar(*this, {0, groundHeight + carRideHeight, 0}, noDrive);
        for (VWheel* wheel : wheelsOf(car))
            wheel->setMaterial(tyre);
        run(3);
        return car;
    }
};

void setRolling(VCar* car, float speed) {
    car->setVelocity(0, 0, speed, true);
    for (VWheel* wheel : wheelsOf(car))
        wheel->setAngularVelocity(speed / wheel->getRadius());
}

void setBrakes(VCar* car, float torque) {
    for (VWheel* wheel : wheelsOf(car))
        wheel->setBrakeTorque(torque);
}

TEST(Wheel, SteersAndSpinsInItsAttachmentFrame) {
    // Mounted on its side: the suspension axis is the body's -x.
    const Frame mount({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3});
    VWheel wheel(nullptr, mount);
    EXPECT_EQ(wheel.getMaterial(), &VWheel::defaultMaterial);
    EXPECT_FLOAT_EQ(wheel.getMomentOfInertia(), 0.2f);
    EXPECT_EQ(wheel.getLocalAxleFrame(), Frame(mount.getBase()));

    wheel.setNominalSpringLength(0.5f);
    wheel.setSteeringAngle(quarterTurn);
    wheel.setAngle(quarterTurn);
    EXPECT_EQ(wheel.getSpringLength(), 0.1f);
    EXPECT_TRUE(isNear(wheel.getGlobalAxleFrame(), Frame({0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {1.5f, 2, 3})));
    EXPECT_TRUE(isNear(wheel.getGlobalWheelFrame(), Frame({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {1.5f, 2, 3})));
    EXPECT_EQ(wheel.getGlobalWheelCenterVelocity(), Vector());

    Vehicle vehicle(Frame(Point(10, 0, 0)), 1, Matrix());
    vehicle.setAngularVelocity(0, 0, 2, false);
    auto* mounted = VEK_NEW VWheel(wheel);
    vehicle.insertComponent(mounted);
    EXPECT_TRUE(isNear(mounted->getGlobalWheelCenter(), {11.5f, 2, 3}));
    EXPECT_TRUE(isNear(mounted->getGlobalAttachmentVelocity(), {-4, 2, 0}));
    EXPECT_TRUE(isNear(mounted->getGlobalWheelCenterVelocity(), {-4, 3, 0}));

    AABB bounds;
    mounted->getWheelElement()->computeBounds(bounds);
    EXPECT_TRUE(isNear(bounds.getOrigin(), {11.35f, 2, 3}));
    EXPECT_TRUE(isNear(bounds.getExtent(), {0.35f, 0, 0}));
}

TEST(Wheel, RefusesARadiusMassOrInertiaThatIsNotPositive) {
    VWheel wheel;
    VAxle shaft(0.5f);
    wheel.setRadius(0.4f);
    wheel.setMass(20);
    for (const float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        const MessageLog log;
        wheel.setRadius(bad);
        wheel.setMass(bad);
        shaft.setMomentOfInertia(bad);
        EXPECT_TRUE(
            isNear(Vector(wheel.getRadius(), wheel.getMass(), wheel.getMomentOfInertia()), {0.4f, 20, 1.6f}))
            << bad;
        EXPECT_EQ(shaft.getMomentOfInertia(), 0.5f) << bad;
        EXPECT_EQ(log.lines.size(), 3u) << bad;
    }

    const MessageLog log;
    EXPECT_EQ(VAxle(0).getMomentOfInertia(), 1);
    EXPECT_EQ(VMotor(-2).getMomentOfInertia(), 1);
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(Wheel, CarriesAndDrivesACarOnEveryGround) {
    for (const ElementId kind : {ElementId::Box, ElementId::ConvexPolyhedron, ElementId::HeightField,
                                 ElementId::TriangleMesh, ElementId::CustomTriangleMesh}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Track track;
        const RigidBody* ground = kind == ElementId::Box ? track.addFloor()
                                  : kind == ElementId::ConvexPolyhedron
                                      ? addPolyhedron(track, {0, -1, 0}, {9, 1, 9}, 0)
                                      : addTerrain(track, kind, 16);
        VCar* car = addCar(track);
        track.run(3);

        float compression = 0;
        float support = 0;
        for (const VWheel* wheel : wheelsOf(car)) {
            EXPECT_EQ(wheel->getGroundElement(), elementOf(ground));
            EXPECT_NEAR(wheel->getContactPoint().getY(), 0, 1e-4f);
            EXPECT_TRUE(isNear(wheel->getContactNormal(), Vector(0, 1, 0)));
            compression += (wheel->getNominalSpringLength() - wheel->getSpringLength()) / 4;
            support += (wheel->getSpringMagnitude() + wheel->getDamperMagnitude()) / shortStep;
        }
        EXPECT_NEAR(compression, carWeight / (4 * VWheel::defaultSpringStiffness), 0.005f);
        EXPECT_NEAR(support, carWeight, 0.01f * carWeight);

        // 100 of torque gives 495 of thrust after rolling friction. What spins adds 70 to the mass.
        car->getMotor()->setBrakeConstant1(0);
        driveOff(car, 0.1f);
        track.run(2);
        EXPECT_TRUE(isNear(car->getVelocity(), {0, 0, 495.0f * 2 / 1070}, 0.018f));
    }
}

TEST(Wheel, LockedWheelsSlideAsFarAsFrictionAllows) {
    // The plain tyre slides with its static friction, the brush tyre with its dynamic one, straight on and
    // sideways. Sliding sideways, the locked tyres' forward speeds stay below 1 cm/s.
    const struct {
        bool brush;
        float friction;
        Vector velocity;
    } cases[] = {{false, 0.7f, {0, 0, 10}},
                 {false, 0.7f, {10, 0, 0.005f}},
                 {true, 0.6f, {0, 0, 10}},
                 {true, 0.6f, {10, 0, 0.005f}}};
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.brush << ' ' << test.velocity.getX());
        Track track;
        track.material->setNominalStaticFriction(0.5f);
        track.material->setNominalDynamicFriction(0.5f);
        track.addFloor();
        VCar* car = track.park(test.brush ? track.add<VBrushWheelMaterial>() : nullptr);
        const Point start = car->getOrigin();
        car->setVelocity(test.velocity.getX(), test.velocity.getY(), test.velocity.getZ(), true);
        setBrakes(car, 1e5f);
        // As the car pitches or rolls, the dampers on one side pull down on the chassis and so take load off
        // the tyres. The plain tyre bounds each direction on its own. Once the car has stopped and rocks
        // back, its tyres stand on their static friction.
        float peakRatio = 0;
        for (int step = 0; step < 300; ++step) {
            track.engine.simulate(shortStep);
            const bool sliding = car->getVelocity().getLength() > 0.1f;
            for (const VWheel* wheel : wheelsOf(car)) {
                const float load = wheel->getSpringMagnitude() + wheel->getDamperMagnitude();
                const float grip = std::max(std::abs(wheel->getLongitudinalMagnitude()),
                                            std::abs(wheel->getLateralMagnitude()));
                EXPECT_TRUE(load > 0 || grip == 0) << step;
                if (load > 0 && sliding)
                    peakRatio = std::max(peakRatio, grip / load);
            }
        }
        EXPECT_LE(peakRatio, test.friction * (1 + 1e-4f));
        const float distance = test.velocity.dot(test.velocity) / (2 * test.friction * World::gravity);
        EXPECT_NEAR(car->getOrigin().getDistanceTo(start), distance, 0.05f * distance);
        EXPECT_LT(car->getVelocity().getLength(), 0.02f);
    }
}

// On a slope below the friction of its tyres, a braked car stays put. The solve leaves slips below its
// tolerance alone, and at the default tolerance they take a car at random by about a millimetre in 10 s,
// sometimes two. Solved more finely, it holds to a fraction of a millimetre.
TEST(Wheel, BrakedWheelsHoldOnASlopeBelowTheirFriction) {
    constexpr float friction = 0.8f;
    constexpr float fineTolerance = 1e-4f;
    const struct {
        float slope;
        bool fine;
        float drift;
    } cases[] = {{0.3f, false, 0.005f}, {0.6f, false, 0.005f}, {0.3f, true, 0.001f}, {0.6f, true, 0.001f}};
    for (const bool brush : {false, true}) {
        for (const auto& [slope, fine, drift] : cases) {
            SCOPED_TRACE(testing::Message() << brush << ' ' << slope << ' ' << fine);
            ASSERT_LT(std::tan(slope), friction);
            Track track;
            track.addFloor();
            track.engine.setGravity(Vector(0, -std::cos(slope), -std::sin(slope)) * World::gravity);
            VWheelMaterial* tyre =
                brush ? track.add<VBrushWheelMaterial>(friction, friction, 0.0f, 0.0f,
                                                       VBrushWheelMaterial::defaultLateralStiffness,
                                                       VBrushWheelMaterial::defaultLongitudinalStiffness)
                      : track.add<VWheelMaterial>(friction, friction, 0.0f, 0.0f);
            constexpr unsigned noDrive = 3;
            VCar* car = addCar(track, {0, carRideHeight, 0}, noDrive);
            if (fine) {
                car->setLinearTolerance(fineTolerance);
                car->setAngularTolerance(fineTolerance);
            }
            for (VWheel* wheel : wheelsOf(car))
                wheel->setMaterial(tyre);
            setBrakes(car, 1e5f);
            track.run(1);
            const Point start = car->getOrigin();
            track.run(10);
            EXPECT_LT(car->getOrigin().getDistanceTo(start), drift);
        }
    }
}

TEST(Wheel, SteeringTurnsTheCarAboutItsRearAxis) {
    for (const bool brush : {false, true}) {
        Track track;
        track.addFloor();
        VCar* car = track.park(brush ? track.add<VBrushWheelMaterial>() : nullptr);
        setRolling(car, 3);
        car->setSteeringAngle(0.1f);
        track.run(2);

        const float speed = car->getFrame().getZAxis().dot(car->getVelocity());
        const float yawRate = speed * std::tan(0.1f) / 2.4f;
        EXPECT_GT(speed, 2.7f) << brush;
        EXPECT_NEAR(car->getAngularVelocity().getY(), yawRate, 0.05f * yawRate) << brush;
    }
}

TEST(Wheel, InTheAirOnlyTheBrakeActs) {
    Track track;
    VCar* car = track.park();
    setRolling(car, 2);
    car->getWheel(0)->setBrakeTorque(1);
    track.run(1);
    EXPECT_NEAR(car->getWheel(0)->getAngularVelocity(), 10 - 1 / 0.2f, 1e-3f);
    EXPECT_FLOAT_EQ(car->getWheel(1)->getAngularVelocity(), 10);
    EXPECT_EQ(car->getWheel(1)->getSpringLength(), VWheel::defaultSpringLength);

    track.engine.simulate(0);
    EXPECT_NEAR(car->getWheel(0)->getAngularVelocity(), 5, 1e-3f);
}

/// The highest point that a body of the car's mass reaches as it rebounds from four springs with dampers that
/// only push, F = max(0, k·x − c·v), at the car's wheels on a floor at 0. Integrated in double precision as
/// the engine steps: gravity, added at the end of a step, is in the velocity that the springs see in the
/// next, but not in the one that the dampers resist, and the body then moves with the velocity that they
/// leave.
double getReboundHeight(double height, double upwardSpeed, double nominalLength, double damping) {
    const double stiffness = VWheel::defaultSpringStiffness;
    double velocity = upwardSpeed;
    double highest = 0;
    for (int step = 0; step < 300; ++step) {
        const double motion = velocity;
        if (step > 0)
            velocity -= World::gravity * shortStep;
        const double compression = nominalLength - (height - VWheel::defaultRadius);
        if (compression >= 0) {
            const double force = std::max(0.0, stiffness * compression - damping * motion);
            velocity += 4 * force * shortStep / carMass;
        }
        height += velocity * shortStep;
        if (velocity > 0)
            highest = std::max(highest, height);
    }
    return highest;
}

// Set down by hand with its springs compressed, or dropped onto them, the car rebounds and leaves the ground:
// as a rising chassis stretches them, the dampers may pull back no more than the springs push.
TEST(Wheel, ASuspensionOnlyPushesOnTheGround) {
    constexpr float nominalLength = 0.3f;
    const struct {
        float damping, height, upwardSpeed;
    } cases[] = {{2000, 0.3f, 0}, {4000, 0.3f, 0}, {12000, 0.37f, 2}, {2000, 1.2f, 0}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.damping);
        Track track;
        track.addFloor();
        constexpr unsigned noDrive = 3;
        VCar* car = addCar(track, {0, test.height, 0}, noDrive);
        for (VWheel* wheel : wheelsOf(car)) {
            wheel->setNominalSpringLength(nominalLength);
            wheel->setSpringDamping(test.damping);
        }
        car->setVelocity(0, test.upwardSpeed, 0, true);

        float highest = 0;
        float leastLoad = 0;
        for (int step = 0; step < 300; ++step) {
            track.engine.simulate(shortStep);
            for (const VWheel* wheel : wheelsOf(car))
                leastLoad = std::min(leastLoad, wheel->getSpringMagnitude() + wheel->getDamperMagnitude());
            if (car->getVelocity().getY() > 0)
                highest = std::max(highest, car->getOrigin().getY());
        }
        EXPECT_EQ(leastLoad, 0);
        // A spring lets go a little early, once the chassis rises faster than half its compression per step.
        EXPECT_NEAR(highest, getReboundHeight(test.height, test.upwardSpeed, nominalLength, test.damping),
                    0.005f);
    }
}

// At rest each spring of a symmetric car carries a quarter of its weight, m·g/4 = k·x, on every ground: a
// damper resists only motion, and the chassis has none.
TEST(Wheel, AtRestTheSpringsCarryTheWeight) {
    for (const ElementId kind : {ElementId::Box, ElementId::HeightField, ElementId::TriangleMesh}) {
        for (const float stiffness : {VWheel::defaultSpringStiffness, 40000.0f}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << ' ' << stiffness);
            Track track;
            if (kind == ElementId::Box)
                track.addFloor();
            else
                addTerrain(track, kind, 4, 40, level);
            constexpr unsigned noDrive = 3;
            VCar* car = addCar(track, {0, carRideHeight, 0}, noDrive);
            for (VWheel* wheel : wheelsOf(car))
                wheel->setSpringStiffness(stiffness);
            track.run(4);
            for (const VWheel* wheel : wheelsOf(car)) {
                const float sag = wheel->getNominalSpringLength() - wheel->getSpringLength();
                const float expected = carWeight / (4 * stiffness);
                EXPECT_NEAR(sag, expected, 0.02f * expected);
                EXPECT_LT(std::abs(wheel->getDamperMagnitude()), 0.01f * wheel->getSpringMagnitude());
            }
        }
    }
}

// On level ground, at rest or rolling straight, nothing needs a sideways push. The wheels of an axle could
// still push against each other, equally and oppositely, without moving the car, and the rounds, which settle
// one spring after another, leave such pushes as the car comes down on its springs. What remains are the
// pushes that remove a side slip of the solve's tolerance, 2 to 3% of the load in the steps that need one,
// which come more often on a mesh.
TEST(Wheel, NoWheelPushesSidewaysWhenNothingTurnsTheCar) {
    const std::pair<ElementId, float> grounds[] = {{ElementId::Box, 0.01f}, {ElementId::TriangleMesh, 0.02f}};
    for (const auto& [kind, mostPush] : grounds) {
        for (const bool brush : {false, true}) {
            for (const float speed : {0.0f, 10.0f}) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << ' ' << brush << ' ' << speed);
                Track track;
                if (kind == ElementId::Box)
                    track.addFloor();
                else
                    addTerrain(track, kind, 4, 400, level);
                VCar* car = track.park(brush ? track.add<VBrushWheelMaterial>() : nullptr);
                setRolling(car, speed);
                track.run(1);
                std::array<float, VCar::wheelCount> meanPush{};
                for (int step = 0; step < 100; ++step) {
                    track.engine.simulate(shortStep);
                    for (unsigned index = 0; index < VCar::wheelCount; ++index) {
                        const VWheel* wheel = car->getWheel(index);
                        const float load = wheel->getSpringMagnitude() + wheel->getDamperMagnitude();
                        meanPush[index] += std::abs(wheel->getLateralMagnitude()) / load / 100;
                    }
                }
                for (const float push : meanPush)
                    EXPECT_LT(push, mostPush);
            }
        }
    }
}

TEST(Wheel, ASoftSuspensionBottomsOut) {
    Track track;
    track.addFloor();
    VCar* car = addCar(track);
    for (VWheel* wheel : wheelsOf(car)) {
        wheel->setSpringStiffness(1000);
        wheel->setMinimumSpringLength(0.04f);
    }
    track.run(3);
    EXPECT_NEAR(car->getOrigin().getY(), VWheel::defaultRadius + 0.04f, 0.005f);
}

TEST(Wheel, ADynamicGroundFeelsTheSprings) {
    Track track;
    track.material = nullptr;
    track.addFloor();
    track.material = track.add<RBMaterial>(1.0f, 1.0f, 0.0f);
    RigidBody* raft = track.addBox({0, 0.51f, 0}, {3, 0.5f, 10}, 2000);
    VCar* car = addCar(track, {0, 1.01f + carRideHeight, 0});
    track.run(3);

    float floorImpulse = 0;
    Listener<RBContactEvent> scales(
        [&](RBContactEvent& contact) { floorImpulse += contact.getNormalMagnitude(); });
    raft->setContactEventHandler(&scales);
    float springImpulse = 0;
    for (int step = 0; step < 100; ++step) {
        track.run(shortStep);
        for (const VWheel* wheel : wheelsOf(car))
            springImpulse += wheel->getSpringMagnitude();
    }
    raft->setContactEventHandler(nullptr);
    EXPECT_GT(springImpulse, carWeight / 3);
    EXPECT_NEAR(floorImpulse - raft->getMass() * World::gravity, springImpulse, 0.01f * springImpulse);

    // The raft feels of the thrust only what the tyres still slip on it in the rigid-body solve, after the
    // car's own solve has made them roll: almost nothing.
    driveOff(car, 0.2f);
    track.run(1);
    EXPECT_GT(car->getVelocity().getZ(), 0.5f);
}

TEST(Wheel, ReportsEachChangeOfGround) {
    std::vector<const RBElement*> grounds;
    Listener<VWheelGroundContactEvent> listener(
        [&](VWheelGroundContactEvent& event) { grounds.push_back(event.getSource()->getGroundElement()); });
    Track track;
    RigidBody* floor = track.addFloor();
    RigidBody* slab = track.addBox({0, 0, 3}, {2, 0.01f, 0.5f}, 0);
    VCar* car = addCar(track, {0, 0.5f, 0});
    VWheel* wheel = car->getWheel(0);
    wheel->setGroundContactEventHandler(&listener);
    track.run(2);
    setRolling(car, 2);
    track.run(2);
    std::vector<const RBElement*> expected{elementOf(floor), elementOf(slab), elementOf(floor)};
    EXPECT_EQ(grounds, expected);

    track.engine.remove(floor);
    delete floor;
    EXPECT_FALSE(wheel->hasContact());
    EXPECT_EQ(wheel->getGroundElement(), nullptr);
    track.run(0.1f);
    expected.push_back(nullptr);
    EXPECT_EQ(grounds, expected);
}

TEST(Wheel, AWheelDeletedBeforeTheSolveTakesItsRowsAlong) {
    Track track;
    track.addFloor();
    track.addBox({0, 0.5f, 0}, {3, 0.5f, 3}, 2000);
    VCar* car = track.park(nullptr, 1);

    unsigned withdrawn = 0;
    Listener<RBSolveConstraintsEvent> saboteur([&](RBSolveConstraintsEvent&) {
        const unsigned before = track.module->getConstraints()->getCount();
        delete car->setWheel(0, nullptr);
        withdrawn += before - track.module->getConstraints()->getCount();
    });
    track.module->setConstraintEventHandler(&saboteur);
    track.run(0.05f);
    EXPECT_EQ(withdrawn, 3u);
    EXPECT_EQ(car->getElements().getCount(), 3u);
}

TEST(Wheel, MixesItsTyreWithTheGroundUnderIt) {
    Track track;
    const RigidBody* ground = addTerrain(track, ElementId::TriangleMesh, 1);
    auto* mesh = itemCast<RBTriangleMeshGeometry>(elementOf(ground)->getGeometry());
    Array<RBMaterial*> table;
    table.append(track.add<RBMaterial>(0.1f, 0.05f, 0.25f));
    mesh->setMaterialTable(table);
    const unsigned char positions[] = {1, 0};
    mesh->setTriangleMaterialList(positions);

    VCar* car = track.park();
    const VWheel* front = car->getWheel(0);
    const VWheel* rear = car->getWheel(2);
    EXPECT_EQ(front->getContactGeometryData(), 1);
    EXPECT_NEAR(front->getGroundInteraction()->getStaticFriction(), 0.14f, 1e-6f);
    EXPECT_NEAR(front->getGroundInteraction()->getDynamicFriction(), 0.06f, 1e-6f);
    EXPECT_NEAR(front->getGroundInteraction()->getRestitution(), 0.75f, 1e-6f);
    EXPECT_NEAR(rear->getGroundInteraction()->getStaticFriction(), 1.4f, 1e-6f);

    // Any other ground is looked at in every step.
    const RigidBody* slab = track.addBox({0, 0, 0}, {2, 0.01f, 2}, 0);
    track.run(0.1f);
    EXPECT_NEAR(front->getGroundInteraction()->getStaticFriction(), 1.4f, 1e-6f);
    elementOf(slab)->setMaterial(nullptr);
    track.run(shortStep);
    EXPECT_EQ(front->getGroundInteraction()->getStaticFriction(), 0);
}

TEST(BrushTyre, GripGrowsWithSlipUntilTheTreadSlides) {
    Track track;
    track.addFloor();
    auto* tyre = track.add<VBrushWheelMaterial>(1.0f, 0.8f, 0.0f, 0.0f, 100.0f, 10.0f);
    const VWheelRBInteraction* ground = track.park(tyre)->getWheel(0)->getGroundInteraction();
    const auto coefficients = [&](float side, float forward, float rim) {
        Vector result;
        tyre->computeFrictionCoeficients(ground, side, forward, rim, result[0], result[1]);
        return result;
    };

    // At a stress of 3, an eighth of it grips and half of the dynamic friction slides.
    constexpr float halfway = 3.0f / 8 + 0.4f;
    const struct {
        float side, forward, rim, lateral, longitudinal;
    } cases[] = {
        {5, 0, 0, 1, 1},                 // standing
        {0, -10, 10, 0, 0},              // rolling
        {0.3f, -10, 10, halfway, 0},     // drifting
        {0, -10, 7, 0, halfway},         // braking
        {0, -7, 10, 0, halfway},         // spinning
        {-3, -4, 0, 0.48f, 0.64f},       // locked
        {3, -1e-37f, 0, 0.8f, 0},        // sliding sideways
        {0.004f, -0.006f, 0.001f, 1, 1}, // creeping
    };
    for (const auto& c : cases)
        EXPECT_TRUE(isNear(coefficients(c.side, c.forward, c.rim), {c.lateral, c.longitudinal, 0}))
            << c.side << ' ' << c.forward << ' ' << c.rim;

    tyre->setNominalStaticFriction(0);
    track.run(shortStep);
    EXPECT_TRUE(isNear(coefficients(0, -10, 9), {0, 0.8f, 0}));
}

TEST(BrushTyre, DrivesSteersBrakesAndReversesOnEveryGround) {
    for (const ElementId kind : {ElementId::Box, ElementId::HeightField, ElementId::TriangleMesh}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Track track;
        if (kind == ElementId::Box)
            track.addFloor();
        else
            addTerrain(track, kind, 16);
        VCar* car = track.park(track.add<VBrushWheelMaterial>());
        const auto speed = [car] { return car->getFrame().getZAxis().dot(car->getVelocity()); };

        car->setDrive(VCar::rearWheelDrive);
        car->setSteeringAngle(0.1f);
        car->getMotor()->setBrakeConstant1(0);
        for (const unsigned gear : {1u, 0u}) {
            driveOff(car, 0.1f, gear);
            float drive = 0;
            float yawRates = 0;
            float speeds = 0;
            for (int step = 0; step < 200; ++step) {
                track.run(shortStep);
                drive += car->getMotor()->getDriveMagnitude();
                yawRates += car->getAngularVelocity().getY();
                speeds += speed();
            }

            // The motor could give 200, but eases off whenever a slipping tyre lets it run ahead. Rolling
            // friction takes 2 of what it gives, and what spins adds 70 to the mass.
            EXPECT_GT(drive, 150);
            const float expected = (drive - 2) / VWheel::defaultRadius / (carMass + 70);
            EXPECT_NEAR(speed(), gear == 1 ? expected : -expected, 0.03f * expected);
            EXPECT_NEAR(yawRates / speeds, std::tan(0.1f) / 2.4f, 0.002f);

            car->getMotor()->setInput(0);
            setBrakes(car, 200);
            track.run(2);
            EXPECT_NEAR(speed(), 0, 0.02f);
            setBrakes(car, 0);
        }
    }
}

/// Counts the rounds of its vehicle's solve: every round asks every component whether it is solved.
struct RoundCounter : VComponent {
    unsigned getClassId() const override { return 1; }
    bool isSolved() const override { return ++rounds, true; }
    mutable long rounds = 0;
};

// A brush tyre's friction grows with its slip, so a row that removed the slip with the friction of the slip
// before it would find no grip left in the next round. Within a step the tread settles instead on the
// friction of the slip that it leaves: a free wheel rolls with the ground, the solve ends in about as many
// rounds as with the plain tyre, and more rounds change nothing. Coasting against rolling friction f alone,
// the car slows at m·g·f / (r·(m + 4·I/r²)).
TEST(BrushTyre, SettlesWithinAStepWhateverTheRounds) {
    constexpr float rollingFriction = 0.004f;
    // Long enough for a wheel that skids to take the car visibly off its line.
    constexpr int coastSteps = 500;
    std::map<unsigned, long> plainRounds;
    for (const bool brush : {false, true}) {
        for (const unsigned rounds : {19u, 20u, 21u, 40u, 41u, 100u, 200u}) {
            SCOPED_TRACE(testing::Message() << brush << ' ' << rounds);
            Track track;
            track.addFloor();
            VWheelMaterial* tyre =
                brush ? track.add<VBrushWheelMaterial>(1.4f, 1.2f, 0.5f, rollingFriction, 100.0f, 100.0f)
                      : track.add<VWheelMaterial>(1.4f, 1.2f, 0.5f, rollingFriction);
            VCar* car = track.park(tyre);
            car->setMaximumIterations(rounds);
            auto* counter = VEK_NEW RoundCounter;
            car->insertComponent(counter);
            setRolling(car, 10);
            const float startSpeed = car->getVelocity().getZ();
            float worstSkid = 0;
            for (int step = 0; step < coastSteps; ++step) {
                track.engine.simulate(shortStep);
                for (const VWheel* wheel : wheelsOf(car)) {
                    const float ground = car->getGlobalPointVelocity(wheel->getContactPoint()).getZ();
                    worstSkid = std::max(
                        worstSkid, std::abs(wheel->getRadius() * wheel->getAngularVelocity() / ground - 1));
                }
            }
            EXPECT_LT(worstSkid, 0.05f);
            EXPECT_LT(std::abs(car->getOrigin().getX()), 0.05f);
            EXPECT_LT(std::abs(car->getFrame().getZAxis().getX()), std::sin(0.2f * quarterTurn / 90));
            if (brush)
                EXPECT_LE(counter->rounds, 1.5 * plainRounds[rounds]);
            else
                plainRounds[rounds] = counter->rounds;

            const float inertia = car->getWheel(0)->getMomentOfInertia();
            const float radius = VWheel::defaultRadius;
            const float deceleration =
                carWeight * rollingFriction / (radius * (carMass + 4 * inertia / square(radius)));
            EXPECT_NEAR((startSpeed - car->getVelocity().getZ()) / (coastSteps * shortStep), deceleration,
                        0.05f * deceleration);
        }
    }
}

// With open differentials, both wheels of the driven axle take the same torque and so must slip alike. The
// tyres take energy away, and give none back beyond the motor's work.
TEST(BrushTyre, AnAxlesWheelsTurnAlikeAtFullThrottle) {
    for (const unsigned drive : {VCar::rearWheelDrive, VCar::frontWheelDrive}) {
        SCOPED_TRACE(drive);
        Track track;
        track.addFloor();
        VCar* car = track.park(track.add<VBrushWheelMaterial>());
        car->setDrive(drive);
        driveOff(car, 1);
        const VWheel* left = car->getWheel(drive == VCar::rearWheelDrive ? VCar::leftRear : VCar::leftFront);
        const VWheel* right =
            car->getWheel(drive == VCar::rearWheelDrive ? VCar::rightRear : VCar::rightFront);
        const auto energy = [car] {
            double sum = car->getMass() * World::gravity * car->getOrigin().getY();
            const Vector velocity = car->getVelocity();
            const Vector spin = car->getAngularVelocity();
            sum += 0.5 * (car->getMass() * velocity.dot(velocity) +
                          spin.dot(car->getInertiaTensor().transform(spin, car->getFrame())));
            for (VComponent* component : car->getComponents())
                if (const VAxle* axle = componentCast<VAxle>(component))
                    sum += 0.5 * axle->getMomentOfInertia() * square(axle->getAngularVelocity());
            return sum;
        };
        float worstParting = 0;
        double worstGain = 0;
        for (int step = 0; step < 200; ++step) {
            const double before = energy();
            track.engine.simulate(shortStep);
            const VMotor* motor = car->getMotor();
            worstGain = std::max(worstGain, energy() - before -
                                                motor->getDriveMagnitude() * motor->getAngularVelocity());
            const float allowed = 0.1f * car->getVelocity().getLength() / VWheel::defaultRadius + 0.3f;
            worstParting = std::max(
                worstParting, std::abs(left->getAngularVelocity() - right->getAngularVelocity()) - allowed);
        }
        EXPECT_GT(car->getVelocity().getZ(), 5);
        EXPECT_LE(worstParting, 0);
        EXPECT_LT(worstGain, 1);
    }
}

TEST(Wheel, SurvivesSnapshotsAndClones) {
    Listener<VWheelGroundContactEvent> listener([](VWheelGroundContactEvent&) {});
    Track track;
    track.addFloor();
    VCar* car = track.park();
    VWheel* wheel = car->getWheel(2);
    wheel->setMaterial(track.add<VBrushWheelMaterial>(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f));
    wheel->setLocalAttachmentFrame(Random().frame());
    wheel->setGroundContactEventHandler(&listener);
    wheel->setRadius(0.3f);
    wheel->setSteeringAngle(0.4f);
    wheel->setAngle(0.5f);
    wheel->setMinimumSpringLength(0.06f);
    wheel->setBrakeTorque(7);
    const auto settingsOf = [](const VWheel* w) {
        return std::array{w->getRadius(),
                          w->getMass(),
                          w->getSpringStiffness(),
                          w->getSpringDamping(),
                          w->getNominalSpringLength(),
                          w->getMinimumSpringLength(),
                          w->getSpringLength(),
                          w->getBrakeTorque(),
                          w->getMomentOfInertia()};
    };

    Track other;
    const Bytes snapshot = saveItem(car, HandlerMode::Keep);
    const std::unique_ptr<Item> clone(car->clone());
    const std::pair<Item*, EventHandler*> copies[] = {
        {loadItem(snapshot, other.engine, HandlerMode::Keep), &listener},
        {loadItem(snapshot, other.engine, HandlerMode::Discard), nullptr},
        {clone.get(), &listener}};
    for (const auto& [item, handler] : copies) {
        VCar* copy = itemCast<VCar>(item);
        ASSERT_TRUE(copy);
        const VWheel* twin = copy->getWheel(2);
        EXPECT_EQ(settingsOf(twin), settingsOf(wheel));
        EXPECT_EQ(twin->getGlobalWheelFrame(), wheel->getGlobalWheelFrame());
        EXPECT_EQ(twin->getGroundContactEventHandler(), handler);
        EXPECT_EQ(twin->getWheelElement(), copy->getElements()[2]);
        EXPECT_EQ(twin->getWheelElement()->getWheel(), twin);
        EXPECT_TRUE(twin->getWheelElement()->isManaged() && wheel->getWheelElement()->isManaged());
        EXPECT_EQ(copy->getWheel(3)->getMaterial(), &VWheel::defaultMaterial);

        const auto* tyre = itemCast<VBrushWheelMaterial>(twin->getMaterial());
        ASSERT_TRUE(tyre);
        EXPECT_EQ(
            Vector(tyre->getRollingFriction(), tyre->getLateralStiffness(), tyre->getLongitudinalStiffness()),
            Vector(4, 5, 6));
    }
}

TEST(Wheel, SurvivesDamagedSnapshots) {
    Track track;
    VCar* car = addCar(track, {0, 0.28f, 0});
    car->getWheel(0)->setMaterial(track.add<VBrushWheelMaterial>());
    delete car->setWheel(2, nullptr);
    delete car->setWheel(3, nullptr);
    expectSurvivesDamage(
        saveItem(car),
        [](Engine& engine) {
            engine.insert(VEK_NEW RigidBodyModule(VEK_NEW HarvaneSolver));
            engine.insert(VEK_NEW VehicleModule);
        },
        [](Engine& engine) {
            auto* shape = VEK_NEW RBBoxGeometry(Point(5, 1, 5));
            auto* floor = VEK_NEW RigidBody(Frame(Point(0, -1, 0)));
            floor->insertElement(VEK_NEW RBBoxElement(shape, nullptr));
            engine.insert(shape);
            engine.insert(floor);
            engine.simulate(shortStep);
        });
}

TEST(Wheel, ShowsItselfToTheDebugger) {
    const DebugRecorder debugger;
    Track track;
    track.addFloor();
    auto* tyre = track.add<VWheelMaterial>();
    VCar* car = addCar(track, {0, 0.28f, 0});
    VWheel* wheel = car->getWheel(0);
    wheel->setMaterial(tyre);
    EXPECT_EQ(debugger.getValue<bool>(wheel, "Contact"), false);

    track.run(shortStep);
    EXPECT_EQ(debugger.getName(wheel), "Wheel");
    EXPECT_TRUE(debugger.isChild(wheel, tyre));
    EXPECT_EQ(debugger.getValue<bool>(wheel, "Contact"), true);
    EXPECT_NEAR(debugger.getValue<float>(wheel, "Spring length").value(), 0.08f, 1e-5f);
}

struct WheelScenes : testing::Test {
    bool load(const std::string& body) {
        return reader->loadXMLFromString(("<vek>" + body + "</vek>").c_str());
    }

    Track track;
    ReaderModule* reader = track.add<ReaderModule>();
};

TEST_F(WheelScenes, TyresAndWheels) {
    // An axis without extent leaves its wheels in their own frames.
    ASSERT_TRUE(load(R"(
        <vwheelmaterial name="plain" nominalstaticfriction="1" nominalrestitution="3" rollingfriction="4"/>
        <vbrushwheelmaterial name="brush" nominaldynamicfriction="2" lateralstiffness="5"/>
        <vwheel radius="1"/>
        <vcar name="car">
            <frontaxis extent="0 0 0"/>
            <rightfrontwheel material="brush" mass="8" radius="0.5" springstiffness="1" springdamping="2"
                             nominalspringlength="0.25" minimumspringlength="0.125">
                <frame origin="1 2 3"/>
            </rightfrontwheel>
            <leftfrontwheel material="unknown"/>
        </vcar>)"))
        << reader->getErrorMessage();

    const auto valuesOf = [](const VWheelMaterial* tyre) {
        return std::array{tyre->getNominalStaticFriction(), tyre->getNominalDynamicFriction(),
                          tyre->getNominalRestitution(), tyre->getRollingFriction()};
    };
    const auto* brush = itemCast<VBrushWheelMaterial>(track.engine.find("brush"));
    EXPECT_EQ(valuesOf(itemCast<VWheelMaterial>(track.engine.find("plain"))),
              (std::array{1.f, 1.2f, 3.f, 4.f}));
    EXPECT_EQ(valuesOf(brush), (std::array{1.4f, 2.f, 0.5f, 0.0001f}));
    EXPECT_EQ(brush->getLateralStiffness(), 5);
    EXPECT_EQ(brush->getLongitudinalStiffness(), 10);

    VCar* car = itemCast<VCar>(track.engine.find("car"));
    const VWheel* wheel = car->getWheel(0);
    EXPECT_EQ(wheel->getMaterial(), brush);
    EXPECT_EQ(wheel->getMomentOfInertia(), 1);
    EXPECT_EQ(wheel->getLocalWheelCenter(), Point(1, 1.75f, 3));
    EXPECT_EQ(Vector(wheel->getSpringStiffness(), wheel->getSpringDamping(), wheel->getMinimumSpringLength()),
              Vector(1, 2, 0.125f));
    EXPECT_EQ(car->getWheel(1)->getMaterial(), &VWheel::defaultMaterial);
}

TEST_F(WheelScenes, UnusableWheelsFailTheLoad) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(<rbmaterial name="steel"/><vwheel material="steel"/>)", "is no VWheelMaterial"},
        {R"(<vcar><leftrearwheel radius="0"/></vcar>)", "Number out of range in 'radius'"},
        {R"(<vwheel mass="-1"/>)", "Number out of range in 'mass'"},
        {R"(<vwheel radius="1e99"/>)", "Number out of range in 'radius'"},
        {R"(<vwheel springstiffness="1e99"/>)", "Number out of range in 'springstiffness'"},
        {R"(<vwheelmaterial rollingfriction="1e99"/>)", "Number out of range in 'rollingfriction'"},
        {R"(<vbrushwheelmaterial nominalstaticfriction="1e99"/>)",
         "Number out of range in 'nominalstaticfriction'"},
        {R"(<vbrushwheelmaterial lateralstiffness="-1e99"/>)", "Number out of range in 'lateralstiffness'"},
        // No friction is negative, nor the length of a spring.
        {R"(<vwheelmaterial nominalstaticfriction="-1"/>)", "Number out of range in 'nominalstaticfriction'"},
        {R"(<vwheelmaterial nominaldynamicfriction="-1"/>)",
         "Number out of range in 'nominaldynamicfriction'"},
        {R"(<vwheelmaterial rollingfriction="-1e-4"/>)", "Number out of range in 'rollingfriction'"},
        {R"(<vbrushwheelmaterial nominalstaticfriction="-1"/>)",
         "Number out of range in 'nominalstaticfriction'"},
        {R"(<vbrushwheelmaterial nominaldynamicfriction="-1"/>)",
         "Number out of range in 'nominaldynamicfriction'"},
        {R"(<vbrushwheelmaterial rollingfriction="-1"/>)", "Number out of range in 'rollingfriction'"},
        {R"(<vcar><leftrearwheel nominalspringlength="-0.1"/></vcar>)",
         "Number out of range in 'nominalspringlength'"},
        {R"(<vwheel minimumspringlength="-0.1"/>)", "Number out of range in 'minimumspringlength'"}};
    for (const auto& [scene, message] : cases) {
        EXPECT_FALSE(load(scene));
        EXPECT_PRED_FORMAT2(testing::IsSubstring, message, reader->getErrorMessage());
    }

    // Springs, dampers and treads act with the sizes of their stiffnesses and dampings, and a restitution may
    // be negative.
    EXPECT_TRUE(load(R"(<vwheelmaterial nominalrestitution="-1" nominalstaticfriction="0"/>
                        <vbrushwheelmaterial lateralstiffness="-1" nominaldynamicfriction="0"/>
                        <vwheel springstiffness="-1" springdamping="-1" nominalspringlength="0"/>)"))
        << reader->getErrorMessage();
}

} // namespace
} // namespace vek::test
