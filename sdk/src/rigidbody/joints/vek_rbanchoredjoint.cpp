/*
 * Holds a joint's two anchor points, republishes each when it is set, and carries both through
 * publishing and serialization for the joints built on it.
 */
#include "rigidbody/vek_rbanchoredjoint.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

void RBAnchoredJoint::setLocalPoint1(const Point& point) {
    m_localPoint1 = point;
    VEK_REPUBLISH(this, "Point 1", m_localPoint1);
}

void RBAnchoredJoint::setLocalPoint2(const Point& point) {
    m_localPoint2 = point;
    VEK_REPUBLISH(this, "Point 2", m_localPoint2);
}

void RBAnchoredJoint::publishAnchors(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Point 1", m_localPoint1);
    VEK_WRITE_PARAMETER(this, first, "Point 2", m_localPoint2);
}

void RBAnchoredJoint::writeAnchors(SerializeOutputAdapter* out) const {
    out->writePoint(m_localPoint1);
    out->writePoint(m_localPoint2);
}

// Reads in the order of writeAnchors. It bypasses the setters, so nothing is republished here.
void RBAnchoredJoint::readAnchors(SerializeInputAdapter* in) {
    m_localPoint1 = in->readPoint();
    m_localPoint2 = in->readPoint();
}

} // namespace vek
