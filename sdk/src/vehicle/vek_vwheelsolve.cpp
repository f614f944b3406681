// A wheel's share of the vehicle's solve: finding the ground, and the rows of suspension, tyre and brake.
#include "vehicle/vek_vwheel.h"

#include "vehicle/vek_vehicle.h"
#include "vehicle/vek_vwheelelement.h"
#include "vehicle/vek_vwheelgroundcontactevent.h"
#include "vehicle/vek_vwheelmaterial.h"
#include "vehicle/vek_vwheelrbinteraction.h"
#include "vek_engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vek {
namespace {

/// The share of its compression that a spring tries to undo in one step.
constexpr float springRecovery = 0.5f;

/// How readily an impulse turns a body.
class AngularResponse {
public:
    AngularResponse() = default;
    AngularResponse(const InertiaTensor& inverseInertia, const Point& center)
        : m_inverseInertia(inverseInertia), m_center(center) {}
    explicit AngularResponse(const RigidBody& body)
        : AngularResponse(body.getInertiaTensor().getWorldTensorInverted(body.getFrame()), body.getOrigin()) {
    }

    /// The speed along `direction` that the turn from a unit impulse along it gives to `point`.
    float at(const Point& point, const Direction& direction) const {
        const Vector leverArm = point - m_center;
        return direction.dot(m_inverseInertia.transform(leverArm.cross(direction)).cross(leverArm));
    }

private:
    InertiaTensor m_inverseInertia;
    Point m_center;
};

} // namespace

// Preparation

void VWheel::beforeSolve(float dt) {
    if (dt == 0) {
        // The rows keep what the last step left, and count as solved as they did then.
        m_solvedAt.remember(getVelocities());
        return;
    }

    setGround(findNearestGround());
    m_springLength = hasContact() ? m_groundInteraction->getDistance() - m_radius : m_nominalSpringLength;
    if (hasContact() && measureContact())
        prepareContactRows(dt);
    else
        m_groundInteraction = nullptr;

    m_brake.setLimit(std::abs(dt * m_brakeTorque));
    prepareSpinRow(m_brake);
    placeCenter(m_springLength);
}

VWheelRBInteraction* VWheel::findNearestGround() const {
    if (!m_element)
        return nullptr;

    VWheelRBInteraction* nearest = nullptr;
    for (ElementInteraction* interaction : m_element->getVolatileInteractions()) {
        auto* ground = itemCast<VWheelRBInteraction>(interaction);
        if (!ground)
            continue;
        ground->performRaycast();
        if (ground->hasContact() && (!nearest || ground->getDistance() < nearest->getDistance()))
            nearest = ground;
    }
    return nearest;
}

void VWheel::setGround(VWheelRBInteraction* ground) {
    const bool changed = m_groundLost || ground != m_groundInteraction;
    m_groundInteraction = ground;
    m_groundLost = false;

    Engine* engine = getVehicle()->getEngine();
    if (changed && m_groundContactEventHandler && engine)
        engine->queueEvent(VEK_NEW VWheelGroundContactEvent(this), m_groundContactEventHandler);
}

void VWheel::forgetGround() {
    m_groundInteraction = nullptr;
    m_groundLost = true;
}

/// False if the wheel heads straight into the ground, and so has no direction to roll in.
bool VWheel::measureContact() {
    const Frame attachment = getGlobalAttachmentFrame();
    m_suspensionAxis = attachment.getYAxis();
    m_globalAttachmentPoint = attachment.getOrigin();
    m_contactPoint = m_globalAttachmentPoint - m_suspensionAxis * (m_radius + m_springLength);
    m_contactNormal = m_groundInteraction->getNormal();

    m_sideDirection = Direction(m_contactNormal.cross(getGlobalAxleFrame().getZAxis()));
    if (m_sideDirection.isZero())
        return false;
    m_forwardDirection = Direction(m_sideDirection.cross(m_contactNormal), true);
    return true;
}

/// Each row starts from its impulse of the previous step.
void VWheel::prepareContactRows(float dt) {
    const Vehicle& chassis = *getVehicle();
    RigidBody& ground = *m_groundInteraction->getRigidBody();
    m_chassisInverseInertia = chassis.getInertiaTensor().getWorldTensorInverted(chassis.getFrame());
    const AngularResponse chassisResponse(m_chassisInverseInertia, chassis.getOrigin());
    const AngularResponse groundResponse = ground.isDynamic() ? AngularResponse(ground) : AngularResponse();
    const auto prepare = [&](VImpulseRow& row, const Point& point, const Direction& direction) {
        row.solved = false;
        row.denominator = chassis.getInverseMass() + chassisResponse.at(point, direction) +
                          groundResponse.at(point, direction);
    };

    // The ground feels the wheel only in the rigid-body solve. Here it is merely asked to wake.
    if (ground.isDynamic())
        ground.applyImpulse(m_contactPoint, Vector(), true);

    prepare(m_longitudinal, m_contactPoint, m_forwardDirection);
    m_longitudinal.denominator += m_radius / getMomentOfInertia() * m_radius;
    applyLongitudinalImpulse(m_longitudinal.magnitude);

    prepare(m_lateral, m_contactPoint, m_sideDirection);
    applyLateralImpulse(m_lateral.magnitude);
    m_treadFollowsSlip = false;

    // Spring and damper are velocity rows, whose forces only bound their impulses: neither can overshoot.
    const float compression =
        (m_nominalSpringLength - m_springLength) * m_suspensionAxis.dot(m_contactNormal);
    prepare(m_spring, m_globalAttachmentPoint, m_contactNormal);
    m_springTarget = springRecovery * compression / dt;
    m_spring.maximum = std::abs(compression * m_springStiffness * dt);

    // The damper resists only the motion that the chassis already had, at rest none: not what the wheels
    // before this one have just pushed, nor the step's accelerations, which the vehicle module has lent the
    // chassis for the springs to bear.
    const Vector leverArm = m_globalAttachmentPoint - chassis.getOrigin();
    const Vector motion =
        chassis.m_velocityBeforeSolve - chassis.getAcceleration() * dt +
        (chassis.m_angularVelocityBeforeSolve - chassis.getAngularAcceleration() * dt).cross(leverArm);
    const float normalSpeed = m_contactNormal.dot(motion);
    m_damper.solved = false;
    m_damper.denominator = m_spring.denominator;
    m_damper.setLimit(std::abs(normalSpeed * m_springDamping * dt));
    applySuspensionImpulse(m_damper.magnitude + m_spring.magnitude);

    prepareSpinRow(m_rolling);
}

void VWheel::prepareSpinRow(VImpulseRow& row) {
    row.solved = false;
    row.denominator = 1 / getMomentOfInertia();
    addAngularVelocity(row.denominator * row.magnitude);
}

/// The two wheels of an axle can push sideways against each other, equally and oppositely along the line
/// between their contact points, without moving the chassis at all. No row sees such a push, so the warm
/// starts would keep whatever the order of the rounds once left between them, and the tyres would squeeze the
/// car for good. Before the next solve the pair's sideways push is shared in proportion to their loads
/// instead, which keeps its sum. Wheels steered off that line turn the chassis when they push against each
/// other, and keep their pushes.
void VWheel::shareSidePush(VWheel* left, VWheel* right) {
    constexpr float mostMisalignment = 1e-3f;
    if (!left || !right || !left->hasContact() || !right->hasContact())
        return;
    const Direction across(right->m_contactPoint - left->m_contactPoint);
    if (!(left->m_sideDirection.cross(across).getLength() < mostMisalignment) ||
        !(right->m_sideDirection.cross(across).getLength() < mostMisalignment) ||
        !(left->m_sideDirection.dot(right->m_sideDirection) > 0))
        return;
    const float leftLoad = std::max(0.0f, left->m_spring.magnitude + left->m_damper.magnitude);
    const float rightLoad = std::max(0.0f, right->m_spring.magnitude + right->m_damper.magnitude);
    const float load = leftLoad + rightLoad;
    if (!(load > 0))
        return;
    const float push = left->m_lateral.magnitude + right->m_lateral.magnitude;
    left->m_lateral.magnitude = push * (leftLoad / load);
    right->m_lateral.magnitude = push * (rightLoad / load);
}

// Rounds

void VWheel::onSolve(float) {
    for (VImpulseRow* row : {&m_longitudinal, &m_lateral, &m_spring, &m_damper, &m_rolling})
        row->solved = true;

    if (hasContact()) {
        const Vector groundVelocity = getGroundVelocity();
        solveSuspension(groundVelocity);
        solveTyre(groundVelocity);
    }
    solveSpinRow(m_brake);
    m_solvedAt.remember(getVelocities());
}

bool VWheel::isSolved() const {
    return m_longitudinal.solved && m_lateral.solved && m_spring.solved && m_damper.solved &&
           m_brake.solved && m_rolling.solved && m_solvedAt.hold(getVelocities());
}

VWheel::SolvedVelocities::Velocities VWheel::getVelocities() const {
    const Vehicle* chassis = getVehicle();
    const Vector velocity = chassis ? chassis->getVelocity() : Vector();
    const Vector spin = chassis ? chassis->getAngularVelocity() : Vector();
    return {getAngularVelocity(), velocity[0], velocity[1], velocity[2], spin[0], spin[1], spin[2]};
}

/// A dynamic ground's motion along the normal is left to the rigid-body solve.
Vector VWheel::getGroundVelocity() const {
    const RigidBody& ground = *m_groundInteraction->getRigidBody();
    const Vector velocity = ground.getGlobalPointVelocity(m_contactPoint);
    return ground.isDynamic() ? m_contactNormal.getPerpendicularProjection(velocity) : velocity;
}

void VWheel::solveSuspension(const Vector& groundVelocity) {
    const Vehicle& chassis = *getVehicle();
    const auto closingSpeed = [&] {
        return m_contactNormal.dot(groundVelocity - chassis.getGlobalPointVelocity(m_globalAttachmentPoint));
    };
    const auto apply = [this](float impulse) { applySuspensionImpulse(impulse); };

    m_spring.solve(m_springTarget + closingSpeed(), chassis.getLinearTolerance(), apply);
    // The wheel can only push on the ground, so the damper pulls back at most what the spring pushes.
    m_damper.minimum = -std::min(m_damper.maximum, m_spring.magnitude);
    m_damper.solve(closingSpeed(), chassis.getLinearTolerance(), apply);
}

void VWheel::solveTyre(const Vector& groundVelocity) {
    const Vehicle& chassis = *getVehicle();
    const Vector relativeVelocity = groundVelocity - chassis.getGlobalPointVelocity(m_contactPoint);
    const float forwardVelocity = m_forwardDirection.dot(relativeVelocity);
    const float rimVelocity = m_radius * getAngularVelocity();
    m_forwardSlip = rimVelocity + forwardVelocity;
    m_sideSlip = m_sideDirection.dot(relativeVelocity);

    float lateralFriction = 0;
    float longitudinalFriction = 0;
    m_material->computeFrictionCoeficients(m_groundInteraction, m_sideSlip, forwardVelocity, rimVelocity,
                                           lateralFriction, longitudinalFriction);
    // A damper that pulls takes load off the tyre.
    const float load = std::max(0.0f, m_spring.magnitude + m_damper.magnitude);
    const float tolerance = chassis.getAngularTolerance();

    // What an impulse along the forward direction does to the rim and to the ground's speed under it.
    const float rimShare = m_radius / getMomentOfInertia() * m_radius;
    const float groundShare = m_longitudinal.denominator - rimShare;
    // The lateral and longitudinal friction once the rows have changed their magnitudes by these amounts.
    const auto frictionAfter = [&](float lateralChange, float longitudinalChange) {
        std::pair<float, float> friction;
        m_material->computeFrictionCoeficients(
            m_groundInteraction, m_sideSlip - lateralChange * m_lateral.denominator,
            forwardVelocity - longitudinalChange * groundShare, rimVelocity - longitudinalChange * rimShare,
            friction.first, friction.second);
        return friction;
    };
    float longitudinalChange = 0;
    m_longitudinal.setLimit(longitudinalFriction * load);
    if (isSettled(m_longitudinal, m_forwardSlip, tolerance))
        m_longitudinal.solved = true;
    else
        m_longitudinal.solve(m_forwardSlip, tolerance, [&](float impulse) {
            impulse = settleFriction(m_longitudinal, impulse, m_forwardSlip, load, m_longitudinal.denominator,
                                     [&](float change) { return frictionAfter(0, change).second; });
            longitudinalChange = impulse;
            applyLongitudinalImpulse(impulse);
        });

    m_lateral.setLimit(lateralFriction * load);
    if (isSettled(m_lateral, m_sideSlip, tolerance))
        m_lateral.solved = true;
    else
        m_lateral.solve(m_sideSlip, tolerance, [&](float impulse) {
            impulse =
                settleFriction(m_lateral, impulse, m_sideSlip, load, m_lateral.denominator,
                               [&](float change) { return frictionAfter(change, longitudinalChange).first; });
            applyLateralImpulse(impulse);
        });

    m_rolling.setLimit(std::abs(load * m_material->getRollingFriction()));
    solveSpinRow(m_rolling);
}

/// Whether the row's magnitude is the friction of the slip that it leaves, as `settleFriction` finds it,
/// within the solve's tolerance on the slip. Rows of a tyre whose friction does not depend on the slip
/// answer false, and keep to the plain rule of their bounds.
bool VWheel::isSettled(const VImpulseRow& row, float slip, float tolerance) const {
    if (!m_treadFollowsSlip)
        return false;
    if (!(row.magnitude >= row.minimum && row.magnitude <= row.maximum))
        return false;
    const float friction = slip > 0 ? row.maximum : slip < 0 ? row.minimum : 0;
    return std::abs(row.magnitude - friction) * row.denominator <= tolerance;
}

/// A tyre whose friction grows with its slip grips, within the step, with the friction of the slip that its
/// own impulse leaves, not of the slip before it: otherwise a row that removes the slip would find no grip
/// left in the next round, give its impulse back, and find it again in the one after. The row has just moved
/// its magnitude by `change`, bounded by the friction of the slip `error` before it. If the slip after it has
/// the same friction, as on a tyre whose friction does not depend on the slip, that stands. Otherwise the
/// magnitude P is the root of P = load · friction(slip(P)) · sign(slip(P)), where the slip falls by
/// `slipResponse` for each unit of impulse. It lies between no impulse and the one that leaves no slip, and
/// the left side minus the right grows with P, so the false position method, in the Illinois form, closes in
/// on it. Returns the change of magnitude to apply.
template <typename FrictionAfter>
float VWheel::settleFriction(VImpulseRow& row, float change, float error, float load, float slipResponse,
                             FrictionAfter&& frictionAfter) {
    // A brake also acts on the rim, in rows of its own that this model of the slip leaves out. Braked
    // wheels keep to the plain rule.
    const float previous = row.magnitude - change;
    if (m_brake.maximum > 0 || frictionAfter(change) * load == row.maximum || !(slipResponse > 0))
        return change;
    m_treadFollowsSlip = true;

    const float noSlip = previous + error / slipResponse;
    const auto excess = [&](float magnitude) {
        const float slip = error - (magnitude - previous) * slipResponse;
        const float friction = load * frictionAfter(magnitude - previous);
        return magnitude - (slip > 0 ? friction : slip < 0 ? -friction : 0);
    };
    // The impulse at which the slip left would differ from the root's by the solve's tolerance.
    const float precision = getVehicle()->getAngularTolerance() / slipResponse;
    constexpr int mostSteps = 12;
    float low = 0;
    float lowExcess = excess(low);
    float high = noSlip;
    float highExcess = noSlip;
    const bool noImpulseSettles = std::abs(lowExcess) <= precision;
    float magnitude = noImpulseSettles ? low : high;
    for (int step = 0; step < mostSteps && !noImpulseSettles; ++step) {
        magnitude = high - highExcess * (high - low) / (highExcess - lowExcess);
        const float magnitudeExcess = excess(magnitude);
        if (!(std::abs(magnitudeExcess) > precision))
            break;
        if ((magnitudeExcess > 0) == (highExcess > 0)) {
            lowExcess *= 0.5f;
        } else {
            low = high;
            lowExcess = highExcess;
        }
        high = magnitude;
        highExcess = magnitudeExcess;
    }
    if (!std::isfinite(magnitude))
        return change;
    row.magnitude = magnitude;
    return magnitude - previous;
}

void VWheel::solveSpinRow(VImpulseRow& row) {
    row.solve(-getAngularVelocity(), getVehicle()->getAngularTolerance(),
              [this](float impulse) { addAngularVelocity(impulse / getMomentOfInertia()); });
}

void VWheel::applyLongitudinalImpulse(float impulse) {
    addAngularVelocity(-impulse * m_radius / getMomentOfInertia());
    pushChassis(m_contactPoint, m_forwardDirection * impulse);
}

void VWheel::applyLateralImpulse(float impulse) {
    pushChassis(m_contactPoint, m_sideDirection * impulse);
}

void VWheel::applySuspensionImpulse(float impulse) {
    pushChassis(m_globalAttachmentPoint, m_contactNormal * impulse);
}

/// Does what `RigidBody::applyImpulse` does, in the same operations and so to the same bits, but with the
/// chassis's inverse inertia in world space as the step's preparation found it. `applyImpulse` would invert
/// the tensor again for each of the many impulses of every round, and that was much of the cost of a car.
/// The vehicle's solve moves no body, so the inverse holds through the step. A step of length 0 prepares
/// nothing, and keeps the inverse of the step before along with its rows.
void VWheel::pushChassis(const Point& point, const Vector& impulse) {
    Vehicle& chassis = *getVehicle();
    if (!chassis.isDynamic())
        return;
    const Vector moment = (point - chassis.getOrigin()).cross(impulse);
    chassis.addVelocity(impulse * chassis.getInverseMass(), true);
    chassis.addAngularVelocity(m_chassisInverseInertia.transform(moment), true);
}

void VWheel::afterSolve(float dt) {
    VAxle::afterSolve(dt);
    VEK_REPUBLISH(this, "Spring length", m_springLength);
    publishResults(false);
}

} // namespace vek
