// A car built in code: throttle alone leaves it standing, and in first gear with the clutch closed it drives
// off.

#include "vek.h"

#include <cstdio>

using namespace vek;

int main() {
    DebugAllocator allocator;
    MemoryManager::setAllocator(&allocator);

    Engine engine(new DefaultProximityDetector);
    engine.insert(new RigidBodyModule(new HarvaneSolver));
    engine.insert(new VehicleModule);

    RBMaterial asphalt(1, 1, 0);
    RBBoxGeometry slab(200, 1, 200);
    auto* road = new RigidBody(Frame(Point(0, -0.5f, 0)));
    road->insertElement(new RBBoxElement(&slab, &asphalt));
    engine.insert(road);

    // 1000 kg, facing +z, with the four default wheels on two axles 2.4 m apart and 1.6 m wide. The car
    // builds the motor, the gearbox and the shafts that it is not given.
    auto* car = new VCar(Frame(Point(0, 0.3f, 0)), 1000, Matrix::diagonal(1500, 1800, 500));
    car->setFrontAxis(Point(0, 0, 1.2f), Vector(0.8f, 0, 0), Vector(0, 1, 0));
    car->setRearAxis(Point(0, 0, -1.2f), Vector(0.8f, 0, 0), Vector(0, 1, 0));
    car->setDrive(VCar::rearWheelDrive);
    car->updateConnections();
    engine.insert(car);

    const auto drive = [&](float seconds) {
        const float start = car->getOrigin().getZ();
        for (int step = 0; step < seconds * 60; ++step)
            engine.simulate(1.0f / 60);
        return car->getOrigin().getZ() - start;
    };

    // The gearbox starts in gear 0, which is reverse, with its clutch open.
    car->getMotor()->setInput(1);
    const float idle = drive(2);

    car->getGearbox()->setGear(1);
    car->getGearbox()->setClutch(1);
    car->setActive(true); // the controls do not wake a car that has fallen asleep
    const float driven = drive(4);
    std::printf("With the clutch open the car moved %.2f m; in first gear it drove %.1f m in 4 s.\n", idle,
                driven);

    engine.destroyAll();
    MemoryManager::flush();
    return idle < 0.1f && idle > -0.1f && driven > 10 ? 0 : 1;
}
