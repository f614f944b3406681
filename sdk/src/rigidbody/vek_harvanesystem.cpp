#include "rigidbody/vek_harvanesystem.h"

#include "rigidbody/vek_rbcontactconstraint.h"
#include "rigidbody/vek_rigidbody.h"
#include "vek_prefetch.h"
#include "vek_profiler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

namespace vek {

namespace {

using FrictionModel = HarvaneSolver::FrictionModel;

/// The share of its last impulse with which a row starts. A row that can pull as well as push, as a joint's
/// can, keeps more: its last impulse holds no correction, and it carries loads, such as a heavy body on light
/// links, that the sweeps of one step could not build up again. A row that only pushes last met an impact as
/// often as a load, and would throw back a body that it has stopped.
/// A contact that its bodies struck in the last step starts from nothing: its last impulse stopped them, and
/// would throw them back. A larger share for rows that pull lets a motor's row and its joint's rows take each
/// other's start for a load and swing about the motor's speed, by a quarter of it at four fifths; a smaller
/// one lets a hinge held on its limit sink past it.
constexpr float warmStart = 0.5f;
constexpr float twoSidedWarmStart = 0.65f;

/// How far from unit length and from right angles the axes of three point rows may be to be solved together.
constexpr float orthogonalityTolerance = 1e-5f;

/// Up to this speed a contact has no direction of sliding.
constexpr float minimumSlip = 0.001f;

/// Points of contact that spread less than this share of the distance to the body's origin count as one
/// point, or as a line.
constexpr float manifoldSpread = 0.1f;

/// The cosine of the angle within which the normals of a manifold count as one.
constexpr float flatManifold = 0.9998f;

/// A row's impulse changes the velocities of its bodies in inverse proportion to their masses, so in each
/// sweep a light body pressed between a far heavier one and the ground passes on to the heavy one only about
/// the ratio of their masses of the push that it lacks: with 20 sweeps a box of 100 kg sinks into one of 1 kg
/// under it and squeezes it out. A group in which a body touches one at least `pressedRatio` times as heavy
/// is swept again after every sweep, once for each `pressingRatio` in the largest such ratio beyond the
/// first, and at most `maximumExtraSweeps` times. All of its rows are, since the bodies under the light one
/// pass the push on to the ground as slowly, and a group swept only in part would not come to rest.
constexpr float pressingRatio = 10;
constexpr float pressedRatio = 2 * pressingRatio;
constexpr unsigned maximumExtraSweeps = 15;

/// How many steps the surface of a turning body that the solver does not move is taken on by fast friction.
constexpr float surfaceLag = 1.5f;

// The solver data of a body or a row is the index of its record plus one, flagged while the solve runs.
constexpr std::uintptr_t inSolveFlag = 0x80000000;
constexpr std::uintptr_t indexBits = 0x07FFFFFF;

void* markInSolve(unsigned index) {
    return reinterpret_cast<void*>((index + 1) | inSolveFlag);
}

bool isInSolve(const void* mark) {
    return (reinterpret_cast<std::uintptr_t>(mark) & inSolveFlag) != 0;
}

void* markSolved(const void* mark) {
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(mark) & indexBits);
}

/// `spin`, with each component in the body's axes brought back to within `allowance` of the range from zero
/// to its starting value.
Vector clampSpin(const Vector& spin, const Vector& startSpin, const Frame& frame, float allowance) {
    const Vector start = frame.transformToLocal(startSpin);
    const Vector local = frame.transformToLocal(spin);
    Vector clamped;
    for (int axis = 0; axis < 3; ++axis) {
        const float lower = std::min(start[axis], 0.0f) - allowance;
        const float upper = std::max(start[axis], 0.0f) + allowance;
        clamped[axis] = std::min(std::max(local[axis], lower), upper);
    }
    // The way back to world axes rounds, which would wear down a spin that was within its bounds.
    return clamped == local ? spin : frame.transformToParent(clamped);
}

} // namespace

unsigned HarvaneSystem::markedIndex(const void* mark) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(mark) & indexBits) - 1;
}

Twist HarvaneSystem::velocityOf(const RigidBody& body) {
    return {toFloat4(body.getVelocity()), toFloat4(body.getAngularVelocity())};
}

void HarvaneSystem::BodyRecord::makeStatic() {
    state = State::Static;
    inverseMass = 0;
    inverseInertia[0] = inverseInertia[1] = inverseInertia[2] = Float4{};
}

inline void HarvaneSystem::prefetchBodyAhead(unsigned index) const {
    if (index + prefetchDistance < m_bodies.getCount())
        prefetch<sizeof(RigidBody)>(m_bodies[index + prefetchDistance].body);
}

void HarvaneSystem::forget(const RigidBody* body) {
    const unsigned index = markedIndex(body->getSolverData());
    if (index < m_bodies.getCount() && m_bodies[index].body == body)
        m_bodies[index].body = nullptr;
}

void HarvaneSystem::solve(const Set<RigidBody*>& bodies, const Array<RBConstraint*>& constraints) {
    setUp(bodies, constraints);
    for (unsigned group = 0; group < m_groups.getCount(); ++group) {
        const unsigned firstRow = m_rows.getCount();
        setUpGroup(group, constraints);
        solveGroup(group);
        storeImpulses(firstRow);
    }
    applySolution();
}

// Set-up

void HarvaneSystem::setUp(const Set<RigidBody*>& bodies, const Array<RBConstraint*>& constraints) {
    const ProfilerScope scope(ProfilerTask::HarvaneSetup);
    m_bodies.clearFor(bodies.getCount());
    m_schedule.clearBodies(bodies.getCount());
    m_rows.reserve(constraints.getCount());
    m_pushingContacts.clearFor(constraints.getCount());
    m_groups.clear();
    m_isAnyBodyPressed = false;

    for (unsigned index = 0; index < bodies.getCount(); ++index) {
        prefetchAhead<RigidBody>(bodies, index);
        insertBody(bodies[index]);
    }

    // The rows of the last solve stay until the loop has reported their fast friction.
    const bool reportsFriction = std::exchange(m_frictionUnreported, false);
    // The rows of a joint, and the contacts of a pair, tend to follow each other.
    const RigidBody* lastBodies[2] = {};
    unsigned lastRecords[2] = {};
    unsigned lastGrouped[2] = {~0u, ~0u};
    const auto group = [&](unsigned row, unsigned body1, unsigned body2) {
        if (body1 == lastGrouped[0] && body2 == lastGrouped[1]) {
            m_groups.addRowBesideLast(row);
            return;
        }
        m_groups.addRow(row, body1, body2);
        lastGrouped[0] = body1;
        lastGrouped[1] = body2;
    };
    m_rowsThatPull.clear();
    m_wasStruck.clearFor(constraints.getCount());
    for (unsigned index = 0; index < constraints.getCount(); ++index) {
        if (reportsFriction)
            prefetchAhead<RBContactConstraint>(constraints, index);
        else
            prefetchAhead<RBConstraint>(constraints, index);
        RBConstraint& constraint = *constraints[index];
        const bool isContact = constraint.isContactConstraint();
        if (reportsFriction && isContact)
            reportFastFriction(static_cast<RBContactConstraint&>(constraint), false);
        m_wasStruck.append() = isContact && wasStruck(constraint); // One for each constraint.
        RigidBody* const body1 = constraint.getBody1();
        RigidBody* const body2 = constraint.getBody2();
        if (!(body1->isActive() || body2->isActive()) || !(body1->isDynamic() || body2->isDynamic()))
            continue;
        if (body1 != lastBodies[0] || body2 != lastBodies[1]) {
            const unsigned first = insertBody(body1);
            const unsigned second = insertBody(body2);
            lastRecords[0] = body1->isDynamic() ? first : second;
            lastRecords[1] = body2->isDynamic() ? second : first;
            lastBodies[0] = body1;
            lastBodies[1] = body2;
            // The constraints of a pair follow each other: the first, if it is a contact between two bodies
            // that the solver moves, weighs for them all.
            if (isContact && lastRecords[0] != lastRecords[1])
                weighContact(first, second);
        }
        if (constraint.getMinimumMagnitude() < 0)
            m_rowsThatPull.append() = {index, {lastRecords[0], lastRecords[1]}};
        else
            group(index, lastRecords[0], lastRecords[1]);
    }
    // Each body meets the rows that only push before those that also pull, as a joint's do: the last rows of
    // a sweep are the ones that it leaves best kept, and a joint that gives way is seen more than a contact
    // or a limit that does. It also makes the order of a joint's rows and its limit's the same in every run.
    for (const GroupedRow& row : m_rowsThatPull)
        group(row.index, row.bodies[0], row.bodies[1]);
    m_groups.finish();
    m_rows.clear();
}

inline void HarvaneSystem::weighContact(unsigned body1, unsigned body2) {
    // Only the lighter of the two can be pressed by the other.
    BodyRecord& first = m_bodies[body1];
    BodyRecord& second = m_bodies[body2];
    if (first.inverseMass > second.inverseMass)
        weigh(first, second);
    else if (second.inverseMass > first.inverseMass)
        weigh(second, first);
}

inline void HarvaneSystem::weigh(BodyRecord& lighter, const BodyRecord& heavier) {
    // A body that the solver moves has a mass, but it may be too large to have an inverse.
    if (!(heavier.inverseMass > 0))
        return;
    lighter.heaviestContact = std::max(lighter.heaviestContact, lighter.inverseMass / heavier.inverseMass);
    m_isAnyBodyPressed |= lighter.heaviestContact >= pressedRatio;
}

inline unsigned HarvaneSystem::insertBody(RigidBody* body) {
    return isInSolve(body->getSolverData()) ? markedIndex(body->getSolverData()) : addBodyRecord(body);
}

unsigned HarvaneSystem::addBodyRecord(RigidBody* body) {
    const unsigned index = m_bodies.getCount();
    body->setSolverData(markInSolve(index));

    BodyRecord& record = m_bodies.append();
    record.body = body;
    record.frame = body->getFrame();
    record.startVelocity = velocityOf(*body);
    record.acceleration = {toFloat4(body->getAcceleration()), toFloat4(body->getAngularAcceleration())};
    record.heaviestContact = 0;
    if (body->isDynamic()) {
        record.state = body->isActive() ? State::Active : State::Asleep;
        record.inverseMass = body->getInverseMass();
        const InertiaTensor inverse = body->getInertiaTensor().getWorldTensorInverted(record.frame);
        for (int column = 0; column < 3; ++column)
            record.inverseInertia[column] = toFloat4(inverse.getMatrix().getColumnVector(column));
    } else {
        record.makeStatic();
    }

    m_schedule.addBody(record.state == State::Asleep ? Twist{} : record.startVelocity, record.state);
    m_groups.addBody();
    return index;
}

void HarvaneSystem::setUpGroup(unsigned group, const Array<RBConstraint*>& constraints) {
    const ProfilerScope scope(ProfilerTask::HarvaneSetup, false);
    const Float4 subStep = splat(m_settings.dt / static_cast<float>(accelerationShares()));
    m_subSteps.clear();
    for (const unsigned body : m_groups.getBodies(group))
        if (const BodyRecord& record = m_bodies[body]; record.state == State::Active)
            m_subSteps.append() = {record.acceleration * subStep, record.startVelocity.angular, body};

    m_schedule.clearRows();
    m_extraSweeps = 0;
    const std::span<const unsigned> rows = m_groups.getRows(group);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // A row reads its bodies' marks. Its constraint is fetched twice as far ahead, so that the body
        // pointers have arrived by the time that the marks are fetched.
        if (index + 2 * prefetchDistance < rows.size())
            prefetch<sizeof(RBContactConstraint)>(constraints[rows[index + 2 * prefetchDistance]]);
        if (index + prefetchDistance < rows.size()) {
            const RBConstraint& ahead = *constraints[rows[index + prefetchDistance]];
            prefetch<1>(&ahead.getBody1()->m_solverData);
            prefetch<1>(&ahead.getBody2()->m_solverData);
        }
        RBConstraint* const constraint = constraints[rows[index]];
        if (constraint->isContactConstraint()) {
            insertContact(addRowRecord(constraint), m_wasStruck[rows[index]]);
        } else if (index + 2 < rows.size() && formsPointTriple(constraints, rows.subspan(index, 3))) {
            insertPointTriple(constraints, rows.subspan(index, 3));
            index += 2;
        } else {
            insertJointRow(addRowRecord(constraint));
        }
    }
    m_schedule.finish();
}

inline RowSchedule::Side HarvaneSystem::sideOf(unsigned body, const Twist& jacobian) const {
    return {body, jacobian, m_bodies[body].respond(jacobian)};
}

inline RowSchedule::Row HarvaneSystem::startRow(const RowRecord& record, const Twist& jacobian1,
                                                const Twist& jacobian2, TargetSpeeds targetSpeed,
                                                float share) const {
    const RBConstraint& constraint = *record.constraint;
    return {{sideOf(record.bodies[0], jacobian1), sideOf(record.bodies[1], jacobian2)},
            targetSpeed.correcting,
            targetSpeed.relaxed,
            share * constraint.getMagnitude(),
            constraint.getMinimumMagnitude(),
            constraint.getMaximumMagnitude()};
}

inline HarvaneSystem::RowRecord& HarvaneSystem::addRowRecord(RBConstraint* constraint) {
    constraint->setSolverData(markInSolve(m_rows.getCount()));
    RowRecord& record = m_rows.append();
    record.constraint = constraint;
    record.bodies[0] = markedIndex(constraint->getBody1()->getSolverData());
    record.bodies[1] = markedIndex(constraint->getBody2()->getSolverData());
    record.fastFriction = Float4{};
    return record;
}

inline void HarvaneSystem::insertConstraint(RBConstraint* constraint) {
    RowRecord& record = addRowRecord(constraint);
    if (constraint->isContactConstraint())
        insertContact(record, false);
    else
        insertJointRow(record);
}

// Three rows that hold one point of a body on one of another, along three axes at right angles, are as many
// rows as the point has directions. Where the bodies are much easier to turn than to push, as a small body
// far from its joint is, those axes are bound together by the turning: a sweep that meets one row at a time
// then converges slowly, and the joint swings as if it were soft. Directions that are conjugate under the
// point's effective mass K (qᵢ·K qⱼ = 0 for i ≠ j) are independent, so one sweep solves the three exactly.
// They are made from the rows' axes aᵢ by Gram-Schmidt in the metric of K: q = a·U with U upper triangular
// and of unit diagonal. Along q the error and target are the rows' own mixed by U, and the impulses found
// along q are reported along the rows' axes again. The first of the rows is known not to be a contact.
bool HarvaneSystem::formsPointTriple(const Array<RBConstraint*>& constraints,
                                     std::span<const unsigned> rows) const {
    const RBConstraint* triple[3] = {constraints[rows[0]], constraints[rows[1]], constraints[rows[2]]};
    constexpr float unbounded = std::numeric_limits<float>::max();
    for (const RBConstraint* row : triple) {
        // Bounds would not keep their meaning along other directions.
        if (row->getBody1() != triple[0]->getBody1() || row->getBody2() != triple[0]->getBody2() ||
            row->getMaximumMagnitude() != unbounded || row->getMinimumMagnitude() != -unbounded ||
            row->isKeepingCorrectionSpeed() || row->getAxis1() != row->getAxis2() ||
            !(std::abs(row->getAxis1().getLengthSquared() - 1) <= orthogonalityTolerance))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        if (!(std::abs(triple[i]->getAxis1().dot(triple[(i + 1) % 3]->getAxis1())) <= orthogonalityTolerance))
            return false;
    if (!(triple[0]->isPointConstraint() && triple[1]->isPointConstraint() &&
          triple[2]->isPointConstraint()) ||
        triple[1]->isContactConstraint() || triple[2]->isContactConstraint())
        return false;
    const Point& point = static_cast<const RBPointConstraint*>(triple[0])->getPoint();
    return static_cast<const RBPointConstraint*>(triple[1])->getPoint() == point &&
           static_cast<const RBPointConstraint*>(triple[2])->getPoint() == point;
}

void HarvaneSystem::insertPointTriple(const Array<RBConstraint*>& constraints,
                                      std::span<const unsigned> rows) {
    const auto& first = static_cast<const RBPointConstraint&>(*constraints[rows[0]]);
    const unsigned bodies[2] = {markedIndex(first.getBody1()->getSolverData()),
                                markedIndex(first.getBody2()->getSolverData())};
    const Float4 point = toFloat4(first.getPoint());
    const Float4 leverArms[2] = {m_bodies[bodies[0]].leverArmTo(point),
                                 m_bodies[bodies[1]].leverArmTo(point)};
    Float4 axes[3];
    Float4 directions[3];
    Float4 products[3]; // K qⱼ: the change of the relative velocity at the point for a unit impulse along qⱼ.
    RowSchedule::Side sides[3][2];
    float mixing[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // U: column j gives qⱼ in the axes.
    for (int j = 0; j < 3; ++j) {
        axes[j] = directions[j] = toFloat4(constraints[rows[j]]->getAxis1());
        for (int k = 0; k < j; ++k) {
            const float share = dot(axes[j], products[k]) / dot(directions[k], products[k]);
            directions[j] -= directions[k] * splat(share);
            for (int i = 0; i < 3; ++i)
                mixing[i][j] -= share * mixing[i][k];
        }
        sides[j][0] = sideOf(bodies[0], atPoint(-directions[j], leverArms[0]));
        sides[j][1] = sideOf(bodies[1], atPoint(directions[j], leverArms[1]));
        products[j] = sides[j][1].response.linear + cross(sides[j][1].response.angular, leverArms[1]) -
                      sides[j][0].response.linear - cross(sides[j][0].response.angular, leverArms[0]);
        if (!(dot(directions[j], products[j]) > std::numeric_limits<float>::min())) {
            for (const unsigned row : rows)
                insertConstraint(constraints[row]);
            return;
        }
    }

    // The impulses to start from, λ' = U⁻¹λ, and the errors and targets along the directions, Uᵀ times the
    // rows'.
    float starts[3];
    for (int j = 2; j >= 0; --j) {
        starts[j] = twoSidedWarmStart * constraints[rows[j]]->getMagnitude();
        for (int k = j + 1; k < 3; ++k)
            starts[j] -= mixing[j][k] * starts[k];
    }
    for (int j = 0; j < 3; ++j) {
        float error = 0;
        float target = 0;
        for (int i = 0; i <= j; ++i) {
            error += mixing[i][j] * constraints[rows[i]]->getConstraintError();
            target += mixing[i][j] * constraints[rows[i]]->getTarget();
        }
        RowRecord& record = addRowRecord(constraints[rows[j]]);
        record.kind = j < 2 ? RowKind::ConjugatePoint : RowKind::LastConjugatePoint;
        record.axis = directions[j];
        record.slot = m_schedule.takeSlot(bodies[0], bodies[1]);
        m_schedule.addRow(record.slot, {{sides[j][0], sides[j][1]},
                                        target - m_settings.errorReduction * error,
                                        target,
                                        starts[j],
                                        -std::numeric_limits<float>::max(),
                                        std::numeric_limits<float>::max()});
    }
}

void HarvaneSystem::insertJointRow(RowRecord& record) {
    const RBConstraint& constraint = *record.constraint;
    // Asked first, so that nothing read from the constraint has to be kept across `takeSlot`, which may call
    // out of line.
    const bool isPoint = constraint.isPointConstraint();
    record.kind = RowKind::Joint;
    record.slot = m_schedule.takeSlot(record.bodies[0], record.bodies[1]);
    const Float4 axis1 = -toFloat4(constraint.getAxis1());
    const Float4 axis2 = toFloat4(constraint.getAxis2());
    Twist jacobian1{};
    Twist jacobian2{};
    float target = -constraint.getTarget();

    if (isPoint) {
        const Float4 point = toFloat4(static_cast<const RBPointConstraint&>(constraint).getPoint());
        jacobian1 = atPoint(axis1, m_bodies[record.bodies[0]].leverArmTo(point));
        jacobian2 = atPoint(axis2, m_bodies[record.bodies[1]].leverArmTo(point));
        target = constraint.getTarget();
    } else if (constraint.isLinearConstraint()) {
        jacobian1.linear = axis1;
        jacobian2.linear = axis2;
    } else if (constraint.isAngularConstraint()) {
        jacobian1.angular = axis1;
        jacobian2.angular = axis2;
    } else if (constraint.isAngularLinearConstraint()) {
        jacobian1.angular = axis1;
        jacobian2.linear = axis2;
    }

    const float targetSpeed = target - m_settings.errorReduction * constraint.getConstraintError();
    const float relaxedSpeed = constraint.isKeepingCorrectionSpeed() ? targetSpeed : target;
    const float share = constraint.getMinimumMagnitude() < 0 ? twoSidedWarmStart : warmStart;
    m_schedule.addRow(record.slot,
                      startRow(record, jacobian1, jacobian2, {targetSpeed, relaxedSpeed}, share));
}

void HarvaneSystem::insertContact(RowRecord& record, bool wasStruck) {
    const auto& contact = static_cast<const RBContactConstraint&>(*record.constraint);
    record.slot = m_schedule.takeSlot(record.bodies[0], record.bodies[1]);
    const BodyRecord& body1 = m_bodies[record.bodies[0]];
    const BodyRecord& body2 = m_bodies[record.bodies[1]];
    const Float4 normal = toFloat4(contact.getAxis());
    const Float4 point = toFloat4(contact.getPoint());

    record.kind = RowKind::Contact;
    record.axis = normal;
    record.leverArms[0] = body1.leverArmTo(point);
    record.leverArms[1] = body2.leverArmTo(point);
    record.surfaceVelocity = toFloat4(contact.getRelativeSurfaceVelocity());
    record.staticFriction = contact.getStaticFriction();
    record.dynamicFriction = contact.getDynamicFriction();

    const float normalSpeed = dot(relativeVelocity(record, body1.startVelocity, body2.startVelocity), normal);
    const float surfaceSpeed = dot(record.surfaceVelocity, normal);
    TargetSpeeds targetSpeed =
        separationSpeed(contact.getConstraintError(), normalSpeed, contact.getRestitution());
    targetSpeed.correcting += surfaceSpeed;
    targetSpeed.relaxed += surfaceSpeed;
    record.isStruck = normalSpeed < -m_settings.restSpeed;
    const float share = wasStruck ? 0 : warmStart;
    m_schedule.addRow(record.slot, startRow(record, atPoint(-normal, record.leverArms[0]),
                                            atPoint(normal, record.leverArms[1]), targetSpeed, share));
    if (m_isAnyBodyPressed) [[unlikely]]
        weighGroup(record);

    // Friction rows are given a copy of the record, which may move as they are added.
    if (m_settings.frictionModel == FrictionModel::OneDirection) {
        insertSlidingFrictionRow(record);
    } else if (m_settings.frictionModel == FrictionModel::TwoDirections) {
        const Direction perpendicular = Direction(contact.getAxis()).getPerpendicular();
        if (!perpendicular.isZero()) {
            const RowRecord copy = record;
            const Float4 tangent = toFloat4(Vector(perpendicular));
            insertFrictionRow(copy, tangent);
            insertFrictionRow(copy, cross(tangent, normal));
        }
    }
}

// A gap may close within the step, but no further, so that bodies neither stop short nor pass through.
// Those that touch, or meet within the step, bounce back at the restitution times the speed at which they
// approach, and are not slowed for the gap that they leave. An overlap is pushed out at the error reduction,
// but only while the bodies move: the speed of the push is taken back afterwards, so that it adds no energy.
// Bodies that rest, within the collision epsilon of touching and approaching no faster than the rest
// velocity, close their gap at the error reduction as well: a ground's contacts move as a body settles on it,
// and closing each gap in one step would carry the body into the ground, to be pushed out again.
HarvaneSystem::TargetSpeeds HarvaneSystem::separationSpeed(float gap, float normalSpeed,
                                                           float restitution) const {
    const float bounce = normalSpeed < -m_settings.restSpeed ? -normalSpeed * restitution : 0;
    if (gap <= 0)
        return {bounce - m_settings.errorReduction * gap, bounce};
    // In a step without time no gap closes, and the bodies keep the speed at which they approach.
    if (!(m_settings.dt > 0)) {
        const float approach = std::min(normalSpeed, 0.0f);
        return {approach, approach};
    }
    const float closingSpeed = gap / m_settings.dt;
    float speed = -closingSpeed;
    if (gap <= m_settings.collisionEpsilon && -normalSpeed <= m_settings.restSpeed)
        speed = -std::min(m_settings.errorReduction * gap, closingSpeed);
    else if (-normalSpeed >= closingSpeed && bounce > 0)
        speed = bounce;
    return {speed, speed};
}

void HarvaneSystem::insertSlidingFrictionRow(const RowRecord& contact) {
    // The surfaces slide where the bodies' relative velocity differs from the one that the contact asks for.
    const Float4 velocity = relativeVelocity(contact, m_bodies[contact.bodies[0]].startVelocity,
                                             m_bodies[contact.bodies[1]].startVelocity);
    const Float4 deficit = velocity - contact.surfaceVelocity;
    const Float4 slip = deficit - contact.axis * dot(deficit, contact.axis);
    const float slipSpeed = std::sqrt(dot(slip, slip));
    if (slipSpeed > minimumSlip)
        insertFrictionRow(RowRecord(contact), slip / slipSpeed);
}

void HarvaneSystem::insertFrictionRow(const RowRecord& contact, Float4 tangent) {
    const unsigned slot = m_schedule.takeFrictionSlot(contact.bodies[0], contact.bodies[1], contact.slot);
    RowSchedule::Row row{};
    row.sides[0] = sideOf(contact.bodies[0], atPoint(-tangent, contact.leverArms[0]));
    row.sides[1] = sideOf(contact.bodies[1], atPoint(tangent, contact.leverArms[1]));
    row.targetSpeed = row.relaxedTargetSpeed = dot(contact.surfaceVelocity, tangent);

    RowRecord& record = m_rows.append() = contact;
    record.kind = RowKind::Friction;
    record.axis = tangent;
    record.slot = slot;
    m_schedule.addFrictionRow(slot, row, {contact.slot, contact.staticFriction, contact.dynamicFriction});
}

void HarvaneSystem::weighGroup(const RowRecord& contact) {
    const float ratio =
        std::max(m_bodies[contact.bodies[0]].heaviestContact, m_bodies[contact.bodies[1]].heaviestContact);
    if (ratio < pressedRatio)
        return;
    const float sweeps = std::min(ratio / pressingRatio, static_cast<float>(maximumExtraSweeps + 1));
    m_extraSweeps = std::max(m_extraSweeps, static_cast<unsigned>(sweeps) - 1);
}

// Iteration

// The sweeps that move the bodies correct their errors too; those that follow relax the velocities to what
// the rows ask for without the corrections, so that a push out of an overlap, or back onto a joint, is not
// kept as speed. The first sweep starts from the velocities of the last step; each share of the accelerations
// then comes before a sweep, so that the last ones see the whole step's and a body at rest does not sink in
// the move.
void HarvaneSystem::solveGroup(unsigned group) {
    const ProfilerScope scope(ProfilerTask::HarvaneIterate, group == 0);
    const unsigned movingSweeps = m_settings.sweepCount - m_settings.relaxingSweepCount;
    for (unsigned sweep = 0; sweep < movingSweeps; ++sweep) {
        if (sweep > 0 || movingSweeps == 1)
            accelerate();
        sweepRows(m_settings.tolerance);
    }
    limitSpins();
    integrate();
    if (m_settings.relaxingSweepCount == 0)
        return;

    // Within the tolerance of their targets rows would keep the noise of the corrections.
    m_schedule.relax();
    for (unsigned sweep = 0; sweep < m_settings.relaxingSweepCount; ++sweep)
        sweepRows(0);
    limitSpins();
}

inline void HarvaneSystem::sweepRows(float tolerance) {
    for (unsigned repeat = 0; repeat <= m_extraSweeps; ++repeat)
        m_schedule.sweep(tolerance, m_settings.restSpeed);
}

inline void HarvaneSystem::limitSpin(Float4& spin, Float4 startSpin, unsigned body, float allowance) const {
    // A change no longer than the allowance is within it along any axis.
    const Float4 change = spin - startSpin;
    if (dot(change, change) > allowance * allowance)
        spin = toFloat4(clampSpin(toVector(spin), toVector(startSpin), m_bodies[body].frame, allowance));
}

void HarvaneSystem::accelerate() {
    // Read once: the velocities that the loop writes might otherwise overlap the settings.
    const float allowance = m_settings.spinAllowance;
    for (const SubStep& subStep : m_subSteps) {
        Twist& velocity = m_schedule.getVelocity(subStep.body);
        velocity += subStep.gain;
        limitSpin(velocity.angular, subStep.startSpin, subStep.body, allowance);
    }
}

void HarvaneSystem::limitSpins() {
    const float allowance = m_settings.spinAllowance;
    for (const SubStep& subStep : m_subSteps)
        limitSpin(m_schedule.getVelocity(subStep.body).angular, subStep.startSpin, subStep.body, allowance);
}

void HarvaneSystem::integrate() {
    for (const SubStep& subStep : m_subSteps) {
        const Twist motion = m_schedule.getVelocity(subStep.body) * splat(m_settings.dt);
        Frame& frame = m_bodies[subStep.body].frame;
        frame.translate(toVector(motion.linear));
        frame.rotate(toVector(motion.angular));
    }
}

// Write-back

void HarvaneSystem::applySolution() {
    const ProfilerScope scope(ProfilerTask::HarvaneApply);
    for (unsigned index = 0; index < m_bodies.getCount(); ++index) {
        prefetchBodyAhead(index);
        BodyRecord& record = m_bodies[index];
        RigidBody& body = *record.body;
        if (record.state == State::Active) {
            const Twist& velocity = m_schedule.getVelocity(index);
            body.setAcceleration(Vector(), false);
            body.setAngularAcceleration(Vector(), false);
            body.setVelocity(toVector(velocity.linear), false);
            body.setAngularVelocity(toVector(velocity.angular), false);
            body.setFrameInternal(record.frame);
        }
        body.setSolverData(markSolved(body.getSolverData()));

        // A joint may hold on to a body that has left the engine, and of whose deletion nobody would tell.
        if (!body.isInsertedIntoEngine())
            record.body = nullptr;
    }
}

void HarvaneSystem::storeImpulses(unsigned firstRow) {
    const ProfilerScope scope(ProfilerTask::HarvaneApply, false);
    constexpr unsigned none = ~0u;
    m_contactsBySlot.assign(m_schedule.getSlotCount(), none);
    // The contacts of a pair of bodies follow each other. The first of them that pushed stands for them all
    // in fast friction, and knows where they end.
    unsigned leader = none;
    for (unsigned index = firstRow; index < m_rows.getCount(); ++index) {
        RowRecord& row = m_rows[index];
        row.impulse = m_schedule.getImpulse(row.slot);
        if (row.kind == RowKind::LastConjugatePoint)
            storeConjugateImpulses(index);
        else if (row.kind != RowKind::ConjugatePoint)
            storeImpulse(row);
        row.constraint->setSolverData(markSolved(row.constraint->getSolverData()));
        if (leader != none && !sharesManifold(m_rows[leader], row)) {
            m_rows[leader].manifoldEnd = index;
            leader = none;
        }
        const bool leads = row.kind == RowKind::Contact && row.impulse != 0 && leader == none;
        if (leads)
            leader = index;
        m_contactsBySlot[row.slot] = leads ? index : none;
    }
    if (leader != none)
        m_rows[leader].manifoldEnd = m_rows.getCount();

    for (const unsigned index : m_contactsBySlot)
        if (index != none)
            m_pushingContacts.append() = index;
}

void HarvaneSystem::storeConjugateImpulses(unsigned index) const {
    Float4 impulse{};
    for (unsigned row = index - 2; row <= index; ++row)
        impulse += m_rows[row].axis * splat(m_rows[row].impulse);
    for (unsigned row = index - 2; row <= index; ++row)
        m_rows[row].constraint->setMagnitude(dot(impulse, toFloat4(m_rows[row].constraint->getAxis1())));
}

inline void HarvaneSystem::storeImpulse(const RowRecord& row) const {
    const float impulse = row.impulse;
    if (row.kind != RowKind::Friction)
        row.constraint->setMagnitude(impulse);
    if (row.kind == RowKind::Joint || m_settings.frictionModel == FrictionModel::Fast)
        return;

    // A contact reports the last of its friction rows that pushed.
    auto& contact = static_cast<RBContactConstraint&>(*row.constraint);
    if (row.kind == RowKind::Contact) {
        contact.setFrictionMagnitude(0);
    } else if (impulse != 0) {
        contact.setFrictionMagnitude(impulse);
        contact.setFrictionDirection(Direction(toVector(row.axis)));
    }
}

// Fast friction

inline bool HarvaneSystem::sharesManifold(const RowRecord& a, const RowRecord& b) {
    return b.kind == RowKind::Contact && a.bodies[0] == b.bodies[0] && a.bodies[1] == b.bodies[1];
}

void HarvaneSystem::applyFastFriction(const Array<RBConstraint*>& constraints) {
    const bool hasForgottenBodies = reloadVelocities();

    const ProfilerScope scope(ProfilerTask::HarvaneFastFriction);
    for (unsigned index = 0; index < m_pushingContacts.getCount(); ++index) {
        if (index + prefetchDistance < m_pushingContacts.getCount())
            prefetch<sizeof(RowRecord)>(&m_rows[m_pushingContacts[index + prefetchDistance]]);
        if (const unsigned row = m_pushingContacts[index]; !hasForgottenBody(m_rows[row])) {
            if (m_rows[row].manifoldEnd > row + 1)
                applyManifoldFriction(row);
            else
                m_rows[row].fastFriction = applyContactFriction(m_rows[row]);
        }
    }
    storeVelocities();

    // The set-up visits the constraints anyway and reports on its way, unless a body has been forgotten:
    // whether a row names one is told by the body records, which the set-up has replaced by then.
    m_frictionUnreported = !hasForgottenBodies;
    if (!hasForgottenBodies)
        return;
    for (unsigned index = 0; index < constraints.getCount(); ++index) {
        prefetchAhead<RBContactConstraint>(constraints, index);
        if (constraints[index]->isContactConstraint())
            reportFastFriction(static_cast<RBContactConstraint&>(*constraints[index]), true);
    }
}

bool HarvaneSystem::reloadVelocities() {
    bool hasForgottenBodies = false;
    for (unsigned index = 0; index < m_bodies.getCount(); ++index) {
        prefetchBodyAhead(index);
        BodyRecord& record = m_bodies[index];
        if (!record.body) {
            hasForgottenBodies = true;
            continue;
        }
        if (!record.body->isDynamic())
            record.makeStatic();
        m_schedule.getVelocity(index) = velocityOf(*record.body) + queuedGain(*record.body);
    }
    return hasForgottenBodies;
}

Twist HarvaneSystem::queuedGain(const RigidBody& body) const {
    if (!(body.isDynamic() && body.isActive()))
        return Twist{};
    const Float4 dt = splat(m_settings.dt);
    return {toFloat4(body.getAcceleration()) * dt, toFloat4(body.getAngularAcceleration()) * dt};
}

inline bool HarvaneSystem::hasForgottenBody(const RowRecord& row) const {
    return !m_bodies[row.bodies[0]].body || !m_bodies[row.bodies[1]].body;
}

// A body that the solver does not move keeps its velocity, but where it turns, its surface under the other
// body changes velocity as that body moves on: a rider on a turning platform must be pulled round. The points
// are those of the last set-up, a step behind the bodies, and the rider should follow the surface to the
// middle of this step's motion, so the surface is taken a step and a half on.
inline Float4 HarvaneSystem::turningDrift(const RowRecord& contact, const Twist& velocity1,
                                          const Twist& velocity2) const {
    Float4 drift{};
    if (m_bodies[contact.bodies[0]].state == State::Static)
        drift -= cross(velocity1.angular, velocity2.linear - velocity1.linear);
    if (m_bodies[contact.bodies[1]].state == State::Static)
        drift += cross(velocity2.angular, velocity1.linear - velocity2.linear);
    return drift * splat(surfaceLag * m_settings.dt);
}

inline Float4 HarvaneSystem::applyContactFriction(const RowRecord& contact) {
    Twist& velocity1 = m_schedule.getVelocity(contact.bodies[0]);
    Twist& velocity2 = m_schedule.getVelocity(contact.bodies[1]);
    // The velocities already hold what the step's accelerations will add.
    const Float4 deficit = contact.surfaceVelocity - relativeVelocity(contact, velocity1, velocity2) -
                           turningDrift(contact, velocity1, velocity2);
    const Float4 slip = deficit - contact.axis * dot(deficit, contact.axis);
    const float slipSquared = dot(slip, slip);
    if (!(slipSquared > minimumSlip * minimumSlip))
        return Float4{};

    // The impulse is a multiple of the slip: the one that stops it, or the one that friction allows. Working
    // with the slip as it is, not normalized, lets the root and the two divisions run side by side.
    const auto side1 = sideOf(contact.bodies[0], atPoint(-slip, contact.leverArms[0]));
    const auto side2 = sideOf(contact.bodies[1], atPoint(slip, contact.leverArms[1]));
    const float compliance =
        sum3(products(side1.jacobian, side1.response) + products(side2.jacobian, side2.response));
    if (!(compliance > 0))
        return Float4{};

    const float slipSpeed = std::sqrt(slipSquared);
    const float friction =
        slipSpeed <= m_settings.restSpeed ? contact.staticFriction : contact.dynamicFriction;
    const Float4 multiple = splat(std::min(slipSquared / compliance, friction * contact.impulse / slipSpeed));
    if (m_bodies[side1.body].state != State::Static)
        velocity1 += side1.response * multiple;
    if (m_bodies[side2.body].state != State::Static)
        velocity2 += side2.response * multiple;
    return slip * multiple;
}

// Friction acts on a manifold as a whole, at the centre of its normal impulses. Its normal rows stop the body
// from tipping about any axis along which their points spread, so friction finds the body that stiff: tipping
// must not soak up the slip that friction is there to stop.
void HarvaneSystem::applyManifoldFriction(unsigned first) {
    const unsigned end = m_rows[first].manifoldEnd;
    const Float4 normal = m_rows[first].axis;
    Float4 planeX, planeY;
    spanPlane(normal, planeX, planeY);

    // The points' spread in the plane follows from their second moments about the body's origin.
    float weight = 0, staticBound = 0, dynamicBound = 0, moments[3] = {};
    Float4 leverArm1{}, surfaceVelocity{};
    unsigned pushing = 0, lastPushing = first;
    bool isFlat = true;
    for (unsigned index = first; index < end; ++index) {
        const RowRecord& contact = m_rows[index];
        const float push = contact.impulse;
        if (push == 0)
            continue;
        ++pushing;
        lastPushing = index;
        isFlat = isFlat && dot(contact.axis, normal) >= flatManifold;
        weight += push;
        staticBound += contact.staticFriction * push;
        dynamicBound += contact.dynamicFriction * push;
        leverArm1 += contact.leverArms[0] * splat(push);
        surfaceVelocity += contact.surfaceVelocity * splat(push);
        const float x = dot(contact.leverArms[0], planeX), y = dot(contact.leverArms[0], planeY);
        moments[0] += push * x * x;
        moments[1] += push * x * y;
        moments[2] += push * y * y;
    }
    // Contacts on a fold, say across the crest of a mesh, hold the body each in its own plane.
    if (pushing < 2 || !isFlat || !(weight > 0)) {
        for (unsigned index = first; index <= lastPushing; ++index)
            if (RowRecord& contact = m_rows[index]; contact.impulse != 0)
                contact.fastFriction = applyContactFriction(contact);
        return;
    }

    // What the manifold's friction needs of a record, at the centre.
    RowRecord centre;
    centre.axis = normal;
    centre.bodies[0] = m_rows[first].bodies[0];
    centre.bodies[1] = m_rows[first].bodies[1];
    const Float4 mean = splat(1 / weight);
    // The lever arms of a point on the two bodies differ by the same vector for every point.
    centre.leverArms[0] = leverArm1 * mean;
    centre.leverArms[1] = centre.leverArms[0] + (m_rows[first].leverArms[1] - m_rows[first].leverArms[0]);
    centre.surfaceVelocity = surfaceVelocity * mean;
    const float x = dot(centre.leverArms[0], planeX), y = dot(centre.leverArms[0], planeY);
    const Spread spread{moments[0] / weight - x * x, moments[1] / weight - x * y,
                        moments[2] / weight - y * y};

    // A body tips about its own origin. That of a body that the solver does not move may be anywhere, as the
    // middle of a large floor.
    float armSquared = std::numeric_limits<float>::infinity();
    for (int side = 0; side < 2; ++side)
        if (m_bodies[centre.bodies[side]].state != State::Static)
            armSquared = std::min(armSquared, dot(centre.leverArms[side], centre.leverArms[side]));
    Float4 tilts[2];
    const std::span<const Float4> blocked(
        tilts,
        blockedTilts(spread, manifoldSpread * manifoldSpread * armSquared, normal, planeX, planeY, tilts));
    // The normal rows will take out any tipping, which therefore makes no slip. Two tilts span the plane, and
    // leave only the turning about the normal.
    const auto withoutTipping = [blocked, normal](Twist velocity) {
        if (blocked.size() == 2)
            velocity.angular = normal * splat(dot(velocity.angular, normal));
        else if (blocked.size() == 1)
            velocity.angular -= blocked[0] * splat(dot(velocity.angular, blocked[0]));
        return velocity;
    };
    const Twist velocity1 = withoutTipping(m_schedule.getVelocity(centre.bodies[0]));
    const Twist velocity2 = withoutTipping(m_schedule.getVelocity(centre.bodies[1]));
    const Float4 deficit = centre.surfaceVelocity - relativeVelocity(centre, velocity1, velocity2) -
                           turningDrift(centre, velocity1, velocity2);
    const Float4 slip = deficit - normal * dot(deficit, normal);
    const float slipSpeed = std::sqrt(dot(slip, slip));

    const float radius = std::sqrt(std::max(spread.xx + spread.yy, 0.0f));
    const float turning = dot(velocity2.angular - velocity1.angular, normal);
    const float twistSpeed = std::abs(turning) * radius;
    if (!(slipSpeed > minimumSlip || twistSpeed > minimumSlip)) {
        for (unsigned index = first; index < end; ++index)
            m_rows[index].fastFriction = Float4{};
        return;
    }

    // The points share their friction between the slip and the turning, as each point's own slip has both.
    const float slipShare = slipSpeed / std::sqrt(slipSpeed * slipSpeed + twistSpeed * twistSpeed);
    Float4 perPush{};
    if (slipSpeed > minimumSlip) {
        const Float4 tangent = slip / splat(slipSpeed);
        const auto side1 = sideOf(centre.bodies[0], atPoint(-tangent, centre.leverArms[0]));
        const auto side2 = sideOf(centre.bodies[1], atPoint(tangent, centre.leverArms[1]));
        const float compliance = stiffCompliance(side1, blocked) + stiffCompliance(side2, blocked);
        if (compliance > 0) {
            const float bound = slipSpeed <= m_settings.restSpeed ? staticBound : dynamicBound;
            const float impulse = std::min(slipSpeed / compliance, bound * slipShare);
            applyImpulse(side1, side2, impulse);
            perPush = tangent * splat(impulse / weight);
        }
    }

    // Where the points spread, friction also resists the bodies' turning against each other about the normal:
    // each point holds with its own friction, at its distance from the centre.
    float momentPerLever = 0;
    if (twistSpeed > minimumSlip) {
        const auto twist1 = sideOf(centre.bodies[0], {Float4{}, -normal});
        const auto twist2 = sideOf(centre.bodies[1], {Float4{}, normal});
        const float compliance =
            sum3(products(twist1.jacobian, twist1.response) + products(twist2.jacobian, twist2.response));
        if (compliance > 0) {
            const float bound = (twistSpeed <= m_settings.restSpeed ? staticBound : dynamicBound) * radius *
                                std::sqrt(1 - slipShare * slipShare);
            const float moment = std::copysign(std::min(std::abs(turning) / compliance, bound), -turning);
            applyImpulse(twist1, twist2, moment);
            momentPerLever = moment / (weight * radius * radius);
        }
    }

    // Each contact reports its share of the push, and of the moment about the normal.
    if (momentPerLever == 0) {
        for (unsigned index = first; index < end; ++index)
            m_rows[index].fastFriction = perPush * splat(m_rows[index].impulse);
        return;
    }
    for (unsigned index = first; index < end; ++index) {
        RowRecord& contact = m_rows[index];
        const Float4 lever = contact.leverArms[0] - centre.leverArms[0];
        contact.fastFriction =
            (perPush + cross(normal, lever) * splat(momentPerLever)) * splat(contact.impulse);
    }
}

// The basis takes neither a root nor a branch on the axis. With x, y and z the normal's components, s the
// sign of z and a = -1 / (s + z), it is (1 + s x² a, s x y a, -s x) and (x y a, s + y² a, -y): of length 1
// and at right angles to each other and to any unit normal.
void HarvaneSystem::spanPlane(Float4 normal, Float4& x, Float4& y) {
    const float sign = std::copysign(1.0f, normal[2]);
    const float a = -1 / (sign + normal[2]);
    const float b = normal[0] * normal[1] * a;
    x = Float4{1 + sign * normal[0] * normal[0] * a, sign * b, -sign * normal[0], 0};
    y = Float4{b, sign + normal[1] * normal[1] * a, -normal[1], 0};
}

inline void HarvaneSystem::applyImpulse(const RowSchedule::Side& side1, const RowSchedule::Side& side2,
                                        float impulse) {
    if (m_bodies[side1.body].state != State::Static)
        m_schedule.getVelocity(side1.body) += side1.response * splat(impulse);
    if (m_bodies[side2.body].state != State::Static)
        m_schedule.getVelocity(side2.body) += side2.response * splat(impulse);
}

unsigned HarvaneSystem::blockedTilts(const Spread& spread, float reachSquared, Float4 normal, Float4 planeX,
                                     Float4 planeY, Float4* tilts) {
    // The spread along the principal axes of the points in the plane.
    const float half = (spread.xx + spread.yy) / 2;
    const float offset =
        std::sqrt(std::max(half * half - (spread.xx * spread.yy - spread.xy * spread.xy), 0.0f));
    if (!(half + offset > reachSquared))
        return 0;
    if (half - offset > reachSquared) {
        tilts[0] = planeX;
        tilts[1] = planeY;
        return 2;
    }
    // Points along a line keep the body from tipping over it, but let it roll about it.
    const float x = spread.xy != 0 ? half + offset - spread.yy : (spread.xx >= spread.yy ? 1.0f : 0.0f);
    const float y = spread.xy != 0 ? spread.xy : (spread.xx >= spread.yy ? 0.0f : 1.0f);
    const Float4 line = planeX * splat(x) + planeY * splat(y);
    tilts[0] = cross(normal, line / splat(std::sqrt(dot(line, line))));
    return 1;
}

float HarvaneSystem::stiffCompliance(const RowSchedule::Side& side, std::span<const Float4> tilts) const {
    const BodyRecord& body = m_bodies[side.body];
    if (body.state == State::Static)
        return 0;
    const float linear = body.inverseMass * dot(side.jacobian.linear, side.jacobian.linear);
    const auto turn = [&body](Float4 moment) { return body.respond({Float4{}, moment}).angular; };
    // The moment's share of the compliance, less what the blocked axes take (the Schur complement of their
    // block of the inverse inertia).
    const Float4 moment = side.jacobian.angular;
    const Float4 turned = side.response.angular;
    float compliance = dot(moment, turned);
    if (tilts.size() == 1) {
        const float own = dot(tilts[0], turn(tilts[0]));
        if (own > 0)
            compliance -= square(dot(tilts[0], turned)) / own;
    } else if (tilts.size() == 2) {
        const Float4 turned0 = turn(tilts[0]), turned1 = turn(tilts[1]);
        const float a = dot(tilts[0], turned0), b = dot(tilts[0], turned1), c = dot(tilts[1], turned1);
        const float l0 = dot(tilts[0], turned), l1 = dot(tilts[1], turned);
        if (const float determinant = a * c - b * b; determinant > 0)
            compliance -= (c * l0 * l0 - 2 * b * l0 * l1 + a * l1 * l1) / determinant;
    }
    return linear + std::max(compliance, 0.0f);
}

void HarvaneSystem::storeVelocities() {
    for (unsigned index = 0; index < m_bodies.getCount(); ++index) {
        prefetchBodyAhead(index);
        const BodyRecord& record = m_bodies[index];
        if (!record.body || record.state == State::Static)
            continue;
        // The body still holds the velocity that fast friction started from: a body has one record, and only
        // this loop writes the bodies.
        Twist& velocity = m_schedule.getVelocity(index);
        velocity -= queuedGain(*record.body);
        if (record.state == State::Active)
            limitSpin(velocity.angular, toFloat4(record.body->getAngularVelocity()), index,
                      m_settings.spinAllowance);
        record.body->setVelocity(toVector(velocity.linear), false);
        record.body->setAngularVelocity(toVector(velocity.angular), false);
    }
}

inline bool HarvaneSystem::wasStruck(const RBConstraint& contact) const {
    const unsigned index = markedIndex(contact.getSolverData());
    return index < m_rows.getCount() && m_rows[index].constraint == &contact && m_rows[index].isStruck;
}

inline void HarvaneSystem::reportFastFriction(RBContactConstraint& contact, bool hasForgottenBodies) const {
    // A contact that sat out the last solve still carries an older mark.
    const unsigned index = markedIndex(contact.getSolverData());
    if (index >= m_rows.getCount())
        return;
    const RowRecord& row = m_rows[index];
    if (row.constraint != &contact &&
        !(hasForgottenBodies && row.kind == RowKind::Contact && hasForgottenBody(row)))
        return;

    const Direction direction(toVector(row.fastFriction));
    contact.setFrictionDirection(direction);
    contact.setFrictionMagnitude(direction.getOriginalLength());
}

} // namespace vek
