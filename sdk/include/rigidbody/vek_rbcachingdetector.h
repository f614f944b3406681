#pragma once

#include "rigidbody/vek_rbcollisiondetector.h"
#include "rigidbody/vek_rbcontactmanager.h"
#include "rigidbody/vek_rbshapewatch.h"

namespace vek {

/// The base of the detectors whose narrow phase is costly and yields few points.
///
/// An `RBContactManager` keeps the contacts from step to step. The detector also keeps a bound on how far the
/// shapes can have moved since their distance was measured, so that there is no need to measure again until
/// `isClose`. A body or element placed by hand makes it close at once.
class VEK_API RBCachingDetector : public RBCollisionDetector {
    VEK_ITEM(RBCachingDetector, RBCollisionDetector, 2072)

public:
    RBCachingDetector();
    RBCachingDetector(const RBCachingDetector&) = default;
    RBCachingDetector& operator=(const RBCachingDetector&) = default;
    ~RBCachingDetector() override;

    void onInsert() override;
    void onRemove() override;
    void onDeactivate() override;

    /// Moves the contacts and the bound on. An override starts with it, and ends with `finish`.
    void onInteract(float dt) override;

    bool hasContact() const override { return m_hasContact; }
    void collectConstraints(Array<RBConstraint*>* contacts) override;
    void setVelocityTest(bool enabled) override;

protected:
    /// Whether the shapes may have closed the distance last measured.
    bool isClose() const { return m_lastDistance < m_accumulatedMovement; }

    /// Reports the closest points of elements 1 and 2 and the normal from the first to the second, in world
    /// space.
    void reportClosestPoint(const Point& point1, const Point& point2, const Direction& normal);
    /// Keeps the distance of the closest points, for shapes that take no contact in this step.
    void reportDistance(float distance);
    void reportPenetration() { m_lastDistance = 0; }

    /// Adds the contacts to the step.
    void finish();

    RBContactManager* getContactManager() { return &m_contactManager; }
    const RBContactManager* getContactManager() const { return &m_contactManager; }

    /// The bound on this step's movement, for the detector that is running.
    static float s_maximumMovement;

private:
    static constexpr float unmeasured = -1;

    void forgetChangedShapes();
    void forgetDistanceAfterJump();
    void forgetDistance();
    float getMovementBound(float dt) const;

    float m_lastDistance = unmeasured;
    float m_accumulatedMovement = maxFloat;
    RBContactManager m_contactManager;
    RBShapeWatch m_shape1;
    RBShapeWatch m_shape2;
    RBPlacementWatch m_placements;
    bool m_hasContact = false;
};

} // namespace vek
