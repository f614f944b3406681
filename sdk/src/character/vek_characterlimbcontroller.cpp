/*
 * Pulls a point of a limb towards a target in world space. For each coordinate axis there is one
 * row that drives the point and one that damps its motion, both with limits proportional to the
 * strength. onUpdate() binds the rows to the bones' present bodies, sets them up and inserts them
 * into the rigid body module, and onRemove() takes them out again. The pull works against the
 * terminator's body, or against the world anchor if there is no terminator.
 */
#include "character/vek_characterlimbcontroller.h"

#include "character/vek_boneactions.h"
#include "rigidbody/vek_rigidbodymodule.h"

namespace vek {
namespace {

/// The part of the remaining distance that the pull tries to close in one step.
constexpr float approachRate = 0.1f;

/// The damping force per unit of speed, as a part of the strength.
constexpr float dampingRatio = 0.5f;

} // namespace

CharacterLimbController::CharacterLimbController() {
    announce("Bone");
}

CharacterLimbController::CharacterLimbController(Bone* limb, Bone* terminator, const Point& limbPoint,
                                                 const Point& targetPoint, float strength,
                                                 float maximumVelocity)
    : Action(characterOf(limb)),
      m_limb(limb),
      m_terminator(terminator),
      m_strength(strength),
      m_maximumVelocity(maximumVelocity),
      m_limbPoint(limbPoint),
      m_targetPoint(targetPoint) {
    announce("Controlled limb");
}

void CharacterLimbController::announce(const char* limbLabel) const {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, limbLabel, m_limb);
    VEK_PUBLISH(this, "Terminator", m_terminator);
    VEK_PUBLISH(this, "Strength", m_strength);
    VEK_PUBLISH(this, "Maximum angular velocity", m_maximumVelocity);
    VEK_PUBLISH(this, "Limb attachment", m_limbPoint);
    VEK_PUBLISH(this, "Target point", m_targetPoint);
    for (const AxisRows& rows : m_rows) {
        RemoteDebug::addChild(this, &rows.drive, RemoteDebug::detailMask);
        RemoteDebug::addChild(this, &rows.damping, RemoteDebug::detailMask);
    }
}

// The point is in world space, unlike the limb point, which is in the limb's own frame and moves
// with it.
void CharacterLimbController::setTargetPoint(const Point& point) {
    m_targetPoint = point;
    VEK_REPUBLISH(this, "Target point", m_targetPoint);
}

void CharacterLimbController::setLimbPoint(const Point& point) {
    m_limbPoint = point;
    VEK_REPUBLISH(this, "Limb attachment", m_limbPoint);
}

void CharacterLimbController::setStrength(float strength) {
    m_strength = strength;
    VEK_REPUBLISH(this, "Strength", m_strength);
}

// Bounds the linear speed of the pull along each coordinate axis separately, so a diagonal pull
// can be faster than this value.
void CharacterLimbController::setMaximumVelocity(float speed) {
    m_maximumVelocity = speed;
    VEK_REPUBLISH(this, "Maximum angular velocity", m_maximumVelocity);
}

Point CharacterLimbController::getAttachment() const {
    return m_limb->getAbsoluteFrame().transformToParent(m_limbPoint);
}

float CharacterLimbController::getDeviation() const {
    return getAttachment().getDistanceTo(m_targetPoint);
}

/// Gives the rows the bones' present bodies. Returns the module for them, or null if they cannot act.
RigidBodyModule* CharacterLimbController::bindRows() {
    RigidBodyModule* module = moduleOf(m_limb);
    // A row needs both bodies in one module, so a terminator in another module rules the pull out.
    if (!module || (m_terminator && moduleOf(m_terminator) != module))
        return nullptr;
    RigidBody* base = m_terminator ? bodyOf(m_terminator) : module->getWorldAnchor();
    for (AxisRows& rows : m_rows) {
        for (RBPointConstraint* row : {&rows.drive, &rows.damping}) {
            row->setBody1(base);
            row->setBody2(bodyOf(m_limb));
        }
    }
    return module;
}

void CharacterLimbController::onInsert() {
    // The result can be ignored, because onUpdate() binds again and checks it.
    bindRows();
}

void CharacterLimbController::onRemove() {
    if (RigidBodyModule* module = moduleOf(m_limb)) {
        for (AxisRows& rows : m_rows) {
            module->removeConstraint(&rows.drive);
            module->removeConstraint(&rows.damping);
        }
    }
}

void CharacterLimbController::onUpdate(float dt) {
    const Point attachment = getAttachment();
    const Vector remaining = m_targetPoint - attachment;
    // Division by dt follows below. At exactly the target, this also leaves the damping rows
    // untouched.
    if (remaining.getLengthSquared() == 0 || dt <= 0)
        return;
    RigidBodyModule* module = bindRows();
    if (!module)
        return;

    for (int i = 0; i < 3; ++i) {
        // Shared by both rows of an axis. The damping impulse carries the sign of the velocity, so
        // its absolute value is needed to form a range around zero.
        const auto handOver = [&](RBPointConstraint& row, float impulse) {
            row.setAxis(Matrix::identity().getColumnVector(i));
            row.setPoint(attachment);
            row.setMaximumMagnitude(std::abs(impulse));
            row.setMinimumMagnitude(-std::abs(impulse));
            module->insertConstraint(&row);
        };
        AxisRows& rows = m_rows[i];
        const Vector velocity = rows.damping.getBody1()->getGlobalPointVelocity(attachment) -
                                rows.damping.getBody2()->getGlobalPointVelocity(attachment);
        // A relative speed of 2 with a strength of 100 and dt = 0.02 allows an impulse of 2, as
        // much as the drive's limit of 100 * 0.02. Above that speed the damping may outweigh the
        // drive.
        handOver(rows.damping, velocity[i] * m_strength * dt * dampingRatio);

        // With 0.5 left and dt = 0.02, closing the distance at once would take a speed of 25. A
        // tenth of that is 2.5, which a maximum of 2 cuts to 2.
        rows.drive.setTarget(clamp(remaining[i] / dt * approachRate, -m_maximumVelocity, m_maximumVelocity));
        handOver(rows.drive, m_strength * dt);
    }
}

} // namespace vek
