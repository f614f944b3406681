#pragma once

#include "character/vek_bone.h"
#include "character/vek_characterrigidbody.h"
#include "vek_aabb.h"
#include "vek_linesegment.h"

namespace vek {

class ElementInteraction;

/// A capsule around the segment that joins the origins of two bones, which must outlive it.
///
/// It has no position of its own, so it always follows its bones, and all queries are in world space. It
/// moves with the body that carries its first bone. A `CharacterElement` creates and owns it.
class VEK_API CharacterGeometry {
    VEK_ALLOCATED(CharacterGeometry)

public:
    Bone* getBone1() const { return m_bone1; }
    Bone* getBone2() const { return m_bone2; }

    /// Bone 2 for bone 1, and bone 1 for anything else.
    Bone* getOtherBone(const Bone* bone) const { return bone == m_bone1 ? m_bone2 : m_bone1; }

    void setRadius(float radius);
    float getRadius() const { return m_radius; }

    /// Two capsules of one character can collide if their masks share a bit. The character notices a change
    /// only when it is made through `CharacterElement::setGeometryCollisionGroupMask`.
    void setCollisionGroupMask(unsigned mask) { m_collisionGroupMask = mask; }
    unsigned getCollisionGroupMask() const { return m_collisionGroupMask; }

    /// The axis, from bone 1 to bone 2.
    /// @{
    const Point& getStart() const { return m_bone1->getAbsoluteFrame().getOrigin(); }
    const Point& getEnd() const { return m_bone2->getAbsoluteFrame().getOrigin(); }
    Vector getVector() const { return getEnd() - getStart(); }
    LineSegment getAxis() const { return {getStart(), getEnd()}; }
    /// @}

    /// The box around the capsule, grown by `margin` on every side.
    AABB getBounds(float margin) const {
        const Vector halfAxis = getVector() * 0.5f;
        const float reach = m_radius + margin;
        return {getStart() + halfAxis, halfAxis.abs() + Vector(reach, reach, reach)};
    }

    /// The body that carries bone 1. A capsule without one counts as motionless and makes no contacts.
    CharacterRigidBody* getRigidBody() const {
        const Bone* carrier = m_bone1->getParentSimulatedBone();
        return carrier ? carrier->getRigidBody() : nullptr;
    }

    Vector getVirtualVelocity(const Point& point) const { return m_bone1->getVirtualVelocity(point); }

    /// The farthest point along `direction`, at the end of bone 2 on a tie. The zero vector gives the origin.
    Point support(const Vector& direction, const Point& /*hint*/) const {
        const float length = direction.getLength();
        if (length == 0)
            return {};
        return (getVector().dot(direction) < 0 ? getStart() : getEnd()) + direction * (m_radius / length);
    }

    /// The point of the surface nearest to `point`, with the outward normal there. A point on the surface is
    /// outside. Any output may be null, and the integers are not written.
    Point getClosestPoint(const Point& point, bool* inside, Vector* normal, int* feature1 = nullptr,
                          int* feature2 = nullptr, ElementInteraction* interaction = nullptr) const;

    /// The outward normal at a point of the surface.
    Direction getNormalAt(const Point& point) const { return Direction(point - getAxisPointNear(point)); }

    /// Writes to `t`, which has room for two, where the line origin + t·direction meets the surface, and
    /// returns how often it does: twice, never, or once if it grazes the cylinder. The parameters are not
    /// sorted, and may be negative.
    int findIntersections(const Point& origin, const Vector& direction, float* t) const;

protected:
    friend class CharacterElement;

    CharacterGeometry(Bone* bone1, Bone* bone2, float radius, unsigned collisionGroupMask);
    ~CharacterGeometry();

private:
    Point getAxisPointNear(const Point& point) const;

    Bone* m_bone1;
    Bone* m_bone2;
    float m_radius;
    unsigned m_collisionGroupMask;
};

} // namespace vek
