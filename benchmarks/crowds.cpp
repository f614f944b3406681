// Rag dolls, cars and casts, each in two numbers, to show how their cost grows. Times are per step, except
// for `movedCast`.

#include "scene.h"

#include "shapecast/vek_shapecast.h"
#include "shapecast/vek_shapecastmodule.h"
#include "shapecast/vek_sphereshapecastelement.h"
#include "support/humanoid.h"
#include "vehicle/vek_vcar.h"
#include "vehicle/vek_vehiclemodule.h"
#include "vehicle/vek_vgearbox.h"
#include "vehicle/vek_vmotor.h"
#include "vek_eventhandler.h"

#include <cmath>
#include <vector>

namespace vek::bench {
namespace {

/// As many places as the benchmark's argument, in a square about the origin.
std::vector<Point> getPlaces(const benchmark::State& state, float spacing, float height) {
    const auto count = static_cast<int>(state.range(0));
    const auto side = static_cast<int>(std::ceil(std::sqrt(count)));
    std::vector<Point> places;
    for (int i = 0; i < count; ++i)
        places.emplace_back(spacing * (i % side - side / 2), height, spacing * (i / side - side / 2));
    return places;
}

/// Figures that collapse on the floor.
void ragDolls(benchmark::State& state) {
    Scene scene;
    scene.add<CharacterModule>();
    scene.addFloor();
    for (const Point& place : getPlaces(state, 4, 0.2f)) {
        Character* doll = test::newHumanoid(place);
        scene.engine.insert(doll);
        doll->synchronize(0);
    }
    scene.measure(state, 120);
}
VEK_BENCHMARK(ragDolls)->Arg(100)->Arg(400);

/// Cars that drive off in the same gentle curve.
void cars(benchmark::State& state) {
    Scene scene;
    scene.add<VehicleModule>();
    scene.addFloor();
    const std::vector<Point> starts = getPlaces(state, 8, 0.3f);
    std::vector<const VCar*> fleet;
    for (const Point& start : starts) {
        auto* car = new VCar(Frame(start), 1000, Matrix::diagonal(1500, 1800, 500));
        car->setFrontAxis({0, 0, 1.2f}, {0.8f, 0, 0}, {0, 1, 0});
        car->setRearAxis({0, 0, -1.2f}, {0.8f, 0, 0}, {0, 1, 0});
        car->setDrive(VCar::rearWheelDrive);
        car->updateConnections();
        scene.engine.insert(car);
        car->setSteeringAngle(0.1f);
        car->getGearbox()->setGear(1);
        car->getGearbox()->setClutch(1);
        car->getMotor()->setInput(0.2f);
        fleet.push_back(car);
    }
    scene.measure(state, 300);

    float shortest = maxFloat;
    for (std::size_t i = 0; i < fleet.size(); ++i)
        shortest = std::min(shortest, fleet[i]->getOrigin().getDistanceTo(starts[i]));
    state.counters["shortest_drive"] = shortest;
}
VEK_BENCHMARK(cars)->Arg(100)->Arg(400);

/// The height from which the casts look down at their cubes.
constexpr float castHeight = 3;

void addCubes(Scene& scene, const std::vector<Point>& places) {
    auto* cube = scene.add<RBBoxGeometry>(1.f, 1.f, 1.f);
    for (const Point& place : places)
        scene.addBody<RBBoxElement>(place - Vector(0, castHeight - 0.5f, 0), cube, false);
}

ShapeCast* addCast(Scene& scene, const Point& place) {
    auto* cast = new ShapeCast(Frame(place), Direction(0, -1, 0), 2 * castHeight);
    cast->insertElement(new SphereShapeCastElement(0.25f));
    scene.engine.insert(cast);
    return cast;
}

struct EventCounter : EventHandler {
    void handleEvent(Event*) override { ++count; }
    int count = 0;
};

/// Spheres cast down at a cube each, which move in every step and report to a handler.
void casts(benchmark::State& state) {
    EventCounter hits;
    Scene scene;
    scene.add<ShapeCastModule>();
    scene.addFloor();
    const std::vector<Point> places = getPlaces(state, 2, castHeight);
    addCubes(scene, places);
    std::vector<ShapeCast*> all;
    for (const Point& place : places) {
        all.push_back(addCast(scene, place));
        all.back()->setShapeCastEventHandler(&hits);
    }

    constexpr int steps = 120;
    float time = 0;
    scene.measure(state, steps, [&] {
        time += dt;
        const Vector sway(std::sin(3 * time), 0, std::cos(3 * time) - 1);
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i]->setFrame(Frame(places[i] + sway));
    });
    state.counters["hits"] = static_cast<double>(hits.count) / steps;
}
VEK_BENCHMARK(casts)->Arg(1000)->Arg(4000);

/// One sphere that is moved over each cube in turn and cast at once. The time is that of them all.
void movedCast(benchmark::State& state) {
    Scene scene;
    scene.add<ShapeCastModule>();
    scene.addFloor();
    const std::vector<Point> places = getPlaces(state, 2, castHeight);
    addCubes(scene, places);
    ShapeCast* cast = addCast(scene, places.front());
    scene.step();

    int misses = 0;
    for (auto _ : state) {
        const double milliseconds = timeOf([&] {
            for (const Point& place : places) {
                cast->setFrame(Frame(place));
                cast->forceUpdate(ShapeCast::ForceUpdateType::Commit);
                misses += !cast->hasContact();
            }
        });
        state.SetIterationTime(milliseconds / 1000);
    }
    state.counters["misses"] = misses;
}
VEK_BENCHMARK(movedCast)->Arg(1000)->Arg(4000);

} // namespace
} // namespace vek::bench
