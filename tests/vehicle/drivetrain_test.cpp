/*
 * Checks the parts of a drive train, without wheels or ground, against results worked out by hand
 * from momentum, energy and torque curves. The fixture holds one vehicle, to which each test adds
 * axles, motors and couplings. A simulated step lets the vehicle solve them in rounds, and the
 * test then reads back speeds and impulses. Axles are made before the coupling that joins them,
 * and a torque has to be applied anew for each step.
 */
#include "support/car.h"
#include "support/debug_recorder.h"
#include "vehicle/vek_vclutch.h"
#include "vehicle/vek_vconnection.h"
#include "vehicle/vek_vdifferential.h"
#include "vehicle/vek_vmotordrivenevent.h"
#include "vehicle/vek_vmotordrivingevent.h"

#include <numbers>
#include <string>

namespace vek::test {
namespace {

constexpr float dt = 0.01f;

// The vehicle is a member and so enters the world before the constructor body adds the module,
// which has to cope with a vehicle that is already there.
struct Drivetrain : testing::Test {
    Drivetrain() { world.add<VehicleModule>(); }

    template <typename T, typename... Arguments>
    T* add(Arguments... arguments) {
        T* component = VEK_NEW T(arguments...);
        vehicle->insertComponent(component);
        return component;
    }

    VAxle* addAxle(float inertia, float velocity) {
        auto* axle = add<VAxle>(inertia);
        axle->setAngularVelocity(velocity);
        return axle;
    }

    template <typename T, typename... Arguments>
    T* couple(VAxle* axle1, VAxle* axle2, Arguments... arguments) {
        T* coupling = add<T>(arguments...);
        coupling->setAxle1(axle1);
        coupling->setAxle2(axle2);
        return coupling;
    }

    // The ratio is the share of the first output, and the second takes 1 - ratio. An output may be
    // null.
    VDifferential* addDifferential(VAxle* in, VAxle* out1, VAxle* out2, float ratio, float lock) {
        auto* differential = add<VDifferential>(ratio, lock);
        differential->setInAxle(in);
        differential->setOutAxle1(out1);
        differential->setOutAxle2(out2);
        return differential;
    }

    void step(int count = 1) {
        for (int i = 0; i < count; ++i)
            world.engine.simulate(dt);
    }

    // Declared before the vehicle, whose initializer uses it.
    World world;
    Vehicle* vehicle = world.add<Vehicle>(Frame(), 1.0f, Matrix());
};

/// Writes its calls into a log, and is solved after a given number of rounds.
struct Probe : VComponent {
    Probe(char name, int rounds, std::string* log) : name(name), rounds(rounds), log(log) {}

    unsigned getClassId() const override { return 1; }
    void beforeSolve(float) override { note('<'), left = rounds; }
    void onSolve(float) override { note('*'), --left; }
    void afterSolve(float) override { note('>'); }
    // Compares with exactly zero: a probe visited once too often drops to -1 and stays unsolved,
    // which shows in the log as further rounds.
    bool isSolved() const override { return left == 0; }
    void note(char call) { *log += {name, call, ' '}; }

    char name;
    int rounds;
    int left = 0;
    std::string* log;
};

TEST_F(Drivetrain, RoundsVisitWhatIsUnsolvedInListOrder) {
    std::string log;
    auto* first = add<Probe>('a', 1, &log);
    add<Probe>('b', 3, &log);
    add<Probe>('c', 0, &log);
    step();
    // The first round visits a and b, the next two only b. c is solved from the start and gets no
    // round, but the calls before and after the solve reach it too.
    EXPECT_EQ(log, "a< b< c< a* b* b* b* a> b> c> ");

    log.clear();
    vehicle->removeComponent(first);
    delete first;
    vehicle->setMaximumIterations(2);
    step();
    // Removing a has put the last probe, c, into its place, so c now comes before b. b wants three
    // rounds and gets the two that the limit allows, and afterSolve still follows.
    EXPECT_EQ(log, "c< b< b* b* c> b> ");

    log.clear();
    vehicle->setActive(false);
    step();
    EXPECT_EQ(log, "");
}

TEST_F(Drivetrain, TheChassisKeepsNoneOfTheVelocityLentToTheSolve) {
    RigidBody* plain = world.addBody(Point());
    // The cast gives both entries one type, without which the list's type cannot be deduced.
    for (RigidBody* body : {plain, static_cast<RigidBody*>(vehicle)})
        body->applyTorque({0, 50, 0}, true);
    step(10);
    EXPECT_TRUE(isNear(vehicle->getVelocity(), plain->getVelocity()));
    // The torque acts in one step only: 50 · 0.01 on an inertia of 1 gives 0.5, where ten steps of
    // it would give 5.
    EXPECT_TRUE(isNear(vehicle->getAngularVelocity(), {0, 0.5f, 0}));
}

TEST_F(Drivetrain, AnAxleAdvancesItsAngleBeforeItsVelocity) {
    VAxle* axle = addAxle(2, -1);
    axle->setAngle(-6.5f);
    axle->applyTorque(4);
    axle->afterSolve(0.5f);
    // The angle moves with the old velocity, -6.5 - 1 · 0.5 = -7, and a full turn is added to
    // bring it back within one. The velocity then becomes -1 + 4 / 2 · 0.5 = 0, and the torque is
    // used up.
    EXPECT_NEAR(axle->getAngle(), 2 * std::numbers::pi - 7, 1e-6);
    EXPECT_EQ(axle->getAngularVelocity(), 0);
    EXPECT_EQ(axle->getAngularAcceleration(), 0);
}

TEST_F(Drivetrain, AConnectionKeepsMomentumAndForgetsARemovedAxle) {
    VAxle* light = addAxle(1, 0);
    VAxle* heavy = addAxle(3, 4);
    auto* connection = couple<VConnection>(light, heavy);
    step();
    // Both axles meet at (1 · 0 + 3 · 4) / 4 = 3, which takes an impulse of 3 from the heavy axle
    // to the light one.
    EXPECT_NEAR(connection->getMagnitude(), 3, 1e-5f);
    step();
    EXPECT_NEAR(light->getAngularVelocity(), 3, 1e-5f);
    EXPECT_NEAR(heavy->getAngularVelocity(), 3, 1e-5f);

    vehicle->removeComponent(heavy);
    delete heavy;
    step();
    EXPECT_EQ(connection->getAxle2(), nullptr);
    // An end without an axle acts like one that stands still, so the light axle is stopped instead
    // of running on at 3.
    EXPECT_NEAR(light->getAngularVelocity(), 0, 1e-5f);
}

TEST_F(Drivetrain, AClutchSlipsAtItsTorqueUntilItGrips) {
    VAxle* fast = addAxle(1, 10);
    VAxle* slow = addAxle(1, 0);
    auto* clutch = couple<VClutch>(fast, slow);
    step();
    // A clutch passes nothing until it is given a torque.
    EXPECT_EQ(slow->getAngularVelocity(), 0);

    clutch->setMaxTorque(10);
    step(20);
    // Each step moves 10 · 0.01 = 0.1, so 20 steps make 2. The axles meet at 5 after 50 steps, and
    // the last ten of the 60 show that the clutch then holds.
    EXPECT_NEAR(slow->getAngularVelocity(), 2, 1e-3f);
    step(40);
    EXPECT_NEAR(fast->getAngularVelocity(), 5, 1e-3f);
    EXPECT_NEAR(slow->getAngularVelocity(), 5, 1e-3f);
}

TEST_F(Drivetrain, AGearboxSlipsAndThenHoldsItsRatioInEitherDirection) {
    for (const float ratio : {1.0f, 2.0f, -1.0f, -0.5f}) {
        SCOPED_TRACE(ratio);
        VAxle* input = addAxle(1, 10);
        VAxle* output = addAxle(1, 0);
        auto* gearbox = couple<VGearbox>(input, output, 1u, &ratio);
        gearbox->setMaximumClutchTorque(60);
        gearbox->setClutch(0.5f);
        step();
        // Half of the clutch's 60 slows the input by 0.3 in the first step, whatever the ratio.
        EXPECT_NEAR(input->getAngularVelocity(), 10 - 30 * dt, 1e-4f);
        step(200);
        // An impulse P on the output costs the input ratio · P, until the output turns at ratio
        // times the input: at 2 and 4 for a ratio of 2, at 5 and -5 for -1.
        EXPECT_NEAR(input->getAngularVelocity(), 10 / (1 + ratio * ratio), 0.01f);
        EXPECT_NEAR(output->getAngularVelocity(), 10 * ratio / (1 + ratio * ratio), 0.01f);
    }
}

TEST_F(Drivetrain, NeutralDropsTheLoadAndMissingGearsAreRefused) {
    VAxle* input = addAxle(1, 10);
    VAxle* output = addAxle(1, 0);
    auto* gearbox = couple<VGearbox>(input, output, 2u);
    EXPECT_FALSE(gearbox->shiftDown());
    EXPECT_FALSE(gearbox->setRatio(2, 1));
    gearbox->setRatio(0, 1);
    gearbox->setClutch(1);
    step();

    EXPECT_TRUE(gearbox->shiftUp());
    EXPECT_FALSE(gearbox->shiftUp());
    // Both axles have met at 5 in gear 0. Gear 1 was given no ratio, and the new difference in
    // speed would reveal any torque that it still passes.
    input->setAngularVelocity(7);
    step();
    EXPECT_EQ(input->getAngularVelocity(), 7);
    EXPECT_NEAR(output->getAngularVelocity(), 5, 1e-5f);
    EXPECT_EQ(gearbox->getMagnitude(), 0);

    VGearbox copy(*gearbox);
    // A copy has ratios of its own, so changing them must not reach the original.
    copy.setRatio(0, 3);
    EXPECT_EQ(gearbox->getRatio(0), 1);
}

TEST_F(Drivetrain, ADifferentialSplitsTheImpulseByItsRatio) {
    // One round, as a single correction removes the whole error.
    vehicle->setMaximumIterations(1);
    for (const float ratio : {0.5f, 0.8f}) {
        SCOPED_TRACE(ratio);
        VAxle* in = addAxle(1, 10);
        VAxle* out1 = addAxle(1, 0);
        VAxle* out2 = addAxle(2, 0);
        const VDifferential* differential = addDifferential(in, out1, out2, ratio, 0);
        step();
        // The input gives up what the outputs take, by their shares, until it turns at their weighted mean.
        const float impulse = 10 / (1 + square(ratio) + square(1 - ratio) / 2);
        // For a ratio of 0.5 the impulse is 10 / 1.375 = 7.27, which leaves the input at 2.73, the
        // mean of 3.64 and 1.82. The magnitude counts half of the input's impulse, negative as the
        // input is slowed.
        EXPECT_NEAR(differential->getDifferentialMagnitude(), -impulse / 2, 1e-5f);
        EXPECT_NEAR(in->getAngularVelocity(), 10 - impulse, 1e-5f);
        EXPECT_NEAR(out1->getAngularVelocity(), ratio * impulse, 1e-5f);
        EXPECT_NEAR(out2->getAngularVelocity(), (1 - ratio) * impulse / 2, 1e-5f);
    }

    // A missing output stands still, and the input's impulse is shared evenly whatever the ratio: the input
    // gains 2P and the output loses P until the input turns at half the output's speed, here at P = 2.
    VAxle* in = addAxle(1, 0);
    VAxle* out = addAxle(1, 10);
    addDifferential(in, out, nullptr, 0.8f, 0);
    step();
    EXPECT_NEAR(in->getAngularVelocity(), 4, 1e-5f);
    EXPECT_NEAR(out->getAngularVelocity(), 8, 1e-5f);
}

// A torque on one output turns the input and the other output as well, and all its work goes into their
// spin.
TEST_F(Drivetrain, ADifferentialDoesNoWork) {
    for (const float ratio : {0.5f, 0.8f}) {
        SCOPED_TRACE(ratio);
        // Equal speeds satisfy the differential at any ratio, so no energy is lost in bringing the
        // axles together.
        VAxle* in = addAxle(1, 2);
        VAxle* out1 = addAxle(2, 2);
        VAxle* out2 = addAxle(3, 2);
        addDifferential(in, out1, out2, ratio, 0);
        const auto energy = [&] {
            double sum = 0;
            for (const VAxle* axle : {in, out1, out2})
                sum += 0.5 * axle->getMomentOfInertia() * square(axle->getAngularVelocity());
            return sum;
        };
        const double start = energy();
        // The torque turns the axle through its angle, and then adds its speed. So it does its work over
        // the angle, and half its own change of speed more.
        const float change = 10 * dt / out1->getMomentOfInertia();
        double work = 0;
        for (int i = 0; i < 100; ++i) {
            out1->applyTorque(10);
            // Angles wrap at a full turn, but this axle starts at 2 and gains at most 5 per
            // second, so it turns by at most 4.5 in the whole run and the difference holds.
            const float angle = out1->getAngle();
            step();
            work += 10 * (out1->getAngle() - angle + change * dt / 2);
        }
        // At its starting speed the axle would take up 10 · 2 = 20 in this second, so more than
        // that means it sped up.
        EXPECT_GT(work, 20);
        EXPECT_LE(energy() - start, work);
        EXPECT_GT(energy() - start, 0.998 * work);
    }
}

TEST_F(Drivetrain, AReleasedLockLeavesTheOutputsAlone) {
    VAxle* out1 = addAxle(1, 0);
    VAxle* out2 = addAxle(1, 4);
    VDifferential* differential = addDifferential(addAxle(1, 2), out1, out2, 0.5f, 1);
    step();
    // The input already turns at the mean of 0 and 4, so only the lock acts, moving 2 from one
    // output to the other.
    EXPECT_NEAR(differential->getLockMagnitude(), 2, 1e-5f);
    differential->setLock(0);
    // A lock impulse kept from the step before would drive the outputs apart again.
    step(10);
    EXPECT_NEAR(out1->getAngularVelocity(), 2, 1e-5f);
    EXPECT_NEAR(out2->getAngularVelocity(), 2, 1e-5f);
}

TEST_F(Drivetrain, MotorsFollowTheirTorqueCurves) {
    auto* standard = add<VMotor>();
    standard->setInput(2);

    // 0.5 (100 + 4w - 0.1w²) = 10 + w + 0.05w² at w = 25.6; the step's explicit drive shifts that by little.
    auto* tuned = add<VMotor>(0.1f);
    tuned->setInput(0.5f);
    tuned->setDriveConstant0(100);
    tuned->setDriveConstant1(4);
    tuned->setDriveConstant2(-0.1f);
    tuned->setBrakeConstant0(10);
    tuned->setBrakeConstant2(0.05f);

    step(100);
    // Each step takes the speed w to (w + 10) / 1.01, with the brake taken at the new speed, which
    // gives about 630 after 100 steps. A brake taken at the old speed would give 634.
    EXPECT_NEAR(standard->getAngularVelocity(), 1000 * (1 - std::pow(1.01, -100)), 0.5);
    // The positive root of 0.1w² - w - 40 = 0. The small inertia lets the motor settle there
    // within the second.
    EXPECT_NEAR(tuned->getAngularVelocity(), 5 + std::sqrt(425.0f), 0.05f);
}

TEST_F(Drivetrain, AMotorReportsEachChangeBetweenDrivingAndDriven) {
    auto* motor = add<VMotor>();
    std::string log;
    Listener<Event> listener([&](Event& event) {
        if (const auto* driving = itemCast<VMotorDrivingEvent>(&event))
            log += driving->getSource() == motor ? "driving " : "?";
        if (const auto* driven = itemCast<VMotorDrivenEvent>(&event))
            log += driven->getSource() == motor ? "driven " : "?";
    });
    motor->setMotorEventHandler(&listener);
    // Several steps in each phase show that an event comes once per change, not once per step.
    step(3);
    EXPECT_EQ(log, "driving ");

    // The heavy, faster axle drags the motor along until the clutch lets go.
    auto* clutch = couple<VClutch>(motor, addAxle(100, 50));
    clutch->setMaxTorque(100);
    step(3);
    EXPECT_EQ(log, "driving driven ");

    clutch->setMaxTorque(0);
    step(3);
    EXPECT_EQ(log, "driving driven driving ");
}

TEST_F(Drivetrain, ComponentsShowInTheDebugger) {
    const DebugRecorder debugger;
    auto* gearbox = add<VGearbox>(2u);
    gearbox->setRatio(1, 3);
    gearbox->setClutch(1.5f);
    EXPECT_TRUE(debugger.isChild(vehicle, gearbox));
    EXPECT_EQ(debugger.getName(gearbox), "VGearbox");
    EXPECT_EQ(debugger.getValue<float>(gearbox, "Gear ratio 1"), 3);
    // The debugger shows the clutch as it was set, while the gearbox reports it limited to 1.
    EXPECT_EQ(debugger.getValue<float>(gearbox, "Clutch"), 1.5f);
    EXPECT_EQ(gearbox->getClutch(), 1);
}

} // namespace
} // namespace vek::test
