#pragma once

#include "rigidbody/vek_rbcollisiondetector.h"
#include "rigidbody/vek_rbshapewatch.h"
#include "rigidbody/vek_rbtrianglecontactmanager.h"

namespace vek {

/// The base of the detectors that collide a triangle source, as element 1, with a convex shape.
///
/// It finds the triangles that need testing and keeps the contacts. A derived detector supplies the closest
/// points of its shape and one triangle:
///
///     RBCustomTriangleMeshCollisionDetector::onInteract(dt);
///     if (canCollide()) {
///         while (const RBCachedTriangle* triangle = getNextTriangle())
///             reportClosestPoint(...);
///     }
///     finish();
class VEK_API RBCustomTriangleMeshCollisionDetector : public RBCollisionDetector {
    VEK_ITEM(RBCustomTriangleMeshCollisionDetector, RBCollisionDetector, 2068)

public:
    RBCustomTriangleMeshCollisionDetector();
    RBCustomTriangleMeshCollisionDetector(const RBCustomTriangleMeshCollisionDetector&) = default;
    RBCustomTriangleMeshCollisionDetector& operator=(const RBCustomTriangleMeshCollisionDetector&) = default;
    ~RBCustomTriangleMeshCollisionDetector() override;

    void onInsert() override;
    void onRemove() override;
    void onDeactivate() override;
    void onInteract(float dt) override;

    bool hasContact() const override { return m_triangles.getContactCount() > 0; }
    void collectConstraints(Array<RBConstraint*>* contacts) override;
    void setVelocityTest(bool enabled) override;

protected:
    /// For `reportClosestPoint`, when the caller does not know where on the triangle its point lies.
    static constexpr float unknownParameter = -1;

    /// Null when none is left to test. It is in the mesh's frame.
    const RBCachedTriangle* getNextTriangle() { return m_triangles.getNextTriangle(); }

    /// Reports closest points of the current triangle and the shape, and the normal from the first to the
    /// second, in world space. `s` and `t` place `point1` as in `Triangle::getPointAt`.
    void reportClosestPoint(const Point& point1, const Point& point2, const Direction& normal,
                            float s = unknownParameter, float t = unknownParameter);

    /// Reports no contact with the current triangle, whose neighbours hold the shape, but the distance to it,
    /// so that it is not tested again too soon.
    void reportDistance(float distance) {
        m_triangles.reportClosestFeature(RBTriangleContactManager::Feature::Face, 0, distance);
    }

    /// Adds the contacts to the step. Every 30 steps it starts with the one after the one it started with
    /// before.
    void finish();

    /// The normal of the current triangle, in world space.
    Direction getCurrentNormal() const;

    /// Whether the pair has a contact whose normal lies within `RBContactManager::samePatchCosine` of
    /// `normal`, in world space.
    bool hasContactAlong(const Direction& normal) const;

    /// The direction from a point of the current triangle to a point of the shape's core, both in world
    /// space; the triangle's normal if they coincide.
    Direction getNormalBetween(const Point& onTriangle, const Point& onCore) const;

    /// See `RBContactManager::centreContacts`.
    void centreContacts(const LineSegment& core) {
        m_triangles.getContactManager()->centreContacts(core, getCollisionEpsilon());
    }

    RBTriangleContactManager* getTriangleContactManager() { return &m_triangles; }

    /// How far the shape reaches from its origin along a unit axis, both in the shape's frame. A detector
    /// that does not know gives no bound, and every triangle within the margin then has a contact.
    virtual float getReachAlong(const Vector& /*axis*/) const { return maxFloat; }

    /// How many contacts with nearly the same normal the pair keeps.
    void setMaximumContactCount(unsigned count) {
        m_triangles.getContactManager()->setMaximumContactCount(count);
    }

    /// How far a point of the shape, given in the shape's frame, has come against the mesh in this step, to
    /// first order in the step, in the shape's frame.
    static Vector getObjectTravel(const Point& point) {
        return s_objectShift + s_objectTurn.cross(Vector(point));
    }

    static const Frame& getTriangleFrame() { return s_triangleFrame; }
    static const Frame& getObjectFrame() { return s_objectFrame; }
    static const Frame& getObjectInTriangleFrame() { return s_objectInTriangleFrame; }

    /// The step of the detector that is running: the world frames of the mesh and the shape, the shape's
    /// frame in the mesh's, and a bound on their relative movement.
    /// @{
    static Frame s_triangleFrame;
    static Frame s_objectFrame;
    static Frame s_objectInTriangleFrame;
    static float s_maximumMovement;
    static float s_timeStep;
    /// @}

    /// The shape's movement against the mesh in this step, in the shape's frame: how far its origin has come,
    /// and the angle by which it has turned, as a vector along the axis.
    /// @{
    static Vector s_objectShift;
    static Vector s_objectTurn;
    /// @}

private:
    /// How far the turn of the shape against the mesh in this step moves any of its points at most, or -1
    /// until it is measured.
    static float s_turnReach;

    bool mayMeetCurrentTriangle(const Point& point1, const Direction& normal, float distance, bool isOnFace,
                                float s, float t) const;
    void forgetDistancesAfterJump();
    AABB getSweptBox(float dt) const;
    static void measureTravel(const RigidBody& mesh, const RigidBody& shape, float dt);

    RBTriangleContactManager m_triangles;
    RBShapeWatch m_shape;
    RBPlacementWatch m_placements;
    /// The steps that have handed contacts over, which give the contact handed over first.
    unsigned m_handOvers = 0;
};

} // namespace vek
