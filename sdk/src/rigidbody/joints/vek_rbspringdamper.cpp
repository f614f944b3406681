/*
 * Connects two anchors with a damped spring that breaks when stretched too far. act measures
 * length, stretch and parting speed, then follows m_mode: Fast applies forces straight to the
 * bodies, while Stable hands rows to the solver. Any other mode leaves the bodies alone.
 */
#include "rigidbody/vek_rbspringdamper.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

RBSpringDamper::RBSpringDamper() {
    announce();
}

RBSpringDamper::RBSpringDamper(RigidBody* body1, const Point& point1, RigidBody* body2, const Point& point2,
                               float k, float d, float length)
    : RBSpring(body1, body2, body1->getFrame().transformToLocal(point1),
               body2->getFrame().transformToLocal(point2), false),
      m_restLength(length) {
    m_k = k;
    m_d = d;
    announce();
}

void RBSpringDamper::setLength(float length) {
    m_restLength = length;
    VEK_REPUBLISH(this, "Rest length", m_restLength);
}

void RBSpringDamper::setBreakLength(float length) {
    m_breakLength = length;
    VEK_REPUBLISH(this, "Break length", m_breakLength);
}

void RBSpringDamper::act(float dt) {
    const Anchors anchors = getAnchors();
    const float length = anchors.getSeparation().getLength();
    // Both values are divisors below, and a zero length has no direction. Written as a negation,
    // the test also turns away NaN.
    if (!(length > 0 && dt > 0))
        return;
    // A spring exactly at its break length still holds.
    if (length > m_breakLength)
        setBroken(true);

    RigidBody* body1 = getRigidBody1();
    RigidBody* body2 = getRigidBody2();
    // Unit vector from anchor 1 to anchor 2, so partingSpeed is positive while the anchors move
    // apart.
    const Vector axis = anchors.getSeparation() * (1 / length);
    const float stretch = length - m_restLength;
    const float partingSpeed =
        (body2->getGlobalPointVelocity(anchors.point2) - body1->getGlobalPointVelocity(anchors.point1))
            .dot(axis);

    if (m_mode == SimulationMode::Fast) {
        // A positive load draws body 1 toward anchor 2. Body 2 gets the opposite force, so the
        // pair gains no net momentum.
        const Vector force = axis * getLoad(stretch, partingSpeed);
        body1->applyForce(anchors.point1, force, false);
        body2->applyForce(anchors.point2, -force, false);
    } else if (m_mode == SimulationMode::Stable) {
        // The third argument is the speed that would undo half the stretch within one step: a
        // stretch of 0.2 with dt = 0.02 gives -5, which covers -0.1 in that time.
        handOverRows(stretch, partingSpeed, -0.5f * stretch / dt, dt, [&](RBPointConstraint& row) {
            row.setPoint(anchors.getMidpoint());
            row.setAxis(axis);
        });
    }
}

void RBSpringDamper::publishParameters(bool first) const {
    publishConstants(first);
    publishAnchors(first);
    VEK_WRITE_PARAMETER(this, first, "Rest length", m_restLength);
    VEK_WRITE_PARAMETER(this, first, "Break length", m_breakLength);
    publishMode(first);
}

// The mode is stored as one byte, so the numeric values of SimulationMode are part of the saved
// format. Renumbering them changes what existing data means.
void RBSpringDamper::serialize(SerializeOutputAdapter* out) {
    RBBreakableJoint::serialize(out);
    writeAnchors(out);
    out->writeReal(m_k);
    out->writeReal(m_d);
    out->writeReal(m_restLength);
    out->writeReal(m_breakLength);
    out->writeUInt8(static_cast<std::uint8_t>(m_mode));
}

void RBSpringDamper::serialize(SerializeInputAdapter* in) {
    RBBreakableJoint::serialize(in);
    readAnchors(in);
    m_k = in->readReal();
    m_d = in->readReal();
    m_restLength = in->readReal();
    m_breakLength = in->readReal();
    m_mode = SimulationMode{in->readUInt8()};

    // The members were assigned directly, so each value is published here after all have been
    // read.
    publishConstants(false);
    publishAnchors(false);
    VEK_REPUBLISH(this, "Break length", m_breakLength);
    VEK_REPUBLISH(this, "Rest length", m_restLength);
    publishMode(false);
}

} // namespace vek
