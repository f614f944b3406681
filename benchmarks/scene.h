#pragma once

#include "rigidbody/vek_harvanesolver.h"
#include "rigidbody/vek_rbboxelement.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rbutil.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "vek_defaultproximitydetector.h"
#include "vek_engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <utility>

namespace vek::bench {

inline constexpr float dt = 1.0f / 60;

/// What the library has asked of `malloc` so far.
struct HeapUse {
    std::size_t requests = 0;
    std::size_t bytes = 0;
    std::size_t peakBytes = 0;
};
HeapUse& heapUse();

/// The milliseconds that `work` takes.
template <typename Work>
double timeOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// Ends the run when the library refuses what a scene asks of it, so that no figure is taken of another
/// scene.
void require(bool done, const char* what);

/// The larger of the two, or NaN if either is: `std::max` would drop a NaN, and hide a body that blew up.
inline float largest(float soFar, float next) {
    return std::isnan(soFar) || next <= soFar ? soFar : next;
}

/// An engine with default settings but for sleep, which is off, and one material with friction 0.5 against
/// itself.
class Scene {
public:
    Scene();
    ~Scene();

    template <typename T, typename... Arguments>
    T* add(Arguments&&... arguments) {
        T* item = new T(std::forward<Arguments>(arguments)...);
        engine.insert(item);
        return item;
    }

    /// A dynamic body has mass 1 and the inertia of its shape.
    template <typename ElementClass, typename Geometry>
    RigidBody* addBody(const Point& origin, Geometry* geometry, bool dynamic = true) {
        RigidBody* body = dynamic ? new RigidBody(Frame(origin), 1) : new RigidBody(Frame(origin));
        body->insertElement(new ElementClass(geometry, m_material));
        if (dynamic)
            RBUtil::computeInertiaTensor(body);
        engine.insert(body);
        return body;
    }

    /// A box of 500 by 2 by 500, with its top at y = 0.
    void addFloor();

    /// A rippled bowl of 100 by 100 metres, in 20,000 triangles.
    void addTerrain();
    static float getTerrainHeight(float x, float z);

    /// The milliseconds of one step.
    double step() {
        return timeOf([this] { engine.simulate(dt); });
    }

    /// Takes steps, and gives `state` the time and the allocations of their mean. `afterStep` is not timed.
    /// Returns the mean milliseconds of a step.
    double measure(benchmark::State& state, int steps, const std::function<void()>& afterStep = {});

    Engine engine{new DefaultProximityDetector};
    RigidBodyModule* const module = add<RigidBodyModule>(new HarvaneSolver);

private:
    RBMaterial* const m_material = add<RBMaterial>(0.7071f, 0.7071f, 0.0f);
};

} // namespace vek::bench

/// Registers a benchmark that builds its scene once and reports its own time.
#define VEK_BENCHMARK(function)                                                                              \
    BENCHMARK(function)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
