/*
 * Holds the particles and constraints of a Verlet object, and owns the constraints while they are
 * in its lists. Velocity is not stored: it is the difference between a particle's position and its
 * previous one, so whatever moves only the position, as a constraint correction does, also changes
 * the velocity. The same difference tells updateRest whether the object is still.
 */
#include "verlet/vek_vltobject.h"

#include "vek_engine.h"
#include "verlet/vek_vltangularconstraint.h"
#include "verlet/vek_vltlinearconstraint.h"
#include "verlet/vek_vltsimpleangularconstraint.h"

#include <algorithm>
#include <cmath>

namespace vek {
namespace {

template <typename T>
unsigned appendTo(Array<T>& list, const T& value) {
    list.append(value);
    return list.getCount() - 1;
}

// Passes ownership to the caller, since the destructor deletes only what is still listed. Indexes
// handed out earlier may no longer fit after a removal.
template <typename Constraint>
Constraint* takeFrom(Array<Constraint*>& list, unsigned index) {
    Constraint* constraint = list[index];
    list.removeAt(index);
    return constraint;
}

template <typename Constraint>
void deleteAll(const Array<Constraint*>& list) {
    for (Constraint* constraint : list)
        delete constraint;
}

} // namespace

VLTObject::~VLTObject() {
    deleteAll(m_angularConstraints);
    deleteAll(m_linearConstraints);
    deleteAll(m_simpleAngularConstraints);
}

// The mass is kept inverted: 2 becomes 0.5, and an infinite mass becomes 0, which constraint
// corrections leave in place. Two different positions give the particle a starting velocity.
unsigned VLTObject::insertParticle(const Point& position, const Point& previousPosition, float mass) {
    return appendTo(m_particles, {position, previousPosition, Vector(), 1 / mass, true});
}

unsigned VLTObject::insertLinearConstraint(VLTLinearConstraint* constraint) {
    return appendTo(m_linearConstraints, constraint);
}

unsigned VLTObject::insertAngularConstraint(VLTAngularConstraint* constraint) {
    return appendTo(m_angularConstraints, constraint);
}

unsigned VLTObject::insertSimpleAngularConstraint(VLTSimpleAngularConstraint* constraint) {
    return appendTo(m_simpleAngularConstraints, constraint);
}

VLTLinearConstraint* VLTObject::removeLinearConstraint(unsigned i) {
    return takeFrom(m_linearConstraints, i);
}

VLTAngularConstraint* VLTObject::removeAngularConstraint(unsigned i) {
    return takeFrom(m_angularConstraints, i);
}

VLTSimpleAngularConstraint* VLTObject::removeSimpleAngularConstraint(unsigned i) {
    return takeFrom(m_simpleAngularConstraints, i);
}

void VLTObject::integrate(float dt, float previousDt, float damping) {
    // The last displacement stands for the velocity, so it is rescaled when the step length changes.
    const float stepRatio = previousDt != 0 ? dt / previousDt : 1;
    // The power makes damping independent of the step length: at a damping of 0.19, a step of 0.5
    // keeps 0.9 of the velocity, and two such steps keep 0.81, as one step of 1 does.
    const float carryOver = stepRatio * std::pow(1 - damping, dt);
    const Vector gravity = getEngine()->getGravity();

    for (Particle& particle : m_particles) {
        const Vector displacement = particle.position - particle.previousPosition;
        // Done for inactive particles too, so that they carry no old displacement into the step in
        // which they become active.
        particle.previousPosition = particle.position;
        if (m_allParticlesAsActive || particle.active)
            particle.position += (gravity + particle.acceleration) * square(dt) + displacement * carryOver;
        // An acceleration holds for one step and must be set anew for the next.
        particle.acceleration = Vector();
    }
}

void VLTObject::updateRest(float dt, float restDistance, float deactivationTime) {
    const float limit = square(restDistance);
    // One particle that moved further than the limit keeps the whole object awake; an object
    // without particles counts as still.
    const bool still = std::ranges::all_of(m_particles, [limit](const Particle& particle) {
        return (particle.position - particle.previousPosition).getLengthSquared() <= limit;
    });
    // The still steps must follow one another: with a time of 1 and steps of 0.25, four in a row
    // reach 0, and any movement between them starts the count again.
    m_timeToRest = still ? std::max(m_timeToRest - dt, 0.0f) : deactivationTime;
}

bool VLTObject::canDeactivate() const {
    return m_timeToRest <= 0 && BoundedEntity::canDeactivate();
}

} // namespace vek
