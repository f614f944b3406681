#pragma once

#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "vek_elementinteraction.h"

#include <algorithm>
#include <cmath>

namespace vek {

/// Finds where two rigid-body elements touch, and hands those contacts to the `RigidBodyModule`.
///
/// The engine gives a detector to each pair of elements whose boxes overlap, and takes it back for another
/// pair when they part, so all that belongs to a pair is set up in `onInsert` and released in `onRemove`.
///
/// A contact's normal points from element 1 to element 2. Shapes are in contact when their gap is below the
/// module's collision epsilon, plus the distance they will close in this step, and most come to rest half an
/// epsilon apart. Without a module there are no contacts.
class VEK_API RBCollisionDetector : public ElementInteraction {
    VEK_ITEM(RBCollisionDetector, ElementInteraction, 2006)

public:
    RBCollisionDetector() = default;

    RBElement* getRBElement1() const { return static_cast<RBElement*>(getElement1()); }
    RBElement* getRBElement2() const { return static_cast<RBElement*>(getElement2()); }
    RigidBody* getRigidBody1() const { return getRBElement1()->getRigidBody(); }
    RigidBody* getRigidBody2() const { return getRBElement2()->getRigidBody(); }

    /// Appends the contacts of the current step.
    virtual void collectConstraints(Array<RBConstraint*>* /*contacts*/) {}

    /// Whether contacts that last from step to step are kept across a gap that the bodies are about to close.
    /// It is on for every new pair. Detectors that find their contacts anew in each step ignore it.
    virtual void setVelocityTest(bool /*enabled*/) {}

protected:
    /// Ends a constructor: shows the detector to the remote debugger under the name of that class.
    void announce(DebugObjectType type = DebugObjectType::Interaction) const {
        if (RemoteDebug::isConnected()) [[unlikely]]
            RemoteDebug::createObject(this, type, getClassName());
    }

    /// Asked of the bodies each time, since the module may leave the engine before the pair ends.
    RigidBodyModule* getModule() const { return getRigidBody1()->getRigidBodyModule(); }

    /// Requires a module.
    float getCollisionEpsilon() const { return getModule()->getCollisionEpsilon(); }

    /// Whether a contact would have any effect: there is a module, and a body that it can move.
    bool canCollide() const {
        return getModule() && (getRigidBody1()->isDynamic() || getRigidBody2()->isDynamic());
    }

    /// Whether the pair gives its contacts back when it falls asleep.
    bool flushesOnDeactivation() const { return !getModule() || getModule()->getDeactivationFlushing(); }

    /// How far the origins of the bodies will close in along `normal` in this step; 0 if they are parting.
    float getClosingMargin(const Vector& normal, float dt) const {
        return std::max(0.f,
                        normal.dot(getRigidBody1()->getVelocity() - getRigidBody2()->getVelocity()) * dt);
    }

    /// How far body 2 moves against body 1 in this step at their velocities, in world space. A contact that
    /// is still apart is meant to stop the bodies only if this motion brings them together.
    Vector getRelativeTravel(float dt) const {
        return (getRigidBody2()->getVelocity() - getRigidBody1()->getVelocity()) * dt;
    }

    /// Whether two points that are `separation` apart, from a point of body 1 to one of body 2, come within
    /// `reach` of each other in this step, as body 2 moves by `travel` against body 1.
    static bool meetsWithin(const Vector& separation, const Vector& travel, float reach) {
        const float squaredTravel = travel.getLengthSquared();
        const float along =
            squaredTravel > 0 ? std::clamp(-separation.dot(travel) / squaredTravel, 0.f, 1.f) : 0;
        return (separation + travel * along).getLengthSquared() < square(reach);
    }

    /// Whether two convex shapes, of which body 2 moves by `travel` against body 1 in this step, may come
    /// within `reach` of each other, seen from `normal`, the direction of their closing margin. Across the
    /// motion the gap between them stays as it is, so a gap along the part of `normal` that lies across
    /// `travel` that is at least `reach` keeps them apart all through the step. `gapAlong(axis)` gives the
    /// gap of the two shapes at rest along a unit axis, or along its reverse, whichever is wider; it may
    /// understate it. A motion along `normal` within `reach`, which widens the margin by no more than that,
    /// is taken to meet without asking.
    template <typename GapAlong>
    static bool mayMeetWithin(const Vector& normal, const Vector& travel, float reach, GapAlong&& gapAlong) {
        if (!(std::abs(normal.dot(travel)) > reach * normal.getLength()))
            return true;
        const float squaredTravel = travel.getLengthSquared();
        const Vector across = normal - travel * (normal.dot(travel) / squaredTravel);
        const float squaredAcross = across.getLengthSquared();
        constexpr float leastSquaredAcross = 1e-6f;
        if (!(squaredAcross > leastSquaredAcross * normal.getLengthSquared()))
            return true;
        return !(gapAlong(across * (1 / std::sqrt(squaredAcross))) >= reach);
    }

    /// Whether shapes that are at least √`squaredDistance` − `radius` apart can have no contact in this step:
    /// that gap exceeds the collision epsilon plus the closing margin along any normal.
    bool isOutOfReach(float squaredDistance, float radius, float dt) const {
        const float speed = (getRigidBody1()->getVelocity() - getRigidBody2()->getVelocity()).getLength();
        return squaredDistance > square(radius + getCollisionEpsilon() + speed * dt);
    }

    template <typename Geometry>
    Geometry& getGeometry1() const {
        return *static_cast<Geometry*>(getRBElement1()->getGeometry());
    }
    template <typename Geometry>
    Geometry& getGeometry2() const {
        return *static_cast<Geometry*>(getRBElement2()->getGeometry());
    }

    /// The frames of the geometries in world space.
    /// @{
    Frame getFrame1() const { return getRBElement1()->getGlobalGeometryFrame(); }
    Frame getFrame2() const { return getRBElement2()->getGlobalGeometryFrame(); }
    /// @}

    /// Exchanges the elements if element 1 is of the kind that belongs second.
    void putSecond(ElementId id) {
        if (getElement1()->getElementId() == id)
            swapElements();
    }

    /// Gives a contact row this pair's bodies and elements.
    void attachToPair(RBContactConstraint& contact) const;

    /// Fills in a contact row and adds it to the step.
    void handOver(RBContactConstraint& contact, const Point& point, const Direction& normal, float error,
                  std::intptr_t geometryData1, std::intptr_t geometryData2) const {
        contact.setGeometryData1(geometryData1);
        contact.setGeometryData2(geometryData2);
        contact.setPoint(point);
        contact.setAxis(normal);
        contact.setConstraintError(error);
        getModule()->insertConstraint(&contact);
        contact.publishEnabled(true);
    }
};

} // namespace vek
