/*
 * Counts the library's heap requests, builds shared ground for the scenes and turns timed steps
 * into benchmark figures. `main` installs the counting allocator before a benchmark runs, so a
 * scene takes and returns its blocks through the same one. The counts live in one record for the
 * whole process, so `measure` reports the difference between two readings.
 */
#include "scene.h"

#include "rigidbody/vek_rbtrianglemeshelement.h"
#include "vek_allocator.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vek::bench {
namespace {

class MallocAllocator : public Allocator {
    void* allocate(unsigned size, const char*, int, const char*) override { return count(std::malloc(size)); }

    void* reallocate(void* pointer, unsigned size) override {
        // The old block's size has to be read before `realloc`, which may free it. For a null
        // pointer the size is 0, so the call counts like a fresh allocation.
        heapUse().bytes -= malloc_usable_size(pointer);
        return count(std::realloc(pointer, size));
    }

    void deallocate(void* pointer) override {
        heapUse().bytes -= malloc_usable_size(pointer);
        std::free(pointer);
    }

    static void* count(void* block) {
        HeapUse& use = heapUse();
        ++use.requests;
        // The usable size can exceed the size asked for. Releases subtract the same measure, so a
        // block's bytes cancel out once it is freed.
        use.bytes += malloc_usable_size(block);
        use.peakBytes = std::max(use.peakBytes, use.bytes);
        return block;
    }
};

} // namespace

HeapUse& heapUse() {
    static HeapUse use;
    return use;
}

void require(bool done, const char* what) {
    if (!done) {
        std::fprintf(stderr, "The library could not %s.\n", what);
        std::exit(EXIT_FAILURE);
    }
}

Scene::Scene() {
    module->setDeactivationThreshold(0);
}

Scene::~Scene() {
    engine.destroyAll();
    MemoryManager::flush();
}

void Scene::addFloor() {
    // A height of 2 about a centre at y = -1 puts the top at -1 + 2 / 2 = 0.
    addBody<RBBoxElement>({0, -1, 0}, add<RBBoxGeometry>(500.f, 2.f, 500.f), false);
}

float Scene::getTerrainHeight(float x, float z) {
    return 0.004f * (x * x + z * z) + 0.5f * std::sin(x / 2) * std::cos(z / 2);
}

void Scene::addTerrain() {
    constexpr int cells = 100;
    std::vector<Point> vertices;
    std::vector<int> indices;
    for (int row = 0; row <= cells; ++row) {
        for (int column = 0; column <= cells; ++column) {
            const float x = column - 0.5f * cells;
            const float z = row - 0.5f * cells;
            // Vertices are numbered row by row, 101 to a row: for row 2, column 3, `near` is 205
            // and `far`, its neighbour in the next row, is 306.
            const int near = row * (cells + 1) + column;
            const int far = near + cells + 1;
            vertices.emplace_back(x, getTerrainHeight(x, z), z);
            // The last row and column only close the cells before them. The order near, far, near
            // + 1 makes the triangles face up.
            if (row < cells && column < cells)
                indices.insert(indices.end(), {near, far, near + 1, near + 1, far, far + 1});
        }
    }
    auto* mesh = add<RBTriangleMeshGeometry>();
    require(mesh->loadGeometry(vertices.data(), vertices.size(), indices.data(), indices.size() / 3),
            "load the terrain");
    addBody<RBTriangleMeshElement>(Point(), mesh, false);
}

double Scene::measure(benchmark::State& state, int steps, const std::function<void()>& afterStep) {
    const std::size_t requestsBefore = heapUse().requests;
    double milliseconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < steps; ++i) {
            milliseconds += step();
            if (afterStep)
                afterStep();
        }
        state.SetIterationTime(milliseconds / steps / 1000);
    }
    // Requests made by `afterStep` are included here, though its time is not.
    state.counters["allocations"] = static_cast<double>(heapUse().requests - requestsBefore) / steps;
    return milliseconds / steps;
}

} // namespace vek::bench

int main(int argc, char** argv) {
    vek::bench::MallocAllocator allocator;
    vek::MemoryManager::setAllocator(&allocator);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return EXIT_FAILURE;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
