#include "vek_profiler.h"

#include <algorithm>

namespace vek {

bool Profiler::enabled = false;
Profiler Profiler::instance;

void Profiler::start(unsigned id, bool countCall) {
    if (countCall)
        ++m_counts[id];
    m_timers[id].reset();
}

void Profiler::stop(unsigned id) {
    m_seconds[id] = static_cast<float>(m_seconds[id] + m_timers[id].measure());
}

void Profiler::reset() {
    if (!enabled)
        return;
    std::fill_n(instance.m_seconds, taskCount, 0.0f);
    std::fill_n(instance.m_counts, taskCount, 0u);
}

const char* Profiler::getTaskName(unsigned id) {
    // clang-format off
    switch (static_cast<ProfilerTask>(id)) {
    case ProfilerTask::Simulate:                       return "Simulate";
    case ProfilerTask::Bounds:                         return "Simulate: Bounds";
    case ProfilerTask::Proximity:                      return "Simulate: Proximity";
    case ProfilerTask::Interact:                       return "Simulate: Interact";
    case ProfilerTask::Update:                         return "Simulate: Update";
    case ProfilerTask::Solve:                          return "Simulate: Solve";
    case ProfilerTask::Activation:                     return "Simulate: Activation";
    case ProfilerTask::Harvane:                        return "Harvane";
    case ProfilerTask::HarvaneSetup:                   return "Harvane: Setup";
    case ProfilerTask::HarvaneIterate:                 return "Harvane: Iterate";
    case ProfilerTask::HarvaneSort:                    return "Harvane: Sort";
    case ProfilerTask::HarvaneCollect:                 return "Harvane: Collect";
    case ProfilerTask::HarvaneApply:                   return "Harvane: Apply";
    case ProfilerTask::HarvaneFastFriction:            return "Harvane: Fast friction";
    case ProfilerTask::RaycastBox:                     return "Raycast: Box";
    case ProfilerTask::RaycastSphere:                  return "Raycast: Sphere";
    case ProfilerTask::RaycastCapsule:                 return "Raycast: Capsule";
    case ProfilerTask::RaycastConvex:                  return "Raycast: Convex";
    case ProfilerTask::RaycastTriangle:                return "Raycast: Triangle";
    case ProfilerTask::RaycastHeightField:             return "Raycast: Heightfield";
    case ProfilerTask::DetectorBoxCapsule:             return "Detector: BoxCapsule";
    case ProfilerTask::DetectorBoxTriangle:            return "Detector: BoxTriangle";
    case ProfilerTask::DetectorBoxBox:                 return "Detector: BoxBox";
    case ProfilerTask::DetectorBoxHeightField:         return "Detector: BoxHeightfield";
    case ProfilerTask::DetectorBoxSphere:              return "Detector: BoxSphere";
    case ProfilerTask::DetectorCapsuleTriangle:        return "Detector: CapsuleTriangle";
    case ProfilerTask::DetectorCapsuleCapsule:         return "Detector: CapsuleCapsule";
    case ProfilerTask::DetectorCapsuleHeightField:     return "Detector: CapsuleHeightfield";
    case ProfilerTask::DetectorCapsuleSphere:          return "Detector: CapsuleSphere";
    case ProfilerTask::DetectorConvexCapsule:          return "Detector: ConvexCapsule";
    case ProfilerTask::DetectorConvexConvex:           return "Detector: ConvexConvex";
    case ProfilerTask::DetectorConvexTriangle:         return "Detector: ConvexTriangle";
    case ProfilerTask::DetectorConvexHeightField:      return "Detector: ConvexHeightfield";
    case ProfilerTask::DetectorConvexSphere:           return "Detector: ConvexSphere";
    case ProfilerTask::DetectorHeightFieldSphere:      return "Detector: HeightfieldSphere";
    case ProfilerTask::DetectorSphereTriangle:         return "Detector: SphereTriangle";
    case ProfilerTask::DetectorSphereSphere:           return "Detector: SphereSphere";
    case ProfilerTask::DetectorTriangleCache:          return "Detector: TriangleCache";
    case ProfilerTask::DetectorContactManager:         return "Detector: ContactManager";
    case ProfilerTask::VehicleWheelInteraction:        return "Vehicle: Wheel interaction";
    case ProfilerTask::VehicleSolver:                  return "Vehicle: Solver";
    case ProfilerTask::CharacterUpdate:                return "Character: Update";
    case ProfilerTask::CharacterInternalCollision:     return "Character: Internal collision";
    case ProfilerTask::CharacterCollision:             return "Character: Collision";
    case ProfilerTask::CharacterBoxCollision:          return "Character: Box collision";
    case ProfilerTask::CharacterCapsuleCollision:      return "Character: Capsule collision";
    case ProfilerTask::CharacterConvexCollision:       return "Character: Convex collision";
    case ProfilerTask::CharacterTriangleCollision:     return "Character: Triangle collision";
    case ProfilerTask::CharacterHeightFieldCollision:  return "Character: Height field collision";
    case ProfilerTask::CharacterSphereCollision:       return "Character: Sphere collision";
    case ProfilerTask::VerletSolver:                   return "Verlet: Solver";
    }
    // clang-format on
    return "";
}

} // namespace vek
