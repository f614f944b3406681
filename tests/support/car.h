#pragma once

#include "support/world.h"
#include "vehicle/vek_vcar.h"
#include "vehicle/vek_vehiclemodule.h"
#include "vehicle/vek_vgearbox.h"
#include "vehicle/vek_vmotor.h"
#include "vehicle/vek_vwheel.h"

namespace vek::test {

/// The height at which the default wheels of `addCar` just touch the ground at y = 0.
inline constexpr float carRideHeight = 0.3f;

/// A car of mass 1000 without a body shell, facing along z, with default wheels at (±0.8, 0, ±1.2). Its
/// drivetrain is built, and idle. The caller owns it.
inline VCar* newCar(const Frame& frame, unsigned drive) {
    VCar* car = VEK_NEW VCar(frame, 1000, Matrix::diagonal(1500, 1800, 500));
    car->setFrontAxis({0, 0, 1.2f}, {0.8f, 0, 0}, {0, 1, 0});
    car->setRearAxis({0, 0, -1.2f}, {0.8f, 0, 0}, {0, 1, 0});
    car->setDrive(drive);
    car->updateConnections();
    return car;
}

/// Inserts such a car. The world gets a `VehicleModule` if it has none.
inline VCar* addCar(World& world, const World::Pose& pose = {0, carRideHeight, 0},
                    unsigned drive = VCar::rearWheelDrive) {
    if (!world.engine.findModule<VehicleModule>())
        world.add<VehicleModule>();
    return world.insert(newCar(pose, drive));
}

/// Closes the clutch and opens the throttle. Of the default gears, 0 is reverse and 1 forward.
inline void driveOff(VCar* car, float throttle, unsigned gear = 1) {
    car->getGearbox()->setGear(gear);
    car->getGearbox()->setClutch(1);
    car->getMotor()->setInput(throttle);
}

} // namespace vek::test
