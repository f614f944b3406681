#pragma once

#include "vek_array.h"
#include "vek_boundedentity.h"
#include "vek_point.h"

#include <limits>

namespace vek {

class VLTAngularConstraint;
class VLTLinearConstraint;
class VLTSimpleAngularConstraint;

/// A rope, a cloth or a soft body: point particles in world space, held together by constraints and moved by
/// the `VLTModule`. It has no elements, and so collides with nothing.
///
/// An object may fall asleep once no particle has moved more than its module's rest distance in a step for
/// the module's deactivation time; asleep, it stays where it is. An object that no module has watched that
/// long stays awake. An `Action` for it whose `canDeactivate` returns false keeps it awake in any case.
///
/// A particle's velocity is implicit in its last two positions. Indexes are not checked, and masses must be
/// positive; an infinite one is allowed. Snapshots and clones hold neither particles nor constraints.
class VEK_API VLTObject : public BoundedEntity {
    VEK_ITEM(VLTObject, BoundedEntity, 7002)

public:
    VLTObject() = default;
    VLTObject(const VLTObject&) = delete;
    VLTObject& operator=(const VLTObject&) = delete;
    ~VLTObject() override;

    /// Appends an active particle and returns its index. Without a previous position it is at rest.
    /// @{
    unsigned insertParticle(const Point& position, const Point& previousPosition, float mass);
    unsigned insertParticle(const Point& position, float mass) {
        return insertParticle(position, position, mass);
    }
    unsigned insertParticle(float x, float y, float z, float mass) { return insertParticle({x, y, z}, mass); }
    unsigned insertParticle(float x, float y, float z, float previousX, float previousY, float previousZ,
                            float mass) {
        return insertParticle({x, y, z}, {previousX, previousY, previousZ}, mass);
    }
    /// @}

    /// The last particle takes the index. The caller must remove or redirect the constraints of both.
    void removeParticle(unsigned i) { m_particles.removeAt(i); }

    unsigned getNumParticles() const { return m_particles.getCount(); }

    const Point& getParticlePosition(unsigned i) const { return m_particles[i].position; }
    void setParticlePosition(unsigned i, const Point& position) { m_particles[i].position = position; }
    void addToParticlePosition(unsigned i, const Vector& offset) { m_particles[i].position += offset; }

    const Point& getParticlePrevPosition(unsigned i) const { return m_particles[i].previousPosition; }
    void setParticlePrevPosition(unsigned i, const Point& position) {
        m_particles[i].previousPosition = position;
    }
    void addToParticlePrevPosition(unsigned i, const Vector& offset) {
        m_particles[i].previousPosition += offset;
    }

    /// `dt` is the time between the two positions: the length of the last step.
    /// @{
    Vector getParticleVelocity(unsigned i, float dt) const {
        return (getParticlePosition(i) - getParticlePrevPosition(i)) * (1 / dt);
    }
    void setParticleVelocity(unsigned i, const Vector& velocity, float dt) {
        setParticlePrevPosition(i, getParticlePosition(i) - velocity * dt);
    }
    /// @}

    /// Acts in addition to gravity, for one step.
    /// @{
    const Vector& getParticleAcceleration(unsigned i) const { return m_particles[i].acceleration; }
    void setParticleAcceleration(unsigned i, const Vector& value) { m_particles[i].acceleration = value; }
    void addToParticleAcceleration(unsigned i, const Vector& value) { m_particles[i].acceleration += value; }
    /// @}

    float getParticleMass(unsigned i) const { return 1 / m_particles[i].inverseMass; }
    float getParticleMassInverted(unsigned i) const { return m_particles[i].inverseMass; }
    void setParticleMass(unsigned i, float mass) { m_particles[i].inverseMass = 1 / mass; }

    /// An inactive particle neither falls nor keeps its velocity, but its constraints still pull it by its
    /// share of the mass. A particle of infinite mass takes no share: to pin a particle exactly where it is,
    /// make it both inactive and of infinite mass.
    /// @{
    bool getParticleIsActive(unsigned i) const { return m_particles[i].active; }
    void setParticleIsActive(unsigned i, bool active) { m_particles[i].active = active; }
    void toggleParticleIsActive(unsigned i) { setParticleIsActive(i, !getParticleIsActive(i)); }
    /// @}

    /// While set, these overrule the flags of the single particles or constraints.
    /// @{
    bool getAllParticlesAsActive() const { return m_allParticlesAsActive; }
    void setAllParticlesAsActive(bool all) { m_allParticlesAsActive = all; }
    bool getAllConstraintsAsActive() const { return m_allConstraintsAsActive; }
    void setAllConstraintsAsActive(bool all) { m_allConstraintsAsActive = all; }
    /// @}

    /// Takes ownership of the constraint and returns its index among those of its kind.
    /// @{
    unsigned insertLinearConstraint(VLTLinearConstraint* constraint);
    unsigned insertAngularConstraint(VLTAngularConstraint* constraint);
    unsigned insertSimpleAngularConstraint(VLTSimpleAngularConstraint* constraint);
    /// @}

    /// Hands the constraint back to the caller. The last one of its kind takes the index.
    /// @{
    VLTLinearConstraint* removeLinearConstraint(unsigned i);
    VLTAngularConstraint* removeAngularConstraint(unsigned i);
    VLTSimpleAngularConstraint* removeSimpleAngularConstraint(unsigned i);
    /// @}

    VLTLinearConstraint* getLinearConstraint(unsigned i) const { return m_linearConstraints[i]; }
    VLTAngularConstraint* getAngularConstraint(unsigned i) const { return m_angularConstraints[i]; }
    VLTSimpleAngularConstraint* getSimpleAngularConstraint(unsigned i) const {
        return m_simpleAngularConstraints[i];
    }

    unsigned getNumLinearConstraints() const { return m_linearConstraints.getCount(); }
    unsigned getNumAngularConstraints() const { return m_angularConstraints.getCount(); }
    unsigned getNumSimpleAngularConstraints() const { return m_simpleAngularConstraints.getCount(); }

    bool canDeactivate() const override;

protected:
    /// Advances the particles by `dt` and clears their accelerations. A `previousDt` of 0 is taken as `dt`.
    void integrate(float dt, float previousDt, float damping);

    /// Counts down the time left before the object may sleep while no particle moved more than `restDistance`
    /// in the last step of length `dt`, and sets it back to `deactivationTime` otherwise.
    void updateRest(float dt, float restDistance, float deactivationTime);

private:
    friend class VLTIterativeSolver;
    friend class VLTModule;

    struct Particle {
        Point position;
        Point previousPosition;
        Vector acceleration;
        float inverseMass = 1;
        bool active = true;
    };

    Array<Particle> m_particles;
    Array<VLTAngularConstraint*> m_angularConstraints;
    Array<VLTLinearConstraint*> m_linearConstraints;
    Array<VLTSimpleAngularConstraint*> m_simpleAngularConstraints;
    bool m_allParticlesAsActive = false;
    bool m_allConstraintsAsActive = false;
    unsigned m_moduleSlot = 0; ///< Where a module last put this object in its list.
    float m_timeToRest = std::numeric_limits<float>::infinity();
};

} // namespace vek
