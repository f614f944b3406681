#pragma once

#include "vek_timer.h"

namespace vek {

/// The sections of the library that the `Profiler` times. Debugging tools know them by these numbers.
enum class ProfilerTask : unsigned {
    Simulate = 0,
    Bounds = 1,
    Proximity = 2,
    Interact = 3,
    Update = 4,
    Solve = 5,
    Activation = 6,

    Harvane = 16,
    HarvaneSetup = 17,
    HarvaneIterate = 18,
    HarvaneSort = 19,
    HarvaneCollect = 20,
    HarvaneApply = 21,
    HarvaneFastFriction = 22,

    RaycastBox = 24,
    RaycastSphere = 25,
    RaycastCapsule = 26,
    RaycastConvex = 27,
    RaycastTriangle = 28,
    RaycastHeightField = 29,

    DetectorBoxCapsule = 32,
    DetectorBoxTriangle = 33,
    DetectorBoxBox = 34,
    DetectorBoxHeightField = 35,
    DetectorBoxSphere = 36,
    DetectorCapsuleTriangle = 37,
    DetectorCapsuleCapsule = 38,
    DetectorCapsuleHeightField = 39,
    DetectorCapsuleSphere = 40,
    DetectorConvexCapsule = 41,
    DetectorConvexConvex = 42,
    DetectorConvexTriangle = 43,
    DetectorConvexHeightField = 44,
    DetectorConvexSphere = 45,
    DetectorHeightFieldSphere = 46,
    DetectorSphereTriangle = 47,
    DetectorSphereSphere = 48,
    DetectorTriangleCache = 49,
    DetectorContactManager = 50,

    VehicleWheelInteraction = 64,
    VehicleSolver = 65,

    CharacterUpdate = 80,
    CharacterInternalCollision = 81,
    CharacterCollision = 82,
    CharacterBoxCollision = 83,
    CharacterCapsuleCollision = 84,
    CharacterConvexCollision = 85,
    CharacterTriangleCollision = 86,
    CharacterHeightFieldCollision = 87,
    CharacterSphereCollision = 88,

    VerletSolver = 96,
};

/// Adds up the time spent in, and the calls of, numbered tasks. The engine resets it at the start of every
/// step, so after a step it describes that step.
///
/// While it is disabled, nothing is recorded or reset and every total reads as 0; the totals are kept.
/// Task ids are below `taskCount` and are not checked.
class VEK_API Profiler {
    VEK_ALLOCATED(Profiler)

public:
    static constexpr unsigned taskCount = 128;

    static bool enabled;

    static void setEnabled(bool enable) { enabled = enable; }
    static bool isEnabled() { return enabled; }

    /// A task that is resumed after a pause begins with `countCall` false.
    static void begin(unsigned id, bool countCall) {
        if (enabled) [[unlikely]]
            instance.start(id, countCall);
    }
    static void end(unsigned id) {
        if (enabled) [[unlikely]]
            instance.stop(id);
    }
    static void reset();

    /// In seconds.
    static float getTime(unsigned id) { return enabled ? instance.m_seconds[id] : 0.0f; }
    static unsigned getCount(unsigned id) { return enabled ? instance.m_counts[id] : 0; }
    /// Empty for an id that the library does not use.
    static const char* getTaskName(unsigned id);

    static void begin(ProfilerTask task, bool countCall) { begin(static_cast<unsigned>(task), countCall); }
    static void end(ProfilerTask task) { end(static_cast<unsigned>(task)); }
    static float getTime(ProfilerTask task) { return getTime(static_cast<unsigned>(task)); }
    static unsigned getCount(ProfilerTask task) { return getCount(static_cast<unsigned>(task)); }
    static const char* getTaskName(ProfilerTask task) { return getTaskName(static_cast<unsigned>(task)); }

protected:
    static Profiler& getInstance() { return instance; }

private:
    Profiler() = default;

    void start(unsigned id, bool countCall);
    void stop(unsigned id);

    static Profiler instance;

    Timer m_timers[taskCount];
    float m_seconds[taskCount] = {};
    unsigned m_counts[taskCount] = {};
};

/// Times a task for the length of a scope, if the profiler is enabled when the scope opens.
class ProfilerScope {
public:
    explicit ProfilerScope(ProfilerTask task, bool countCall = true)
        : m_task(task), m_started(Profiler::isEnabled()) {
        Profiler::begin(task, countCall);
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;
    ~ProfilerScope() {
        if (m_started) [[unlikely]]
            Profiler::end(m_task);
    }

private:
    ProfilerTask m_task;
    bool m_started;
};

} // namespace vek
