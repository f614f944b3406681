/*
 * Drives cars in a rigid-body world and compares them with closed formulas and energy balances,
 * then checks the cars that come out of snapshots and XML scenes. The `Car` fixture holds the
 * floor and the modules that a car needs, and `CarScenes` adds a reader for the XML. The measuring
 * tests place a car, let it settle, drive it off or release it, and sample it over steps of 0.01
 * s. A car constructed directly gets its drivetrain in its first step, so its parts must not be
 * used before. Once removed from the engine, a car is the test's to delete.
 */
#include "reader/vek_readermodule.h"
#include "reader/vek_tagreader.h"
#include "support/car.h"
#include "support/snapshots.h"
#include "vehicle/vek_vclutch.h"
#include "vehicle/vek_vdifferential.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vek::test {
namespace {

using Components = std::vector<VComponent*>;

Components componentsOf(const Vehicle* vehicle) {
    return {vehicle->getComponents().begin(), vehicle->getComponents().end()};
}

struct Car : testing::Test {
    Car() {
        world.add<VehicleModule>();
        // The floor takes the world's material when it is added, so the replacement must come
        // first. Two surfaces multiply their friction, here 1 · 1 = 1 instead of the default 0.5.
        world.material = world.add<RBMaterial>(1.0f, 1.0f, 0.0f);
        world.addFloor();
    }

    void run(float seconds) {
        // Rounds because the product may fall just short of a whole number, and truncation would
        // then lose a step. `run(3)` makes 300 steps.
        for (long steps = std::lround(seconds * 100); steps > 0; --steps)
            world.engine.simulate(0.01f);
    }

    // Ignores its events, since the test of copies merely compares its address. It must stay above
    // `world`: members are destroyed in reverse order.
    Listener<Event> handler{[](Event&) {}};
    World world;
};

TEST_F(Car, BuildsTheDrivetrainThatItsDriveNeeds) {
    auto* car = world.add<VCar>(Frame(Point(0, 9, 0)), 1000.0f, Matrix());
    EXPECT_EQ(car->getMotor(), nullptr);
    world.step();
    // This drive needs 12 parts. The first seven, from the wheels to the drive shaft, serve the
    // rear-wheel drive below as well, which adds just its differential and so has 8.
    Components expected = {car->getWheel(0),  car->getWheel(1), car->getWheel(2),    car->getWheel(3),
                           car->getGearbox(), car->getMotor(),  car->getDriveShaft()};
    expected.insert(expected.end(), {car->getFrontShaft(), car->getRearShaft(), car->getMiddleDifferential(),
                                     car->getRearDifferential(), car->getFrontDifferential()});
    EXPECT_EQ(componentsOf(car), expected);

    car->setDrive(VCar::rearWheelDrive);
    world.step();
    expected.resize(7);
    expected.push_back(car->getRearDifferential());
    EXPECT_EQ(componentsOf(car), expected);
    EXPECT_EQ(car->getRearDifferential()->getInAxle(), car->getDriveShaft());

    VMotor* replacement = VEK_NEW VMotor();
    // `setMotor` hands the old motor to its caller, who must delete it. Setting the current one
    // again yields null, so that nobody deletes a motor in use.
    const std::unique_ptr<VMotor> old(car->setMotor(replacement));
    EXPECT_FALSE(old->isInsertedIntoVehicle());
    EXPECT_EQ(car->setMotor(replacement), nullptr);
    delete car->setWheel(VCar::leftRear, nullptr);
    // The step renews the links: the gearbox finds the new motor, and the differential loses the
    // output of the missing wheel. This car has no element besides its wheels, so 3 remain.
    world.step();
    EXPECT_EQ(car->getGearbox()->getAxle1(), replacement);
    EXPECT_EQ(car->getRearDifferential()->getOutAxle1(), nullptr);
    EXPECT_EQ(car->getElements().getCount(), 3u);
}

// A differential shares its torque between its outputs, so 100 pushes with 100/r = 500, less 5 of rolling
// friction. An axle of inertia I that turns at k times the car's speed adds I·k² to the mass: k is 5 for a
// wheel, and so for every shaft behind it, as a differential's input turns at the mean of its outputs.
TEST_F(Car, AcceleratesAsItsTorqueAndInertiaDemand) {
    // `force` is 500 - 5 = 495, negated in gear 0, which is reverse. All-wheel drive adds the
    // front and rear shafts, whose inertias, 2 together, count 25-fold and raise the mass from
    // 1070 to 1120. After 2 s the speed is 2 · 495 / 1070 ≈ 0.925, or 0.884 with all wheels
    // driven.
    const struct {
        unsigned drive, gear;
        float force, mass;
    } cases[] = {{VCar::rearWheelDrive, 1, 495, 1070},
                 {VCar::frontWheelDrive, 1, 495, 1070},
                 {VCar::rearWheelDrive, 0, -495, 1070},
                 {VCar::allWheelDrive, 1, 495, 1120}};
    float lane = 0;
    for (const auto& test : cases) {
        // The trace also moves on to the next lane, so it cannot be dropped without moving the
        // increment elsewhere.
        SCOPED_TRACE(lane += 5);
        VCar* car = addCar(world, {lane, carRideHeight, 0}, test.drive);
        car->getMotor()->setBrakeConstant1(0);
        // The car settles on its wheels before the torque sets in, so that the 2 s measured below
        // start from rest.
        run(3);
        driveOff(car, 0.1f, test.gear);
        run(2);
        const float speed = 2 * test.force / test.mass;
        EXPECT_TRUE(isNear(car->getVelocity(), {0, 0, speed}, 0.02f * std::abs(speed)));
        world.engine.remove(car);
        delete car;
    }
}

/// How much faster a differential's input turns than the mean of its outputs.
float getSlipOf(const VDifferential& differential) {
    // Needs an input and both outputs, as none is checked for null. An input at 10 with outputs at
    // 8 and 10 slips by 10 - 9 = 1.
    return differential.getInAxle()->getAngularVelocity() -
           0.5f * (differential.getOutAxle1()->getAngularVelocity() +
                   differential.getOutAxle2()->getAngularVelocity());
}

// A round checks every part against the velocities that the others have left, so more rounds bring the car
// only nearer to the speed of the test above. With the clutch closed, the motor keeps to its shaft, and each
// differential's input to the mean of its outputs, within the solve's tolerance once the rounds converge.
TEST_F(Car, MoreSolverRoundsConvergeOnTheClosedForm) {
    const struct {
        unsigned drive;
        float mass;
    } drives[] = {{VCar::rearWheelDrive, 1070}, {VCar::allWheelDrive, 1120}};
    float lane = 0;
    for (const auto& [drive, mass] : drives) {
        const float speed = 2 * 495.0f / mass;
        // Starts as an error of 100 %, a limit that the first count of rounds meets easily. The
        // counts must stay in ascending order, since each error is compared with the one before.
        float lastError = speed;
        for (const unsigned rounds : {20u, 40u, 200u}) {
            SCOPED_TRACE(testing::Message() << drive << ' ' << rounds);
            VCar* car = addCar(world, {lane += 5, carRideHeight, 0}, drive);
            car->setMaximumIterations(rounds);
            car->getMotor()->setBrakeConstant1(0);
            run(3);
            driveOff(car, 0.1f);
            float worstSlip = 0;
            // The same 2 s as `run(2)`, but stepped here so that the slip is sampled after each
            // step and not just at the end.
            for (int step = 0; step < 200; ++step) {
                world.engine.simulate(0.01f);
                worstSlip = std::max(worstSlip, std::abs(car->getMotor()->getAngularVelocity() -
                                                         car->getDriveShaft()->getAngularVelocity()));
                for (VComponent* component : car->getComponents())
                    if (const auto* differential = componentCast<VDifferential>(component))
                        worstSlip = std::max(worstSlip, std::abs(getSlipOf(*differential)));
            }
            EXPECT_LT(worstSlip, 0.01f);
            const float error = std::abs(car->getVelocity().getZ() - speed);
            EXPECT_LT(error, 0.002f * speed);
            // The small allowance is for rounding, since converged results may still differ in
            // their last digits.
            EXPECT_LE(error, lastError + 1e-5f);
            lastError = error;
            world.engine.remove(car);
            delete car;
        }
    }
}

// The energy of the car's body and of every axle of its drivetrain, wheels included.
double kineticEnergyOf(const VCar* car) {
    // The inertia tensor is given in the car's own frame, so `transform` needs that frame to apply
    // it to the global spin.
    const Vector velocity = car->getVelocity();
    const Vector spin = car->getAngularVelocity();
    double energy = 0.5 * (car->getMass() * velocity.dot(velocity) +
                           spin.dot(car->getInertiaTensor().transform(spin, car->getFrame())));
    for (VComponent* component : car->getComponents())
        if (const VAxle* axle = componentCast<VAxle>(component))
            energy += 0.5 * axle->getMomentOfInertia() * square(axle->getAngularVelocity());
    return energy;
}

// Released on a slope of 1 in 10 with the clutch open, the wheels turn the shafts through the differentials.
TEST_F(Car, RollingDownhillGainsNoMoreEnergyThanItLoses) {
    // Gravity is tilted instead of the floor. It keeps its strength of 10, of which 10 / √101 ≈
    // 0.995 pulls along z.
    const Vector downhill = Vector(0, -10, 1).normalize() * World::gravity;
    world.engine.setGravity(downhill);
    float lane = 0;
    for (const unsigned drive : {VCar::rearWheelDrive, VCar::allWheelDrive}) {
        SCOPED_TRACE(drive);
        VCar* car = addCar(world, {lane += 5, carRideHeight, 0}, drive);
        // Held by the brakes, the car settles without rolling off, so that the energy is counted
        // from rest.
        for (unsigned index = 0; index < VCar::wheelCount; ++index)
            car->getWheel(index)->setBrakeTorque(1e5f);
        run(3);
        for (unsigned index = 0; index < VCar::wheelCount; ++index)
            car->getWheel(index)->setBrakeTorque(0);

        const double startEnergy = kineticEnergyOf(car);
        const Point start = car->getOrigin();
        run(3);
        const double spent = car->getMass() * downhill.dot(car->getOrigin() - start);
        const double gained = kineticEnergyOf(car) - startEnergy;
        // Keeps the test from passing with a car that hardly moves. The last limit below leaves 2
        // % for friction and slip.
        EXPECT_GT(spent, 3000);
        EXPECT_LE(gained, spent);
        EXPECT_GT(gained, 0.98 * spent);
        world.engine.remove(car);
        delete car;
    }
}

// With the motor's brake off, its work is its drive impulse times its speed, step by step. Rolling friction
// takes 5 times the distance, and the tyres' slip little more.
TEST_F(Car, DrivingKeepsTheMotorsWorkLessWhatFrictionTakes) {
    float lane = 0;
    for (const unsigned drive : {VCar::rearWheelDrive, VCar::allWheelDrive}) {
        SCOPED_TRACE(drive);
        VCar* car = addCar(world, {lane += 5, carRideHeight, 0}, drive);
        VMotor* motor = car->getMotor();
        motor->setBrakeConstant1(0);
        run(3);
        const double startEnergy = kineticEnergyOf(car);
        const Point start = car->getOrigin();
        driveOff(car, 0.1f);
        double work = 0;
        for (int step = 0; step < 200; ++step) {
            world.engine.simulate(0.01f);
            work += motor->getDriveMagnitude() * motor->getAngularVelocity();
        }
        const double rolling = 5 * (car->getOrigin() - start).getLength();
        const double gained = kineticEnergyOf(car) - startEnergy;
        // The closed form gives ½ · 1070 · 0.925² ≈ 458 for rear-wheel drive and ½ · 1120 · 0.884²
        // ≈ 438 for all wheels, so 400 shows that the car did drive off.
        EXPECT_GT(work, 400);
        EXPECT_LE(gained, work - rolling);
        EXPECT_GT(gained, 0.98 * (work - rolling));
        world.engine.remove(car);
        delete car;
    }
}

TEST_F(Car, TurnsAsItsWheelbaseDemandsWithTheInnerWheelFurther) {
    for (const float side : {1.0f, -1.0f}) {
        VCar* car = addCar(world, {20 * side, carRideHeight, 0});
        car->setAckermanRatio(0.1f);
        car->setSteeringAngle(0.2f * side);
        driveOff(car, 0.1f);
        run(3);
        // The ratio adds 0.1 · 0.2 = 0.02 to the right wheel's angle and takes it from the left
        // one's, whichever way the car turns. Right and left get 0.22 and 0.18 on one side, and
        // -0.18 and -0.22 on the other, so the inner wheel has the larger magnitude.
        EXPECT_NEAR(car->getWheel(VCar::rightFront)->getSteeringAngle(), 0.2f * side + 0.02f, 1e-6f);
        EXPECT_NEAR(car->getWheel(VCar::leftFront)->getSteeringAngle(), 0.2f * side - 0.02f, 1e-6f);
        // Curvature is the yaw rate over the speed. With a wheelbase of 2.4, tan(0.2) / 2.4 ≈
        // 0.0845 means a circle of radius 11.8.
        const float curvature = car->getAngularVelocity()[1] / car->getVelocity().getLength();
        EXPECT_NEAR(curvature, side * std::tan(0.2f) / 2.4f, 0.005f);
    }
}

TEST_F(Car, AxesPlaceTheWheelsUnlessTheyAreDegenerate) {
    VCar* car = addCar(world);
    // The part of {5, 0, 2} along the axis is dropped, which leaves the direction (0, 0, 1). The
    // next two calls fail, one for an axis without extent and the other for a direction parallel
    // to the axis, and the wheels must still stand where the first call put them.
    EXPECT_TRUE(car->setRearAxis({0, 1, 2}, {0.8f, 0, 0}, {5, 0, 2}));
    EXPECT_FALSE(car->setRearAxis({}, {}, {0, 1, 0}));
    EXPECT_FALSE(car->setRearAxis({}, {1, 0, 0}, {-2, 0, 0}));
    const Matrix base({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    EXPECT_TRUE(isNear(car->getWheel(VCar::rightRear)->getLocalAttachmentFrame(), Frame(base, {0.8f, 1, 2})));
    EXPECT_TRUE(isNear(car->getWheel(VCar::leftRear)->getLocalAttachmentFrame(), Frame(base, {-0.8f, 1, 2})));
}

// In its first step, a car on the ground queues one event for each wheel and then one for its motor.
TEST_F(Car, QueuedEventsGoWithTheirSource) {
    VCar* car = nullptr;
    // Each case has an action for the first delivered event and the total that is then delivered.
    // Of the 5 events, deleting the motor or wheel 2 takes back one, which leaves 4, and removing
    // the car takes back the four still waiting. `car` is captured by reference, since it is
    // assigned in the loop.
    const std::pair<std::function<void()>, int> cases[] = {{[] {}, 5},
                                                           {[&] { delete car->setMotor(nullptr); }, 4},
                                                           {[&] { delete car->setWheel(2, nullptr); }, 4},
                                                           {[&] { world.engine.remove(car); }, 1}};
    for (const auto& test : cases) {
        int delivered = 0;
        Listener<Event> listener([&](Event&) {
            if (delivered++ == 0)
                test.first();
        });
        car = addCar(world, {0, 0.28f, 0});
        car->getMotor()->setMotorEventHandler(&listener);
        for (unsigned index = 0; index < VCar::wheelCount; ++index)
            car->getWheel(index)->setGroundContactEventHandler(&listener);
        world.step();
        EXPECT_EQ(delivered, test.second);
        world.engine.remove(car);
        delete car;
    }
}

TEST_F(Car, CopiesKeepTheirPartsThoughAClutchBeforeThemIsDropped) {
    auto* car = world.add<VCar>(Frame(Point(0, 9, 0)), 1000.0f, Matrix());
    car->insertComponent(VEK_NEW VClutch());
    car->setFrontAxis({1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    car->setSteeringAngle(0.3f);
    car->setAckermanRatio(0.1f);
    car->setAngularTolerance(0.02f);
    world.step();
    // The front shaft and the middle differential exist now, but the switch to rear-wheel drive
    // below takes them out of the drivetrain. The copies must carry their values all the same.
    car->getFrontShaft()->setMomentOfInertia(7);
    car->getMiddleDifferential()->setLock(0.25f);
    car->getDriveShaft()->setMomentOfInertia(3);
    car->getMotor()->setBrakeConstant2(0.5f);
    car->getMotor()->setMotorEventHandler(&handler);
    car->setDrive(VCar::rearWheelDrive);
    driveOff(car, 0.5f);
    world.step(3);

    // The handler is kept by a clone, and by a snapshot when both saving and loading are told to
    // keep it. Discarding it on loading is enough to leave null.
    const std::pair<VCar*, EventHandler*> copies[] = {
        {world.insert(static_cast<VCar*>(car->clone())), &handler},
        {roundTrip(car, world.engine, HandlerMode::Keep), &handler},
        {itemCast<VCar>(loadItem(saveItem(car, HandlerMode::Keep), world.engine)), nullptr},
        {roundTrip(car, world.engine), nullptr}};
    for (const auto& [copy, expectedHandler] : copies) {
        ASSERT_TRUE(copy);
        // Four wheels, the gearbox, the motor, the drive shaft and the rear differential: the
        // clutch would be the ninth.
        EXPECT_EQ(copy->getComponents().getCount(), 8u);
        EXPECT_EQ(copy->getElements().getCount(), 4u);
        EXPECT_EQ(copy->getAngularTolerance(), 0.02f);
        EXPECT_EQ(copy->getAckermanRatio(), 0.1f);
        EXPECT_EQ(copy->getMotor()->getMotorEventHandler(), expectedHandler);
        EXPECT_EQ(copy->getMotor()->getBrakeConstant2(), 0.5f);
        EXPECT_EQ(copy->getMotor()->getAngularVelocity(), car->getMotor()->getAngularVelocity());
        EXPECT_EQ(copy->getGearbox()->getRatio(), 1);
        EXPECT_EQ(copy->getGearbox()->getAxle1(), copy->getMotor());
        EXPECT_EQ(copy->getDriveShaft()->getMomentOfInertia(), 3);
        EXPECT_EQ(copy->getFrontShaft()->getMomentOfInertia(), 7);
        EXPECT_FALSE(copy->getFrontShaft()->isInsertedIntoVehicle());
        EXPECT_EQ(copy->getMiddleDifferential()->getLock(), 0.25f);
        for (unsigned index = 0; index < VCar::wheelCount; ++index)
            EXPECT_TRUE(isNear(copy->getWheel(index)->getLocalWheelFrame(),
                               car->getWheel(index)->getLocalWheelFrame()));
    }
}

TEST_F(Car, ReferencesOfTheWrongClassOrUsedTwiceLeaveTheirPartOut) {
    VCar* car = addCar(world);
    Bytes snapshot = saveItem(car);
    // Big-endian words 0 to 4: the references to the four wheels and the gearbox, as indices into
    // the list of components. The first match in the snapshot is taken to be them.
    const Bytes wheelReferences = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
    const auto at =
        std::search(snapshot.begin(), snapshot.end(), wheelReferences.begin(), wheelReferences.end());
    ASSERT_NE(at, snapshot.end());
    // Wheel 1 now refers to component 0, which wheel 0 already uses, wheel 2 to component 5, the
    // motor, and wheel 3 to component 99, beyond the list.
    at[7] = 0;
    at[11] = 5;
    at[15] = 99;

    const VCar* copy = itemCast<VCar>(loadItem(snapshot, world.engine));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->getWheel(0));
    EXPECT_FALSE(copy->getWheel(1) || copy->getWheel(2) || copy->getWheel(3));
    // Leaving the wheels out does not shift the list, so the motor keeps its index.
    EXPECT_EQ(copy->getMotor(), copy->getComponents()[5]);
}

TEST_F(Car, SurvivesDamagedSnapshots) {
    VCar* car = addCar(world, {0, carRideHeight, 0}, VCar::frontWheelDrive);
    delete car->setWheel(VCar::leftFront, nullptr);
    delete car->setWheel(VCar::rightFront, nullptr);
    car->setDrive(VCar::rearWheelDrive);
    driveOff(car, 1);
    world.step();
    expectSurvivesDamage(
        saveItem(car),
        [](Engine& engine) {
            // Every damaged copy is loaded into a new engine, so the modules and the solver must
            // be created anew here.
            engine.insert(VEK_NEW RigidBodyModule(VEK_NEW HarvaneSolver));
            engine.insert(VEK_NEW VehicleModule);
        },
        [](Engine& engine) { engine.simulate(World::dt); });
}

struct CarScenes : Car {
    bool load(const std::string& body) {
        // Wraps the scene in the root element, so that a test passes just what goes inside. After
        // a false result, the reader's error message tells why.
        return reader->loadXMLFromString(("<vek>\n" + body + "</vek>").c_str());
    }

    VCar* get(const char* name) { return itemCast<VCar>(world.engine.find(name)); }

    // Inserted after the base fixture has added the `VehicleModule`, so the car's tags must also
    // reach a reader that joins later.
    ReaderModule* reader = world.add<ReaderModule>();
};

TEST_F(CarScenes, EveryPartIsReadAndTheCarDrives) {
    ASSERT_TRUE(load(R"(
        <rbspheregeometry name="shell" radius="0.1"/>
        <frame origin="10 0 0">
            <vcar name="car" type="3.9" mass="800" inertia="900 1000 400 1" ackerman="0.2" drive="all"
                  velocity="0 -0.1" angularvelocity="0 0.01 0">
                <frame origin="0 0.3 0"/>
                <rbelement geometry="shell"/>
                <frontaxis center="0 0 1" extent="0.7 0 0"/>
                <rightfrontwheel mass="11"/> <leftfrontwheel mass="12"/>
                <leftrearwheel mass="13"/> <rightrearwheel mass="14"/>
                <motor driveconstant0="1"/>
                <motor momentofinertia="0.5" driveconstant0="200" driveconstant2="-0.001" brakeconstant1="0.1"/>
                <gearbox maxclutchtorque="500">-0.5 0.5 1</gearbox>
                <frontdifferential lock="0.1"/> <middledifferential ratio="0.4"/> <reardifferential lock="1.5"/>
                <frontshaft momentofinertia="0.1"/> <rearshaft momentofinertia="0.2"/>
                <driveshaft momentofinertia="0.3"/>
            </vcar>
        </frame>)"))
        << reader->getErrorMessage();

    VCar* car = get("car");
    // The fraction is cut off: 3.9 becomes 3.
    EXPECT_EQ(car->getType(), 3u);
    EXPECT_EQ(car->getMass(), 800);
    EXPECT_EQ(car->getInertiaTensor().getMatrix(), Matrix(900, 1, 0, 1, 1000, 0, 0, 0, 400));
    EXPECT_EQ(car->getAckermanRatio(), 0.2f);
    EXPECT_EQ(car->getDrive(), VCar::allWheelDrive);
    EXPECT_EQ(car->getVelocity(), Vector(0, -0.1f, 0));
    EXPECT_EQ(car->getElements().getCount(), 5u);
    // The outer frame adds 10 to x and the inner one 0.3 to y. The front wheels stand at 10 ± 0.7,
    // as `frontaxis` says; without a tag for theirs, the rear ones take the default of ±0.5 and z
    // = -0.75. Index 2 is the left rear wheel, hence 9.5 before 10.5.
    const Point mounts[] = {{10.7f, 0.3f, 1}, {9.3f, 0.3f, 1}, {9.5f, 0.3f, -0.75f}, {10.5f, 0.3f, -0.75f}};
    for (unsigned index = 0; index < VCar::wheelCount; ++index) {
        EXPECT_EQ(car->getWheel(index)->getMass(), 11 + index);
        EXPECT_TRUE(isNear(car->getWheel(index)->getGlobalAttachmentFrame().getOrigin(), mounts[index]));
    }
    // The second `motor` tag prevails over the first, which set 1.
    EXPECT_EQ(car->getMotor()->getDriveConstant0(), 200);
    EXPECT_EQ(car->getMotor()->getDriveConstant2(), -0.001f);
    EXPECT_EQ(car->getGearbox()->getMaximumClutchTorque(), 500);
    EXPECT_EQ(car->getFrontDifferential()->getLock(), 0.1f);
    EXPECT_EQ(car->getMiddleDifferential()->getRatio(), 0.4f);
    // A lock of 1.5 is limited to 1.
    EXPECT_EQ(car->getRearDifferential()->getLock(), 1);
    EXPECT_EQ(car->getFrontShaft()->getMomentOfInertia(), 0.1f);
    EXPECT_EQ(car->getRearShaft()->getMomentOfInertia(), 0.2f);
    EXPECT_EQ(car->getDriveShaft()->getMomentOfInertia(), 0.3f);

    driveOff(car, 0.3f);
    for (const float ratio : {0.5f, 1.0f}) {
        const float before = car->getVelocity()[2];
        run(2);
        const float speed = car->getVelocity()[2];
        EXPECT_GT(speed, before + 0.5f); // At least 280 of force on at most 890 of mass.
        // Motor speed times gear ratio is the shaft's speed, and the wheels' radius of 0.2 turns
        // that into the car's. At a car speed of 1, the motor turns at 10 with the ratio 0.5 and
        // at 5 with the ratio 1.
        EXPECT_NEAR(car->getMotor()->getAngularVelocity() * ratio * 0.2f, speed, 0.02f * speed);
        car->getGearbox()->shiftUp();
    }
}

TEST_F(CarScenes, Defaults) {
    ASSERT_TRUE(load(R"(
        <rbboxgeometry name="cube" corner="1 1 1"/>
        <vcar name="bare"/>
        <vcar name="sparse" type="-1.5" mass="3" drive="rear" inertia="1 2">
            <rbelement geometry="cube"/> <frontaxis/> <rightfrontwheel/>
        </vcar>)"));
    // Both are whole before their first step: a host may shift gears at once.
    VCar* bare = get("bare");
    EXPECT_TRUE(bare->isDynamic() && bare->isActive());
    EXPECT_EQ(bare->getDrive(), VCar::frontWheelDrive);
    EXPECT_EQ(componentsOf(bare), (Components{bare->getGearbox(), bare->getMotor(), bare->getDriveShaft(),
                                              bare->getFrontDifferential()}));
    bare->getGearbox()->setGear(1);

    const VCar* sparse = get("sparse");
    // -1.5 is cut to -1, which wraps to the largest unsigned value.
    EXPECT_EQ(sparse->getType(), 0xFFFFFFFF);
    EXPECT_EQ(sparse->getDrive(), VCar::rearWheelDrive);
    EXPECT_EQ(sparse->getRearDifferential()->getInAxle(), sparse->getDriveShaft());
    EXPECT_EQ(sparse->getFrontDifferential(), nullptr);
    // Two values make no tensor, so it comes from the geometry: a cube of half width 1 and mass 3
    // has 3 / 3 · (1 + 1) = 2 about each axis.
    EXPECT_TRUE(isNear(sparse->getInertiaTensor().getMatrix(), Matrix::diagonal(2, 2, 2)));
    EXPECT_EQ(sparse->getWheel(0)->getLocalAttachmentFrame().getOrigin(), Point(0.5f, 0, -0.75f));
}

TEST_F(CarScenes, AMalformedCarFailsTheLoadAndIsNotKept) {
    // The second string must occur in the error message; the empty one asks merely for a failure.
    // An inertia must be positive definite: an off-diagonal 2 gives 1 - 4 = -3. With 0.9, 0.9 and
    // -0.9, each pair of axes passes with 1 - 0.81 = 0.19, and just the full determinant, 1 -
    // 1.458 - 2.43 = -2.888, is negative.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<vcar name="car" type="1e20"/>)", "type"},
        {R"(<vcar name="car"><leftrearwheel/><motor momentofinertia="0"/></vcar>)", "momentofinertia"},
        {R"(<vcar name="car"><gearbox>1 2</gearbox><rbelement/></vcar>)", "geometry"},
        {R"(<vcar name="car"><motor/><driveshaft>)", ""},
        {R"(<vcar name="car" mass="0"/>)", "Number out of range in 'mass'"},
        {R"(<vcar name="car" mass="1e99"/>)", "Number out of range in 'mass'"},
        {R"(<vcar name="car" inertia="-2"/>)", "Number out of range in 'inertia'"},
        {R"(<vcar name="car" inertia="1 0 1"/>)", "'inertia' of a car must be positive"},
        {R"(<vcar name="car" inertia="1 1 1 2 0 0"/>)", "'inertia' of a car must be positive"},
        {R"(<vcar name="car" inertia="1 1 1 0.9 0.9 -0.9"/>)", "'inertia' of a car must be positive"},
        {R"(<vcar name="car" ackerman="1e99"/>)", "Number out of range in 'ackerman'"},
        {R"(<vcar name="car"><motor driveconstant1="-1e99"/></vcar>)",
         "Number out of range in 'driveconstant1'"},
        {R"(<vcar name="car"><gearbox maxclutchtorque="1e99"/></vcar>)", "'maxclutchtorque'"},
        {R"(<vcar name="car"><gearbox>-1 1e99</gearbox></vcar>)", "Number out of range in 'gearbox'"},
        {R"(<vcar name="car"><reardifferential lock="1e99"/></vcar>)", "Number out of range in 'lock'"}};
    for (const auto& [scene, word] : cases) {
        // The cases share one reader, so a failed load must leave it ready for the next.
        EXPECT_FALSE(load(scene)) << scene;
        EXPECT_NE(std::string(reader->getErrorMessage()).find(word), std::string::npos) << scene;
        EXPECT_EQ(get("car"), nullptr);
    }
}

TEST_F(CarScenes, TheTagsLeaveWithTheModuleEvenAfterTheReaderWasReinserted) {
    world.engine.remove(reader);
    world.engine.insert(reader);
    EXPECT_TRUE(std::unique_ptr<TagReader>(reader->getTagReader("/vek/vcar")));

    // The pointer owns the module from here on, so the module must leave the engine before the
    // scope ends, or the world would destroy it too.
    const std::unique_ptr<VehicleModule> module(world.engine.findModule<VehicleModule>());
    world.engine.remove(module.get());
    EXPECT_FALSE(std::unique_ptr<TagReader>(reader->getTagReader("/vek/vcar")));
}

} // namespace
} // namespace vek::test
