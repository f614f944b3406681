/*
 * Keeps two anchors from moving further apart than a maximum distance, like a rope. One row lies
 * along the line between the anchors and is handed over only when employIfNear says so. The
 * impulse left in that row from the previous step decides whether the joint breaks.
 */
#include "rigidbody/vek_rblinearjointlimit.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

RBLinearJointLimit::RBLinearJointLimit() {
    announce();
}

RBLinearJointLimit::RBLinearJointLimit(RigidBody* body1, const Point& point1, RigidBody* body2,
                                       const Point& point2, float maximumDistance)
    : RBJointLimit(body1, body2, body1->getFrame().transformToLocal(point1),
                   body2->getFrame().transformToLocal(point2), false),
      m_maximumDistance(maximumDistance) {
    announce();
}

void RBLinearJointLimit::setMaximumDistance(float distance) {
    m_maximumDistance = distance;
    VEK_REPUBLISH(this, "Maximum distance", m_maximumDistance);
}

void RBLinearJointLimit::onInteract(float) {
    if (isBroken() || !hasBodies())
        return;
    // An impulse at its upper limit means the load reached the break threshold. setBroken(false)
    // zeroes the impulse, so a stale value does not break a mended joint again.
    if (m_row.getMagnitude() == m_row.getMaximumMagnitude())
        setBroken(true);

    const Anchors anchors = getAnchors();
    const Vector wayBack = -anchors.getSeparation();
    const float distance = wayBack.getLength();
    if (employIfNear(distance, m_maximumDistance)) {
        m_row.setPoint(anchors.getMidpoint());
        m_row.setAxis(wayBack.normalize());
        // Positive while there is slack, negative beyond the limit: with a maximum of 2, a
        // distance of 1.9 gives 0.1 and 2.5 gives -0.5.
        m_row.setConstraintError(m_maximumDistance - distance);
        // The lower bound of 0 makes the row one-sided: it can pull the anchors together but not
        // push them apart.
        handOver(m_row, 0, m_breakThreshold);
    }
    VEK_REPUBLISH(this, "Employed", m_employed);
}

void RBLinearJointLimit::publishParameters(bool first) const {
    publishBreakThreshold(first);
    VEK_WRITE_PARAMETER(this, first, "Maximum distance", m_maximumDistance);
    VEK_WRITE_PARAMETER(this, first, "Employed", m_employed);
    publishAnchors(first);
}

// m_employed is not written, as it is a result of the current step and not a setting.
void RBLinearJointLimit::serialize(SerializeOutputAdapter* out) {
    RBBreakableJoint::serialize(out);
    writeAnchors(out);
    out->writeReal(m_maximumDistance);
    out->writeReal(m_breakThreshold);
}

void RBLinearJointLimit::serialize(SerializeInputAdapter* in) {
    RBBreakableJoint::serialize(in);
    readAnchors(in);
    m_maximumDistance = in->readReal();
    m_breakThreshold = in->readReal();
    publishParameters(false);
}

} // namespace vek
