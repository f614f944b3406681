/*
 * Treats a capsule as two spheres, one at each end of its axis, and makes contacts from the
 * surface point nearest to each end; the stretch between the ends is not tested. Both detectors
 * measure in the geometry's frame and get world-space vectors back. One accepts ends within the
 * capsule's reach, the other only real overlap, and that one adds hash codes so that near twins
 * are dropped.
 */
#include "character/vek_characterrbheightfielddetector.h"
#include "character/vek_characterrbinteraction.h"
#include "rigidbody/vek_rbgeometry.h"
#include "vek_profiler.h"

namespace vek {
namespace {

/// How a point lies to the nearest part of a geometry, in world space.
struct Clearance {
    /// From the surface to the point.
    Vector offset;
    Direction normal;
    bool inside;
};

Clearance measure(const Point& point, const RBGeometry& geometry, const Frame& frame,
                  ElementInteraction* interaction) {
    const Point localPoint = frame.transformToLocal(point);
    bool inside = false;
    // Gives the normal a defined direction before the query.
    Direction normal(1, 0, 0, true);
    const Point onSurface =
        geometry.getClosestPoint(localPoint, &inside, &normal, nullptr, nullptr, nullptr, interaction);
    return {frame.transformToParent(localPoint - onSurface), frame.transformToParent(normal), inside};
}

} // namespace

void CharacterRBHeightFieldDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::CharacterHeightFieldCollision);
    CharacterRBCollisionDetector::onInteract(dt);
    const Frame frame = getRBElement()->getGlobalGeometryFrame();
    forEachCapsule(dt, [&](const Capsule& capsule) {
        for (const Point& end : {capsule.start, capsule.end}) {
            const auto [offset, normal, inside] = measure(end, getGeometry<RBGeometry>(), frame, this);
            // Depth is negative: an end 0.1 below the surface has height -0.1.
            const float height = inside ? -offset.getLength() : offset.getLength();
            if (height < capsule.getReach(capsule.getMargin(height, normal)))
                insertContactConstraint(end - normal * capsule.radius, normal, capsule.getError(height), 0, 0,
                                        capsule.geometry);
        }
    });
}

void CharacterRBInteraction::onInteract(float dt) {
    constexpr unsigned capsuleCodesPerStep = 50;
    CharacterRBCollisionDetector::onInteract(dt);
    const Frame frame = getRBElement()->getGlobalGeometryFrame();
    forEachCapsule(dt, [&](const Capsule& capsule) {
        for (const unsigned endNumber : {0u, 1u}) {
            const Point& end = endNumber == 0 ? capsule.start : capsule.end;
            const auto [offset, normal, inside] = measure(end, getGeometry<RBGeometry>(), frame, this);
            // Step 3, capsule 4, end 1 gives (150 + 4) * 2 + 1 = 309. Indices below 50 keep
            // neighbouring steps apart. The base call has already raised the counter to 1, so
            // codes start at 100, not at the 0 that would turn off the search for twins.
            const unsigned hashCode = (getCounter() * capsuleCodesPerStep + capsule.index) * 2 + endNumber;
            // With radius 0.5, an end 0.3 outside gives an error of -0.2, and one 0.1 inside gives
            // -0.6.
            if (inside || offset.getLengthSquared() < square(capsule.radius))
                insertContactConstraint(end - normal * capsule.radius, normal,
                                        normal.dot(offset) - capsule.radius, static_cast<int>(hashCode),
                                        static_cast<int>(endNumber), capsule.geometry);
        }
    });
}

} // namespace vek
