// A scene read from XML: a crate slides down a ramp, and the host finds it by its name.

#include "vek.h"

#include <cstdio>

using namespace vek;

// A box's `corner`, and also its `xsize`, `ysize` and `zsize`, are half extents here.
const char* const scene = R"(
<vek>
    <rbmaterial name="wood" nominalstaticfriction="0.3" nominaldynamicfriction="0.2" nominalrestitution="0"/>
    <rbboxgeometry name="slab" corner="10 0.5 10"/>
    <rbboxgeometry name="cube" xsize="0.5" ysize="0.5" zsize="0.5"/>
    <rigidbody name="ramp">
        <frame origin="0 2 0" rotation="0 0 -0.4"/>
        <rbelement geometry="slab" material="wood"/>
    </rigidbody>
    <rigidbody name="crate" dynamic="true" mass="20">
        <frame origin="-3 4.5 0" rotation="0 0 -0.4"/>
        <rbelement geometry="cube" material="wood"/>
    </rigidbody>
</vek>
)";

int main() {
    DebugAllocator allocator;
    MemoryManager::setAllocator(&allocator);

    Engine engine(new DefaultProximityDetector);
    auto* reader = new ReaderModule;
    engine.insert(reader);
    engine.insert(new RigidBodyModule(new HarvaneSolver));

    if (!reader->loadXMLFromString(scene)) {
        std::fprintf(stderr, "%s\n", reader->getErrorMessage());
        engine.destroyAll();
        return 1;
    }
    auto* crate = itemCast<RigidBody>(engine.find("crate"));
    const float startX = crate ? crate->getOrigin().getX() : 0;
    for (int step = 0; step < 60; ++step)
        engine.simulate(1.0f / 60);
    const float slide = crate ? crate->getOrigin().getX() - startX : 0;
    std::printf("In a second the crate slid %.2f m along x.\n", slide);

    engine.destroyAll();
    MemoryManager::flush();
    return slide > 0.5f ? 0 : 1;
}
