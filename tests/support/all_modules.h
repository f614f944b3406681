/*
 * Registers one instance each of eight module types with an engine, giving the rigid body and VLT
 * modules a newly allocated solver each.
 */
#pragma once

#include "vek.h"

namespace vek::test {

inline void insertAllModules(Engine& engine) {
    engine.insert(new ReaderModule);
    engine.insert(new SerializeModule);
    engine.insert(new RigidBodyModule(new HarvaneSolver));
    engine.insert(new CharacterModule);
    engine.insert(new SensorModule);
    engine.insert(new ShapeCastModule);
    engine.insert(new VehicleModule);
    engine.insert(new VLTModule(new VLTIterativeSolver));
}

} // namespace vek::test
