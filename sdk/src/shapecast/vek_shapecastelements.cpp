/*
 * Gives the swept shapes (point, sphere, capsule and box) their bounds, surface normals and stored
 * form. The base class turns global queries into local ones and stretches the bounds along the
 * path of the cast, while each shape supplies only its resting bounds and its normal at a local
 * point. Serialization runs from the base to the shape, and reading has to follow the same order
 * as writing.
 */
#include "shapecast/vek_boxshapecastelement.h"
#include "shapecast/vek_capsuleshapecastelement.h"
#include "shapecast/vek_pointshapecastelement.h"
#include "shapecast/vek_shapecastelement.h"
#include "shapecast/vek_sphereshapecastelement.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_obb.h"
#include "vek_remotedebug.h"

namespace vek {

ShapeCastElement::ShapeCastElement(const Frame& frame) : m_frame(frame) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, "Frame", m_frame);
}

// The concrete constructors call this from their own bodies, because a virtual call made while the
// base constructor runs would not reach the derived class.
void ShapeCastElement::announce() const {
    RemoteDebug::createObject(this, DebugObjectType::Generic, getClassName());
}

void ShapeCastElement::setLocalFrame(const Frame& frame) {
    m_frame = frame;
    VEK_REPUBLISH(this, "Frame", m_frame);
}

// The shapes know only their own space, so the point goes into it and the resulting normal comes
// back out.
Direction ShapeCastElement::getNormalAtGlobalPoint(const Point& point) const {
    const Frame frame = getGlobalFrame();
    return frame.transformToParent(getNormalAtLocalPoint(frame.transformToLocal(point)));
}

// Needs an element that belongs to a cast. The box is centred halfway along the path and grown by
// that half on each axis. A sphere of radius 1 at the origin, cast 10 along z, gets the centre (0,
// 0, 5) and the half extent (1, 1, 6), which spans z from -1 to 11.
void ShapeCastElement::computeBounds(AABB& bounds) {
    computeBounds(bounds, getGlobalFrame());
    const ShapeCast& cast = *getShapeCast();
    const Vector halfway = cast.getDirection() * (0.5f * cast.getMaximumLength());
    bounds = AABB(bounds.getOrigin() + halfway, bounds.getExtent() + halfway.abs());
}

void ShapeCastElement::serialize(SerializeOutputAdapter* out) {
    Element::serialize(out);
    out->writeFrame(m_frame);
}

void ShapeCastElement::serialize(SerializeInputAdapter* in) {
    Element::serialize(in);
    setLocalFrame(in->readFrame());
}

PointShapeCastElement::PointShapeCastElement(const Frame& frame) : ShapeCastElement(frame) {
    announce();
}

Direction PointShapeCastElement::getNormalAtLocalPoint(const Point& point) const {
    return Direction(point);
}

void PointShapeCastElement::computeBounds(AABB& bounds, const Frame& frame) const {
    // A point has no size, so epsilon keeps the box from being empty.
    bounds = AABB(frame.getOrigin(), Vector(epsilon, epsilon, epsilon));
}

SphereShapeCastElement::SphereShapeCastElement(const Frame& frame, float radius)
    : ShapeCastElement(frame), m_radius(radius) {
    announce();
}

Direction SphereShapeCastElement::getNormalAtLocalPoint(const Point& point) const {
    return Direction(point);
}

void SphereShapeCastElement::computeBounds(AABB& bounds, const Frame& frame) const {
    bounds = AABB(frame.getOrigin(), Vector(m_radius, m_radius, m_radius));
}

void SphereShapeCastElement::serialize(SerializeOutputAdapter* out) {
    ShapeCastElement::serialize(out);
    out->writeReal(m_radius);
}

void SphereShapeCastElement::serialize(SerializeInputAdapter* in) {
    ShapeCastElement::serialize(in);
    m_radius = in->readReal();
}

CapsuleShapeCastElement::CapsuleShapeCastElement(const Frame& frame, float radius, float length)
    : ShapeCastElement(frame), m_radius(radius), m_length(length) {
    announce();
}

Direction CapsuleShapeCastElement::getNormalAtLocalPoint(const Point& point) const {
    const float halfLength = 0.5f * m_length;
    // The normal points away from the nearest spot on the axis segment, which lies along local x.
    // With a length of 4, the point (3, 0, 0) is measured from (2, 0, 0) and gives +x, while (1,
    // 1, 0) is measured from (1, 0, 0) and gives +y.
    return Direction(point - Point(clamp(point.getX(), -halfLength, halfLength), 0, 0));
}

void CapsuleShapeCastElement::computeBounds(AABB& bounds, const Frame& frame) const {
    // The length leaves out the round caps, so the radius is added after the segment has been
    // boxed.
    bounds = AABB(frame.getOrigin(), (frame.getXAxis() * (0.5f * m_length)).abs());
    bounds.enlarge(m_radius);
}

void CapsuleShapeCastElement::serialize(SerializeOutputAdapter* out) {
    ShapeCastElement::serialize(out);
    out->writeReal(m_radius);
    out->writeReal(m_length);
}

void CapsuleShapeCastElement::serialize(SerializeInputAdapter* in) {
    ShapeCastElement::serialize(in);
    m_radius = in->readReal();
    m_length = in->readReal();
}

BoxShapeCastElement::BoxShapeCastElement(const Frame& frame, const Point& corner)
    : ShapeCastElement(frame), m_corner(corner) {
    announce();
}

Direction BoxShapeCastElement::getNormalAtLocalPoint(const Point& point) const {
    // The face is the one that the point has gone farthest towards, as a share of the way.
    // A flat box is all face.
    const auto share = [&](int axis) {
        return m_corner[axis] > epsilon ? point[axis] / m_corner[axis] : 1.f;
    };
    int face = 0;
    for (const int axis : {1, 2}) {
        // With the corner (1, 2, 4), the point (0.5, -1.8, 2) has the shares 0.5, -0.9 and 0.5, so
        // the normal is -y. On a tie the lower axis wins.
        if (std::abs(share(axis)) > std::abs(share(face)))
            face = axis;
    }
    Vector normal;
    normal.set(face, share(face) >= 0 ? 1.f : -1.f);
    return Direction(normal, true);
}

void BoxShapeCastElement::computeBounds(AABB& bounds, const Frame& frame) const {
    bounds = OBB(frame.getBase(), frame.getOrigin(), Vector(m_corner)).getAABB();
}

void BoxShapeCastElement::serialize(SerializeOutputAdapter* out) {
    ShapeCastElement::serialize(out);
    out->writePoint(m_corner);
}

void BoxShapeCastElement::serialize(SerializeInputAdapter* in) {
    ShapeCastElement::serialize(in);
    m_corner = in->readPoint();
}

} // namespace vek
