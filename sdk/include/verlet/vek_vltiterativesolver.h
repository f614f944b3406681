#pragma once

#include "verlet/vek_vltsolver.h"

namespace vek {

/// Relaxes the constraints of each object one after the other. An iteration relaxes the folds and angles,
/// then the links, each kind in two passes: over the constraints with even and then with odd indexes. It
/// allocates nothing, and needs neither a module nor an engine.
///
/// Inactive particles are moved like any other, particles of infinite mass never, and soft constraints are
/// ignored. A linear constraint moves both its particles along their offset by their inverse masses, keeping
/// their centre of mass: a stiff one comes to its rest length in one relaxation. An angle is corrected
/// by at most 1.5 radians at a time. An angle moves all its particles by their inverse masses, a fold its
/// axis too, keeping momentum and angular momentum while none of them is of infinite mass: a small error
/// closes in one relaxation, a large one over several. Since the apex or the axis moves with the tips, the
/// correction also changes the lengths of the arms, to first order; links must hold them. Where an arm of a
/// fold passes through its axis, the fold's angle jumps by half a turn, and turning it back can add energy;
/// so can an axis that grows short beside its arms.
class VEK_API VLTIterativeSolver : public VLTSolver {
public:
    void solve(const Array<VLTObject*>* objects) override;

    /// One at first, which leaves a rope of many links stretching under its own weight, the more the longer
    /// it is; more iterations hold it to its length.
    unsigned getMaximumIterations() const { return m_maximumIterations; }
    void setMaximumIterations(unsigned iterations) { m_maximumIterations = iterations; }

    /// An object is left early while all errors met so far in this `solve` are below these. One larger error
    /// therefore earns that object and all later ones the maximum number of iterations.
    /// @{
    float getMaximumAngularError() const { return m_maximumAngularError; }
    void setMaximumAngularError(float radians) { m_maximumAngularError = radians; }
    float getMaximumLinearError() const { return m_maximumLinearError; }
    void setMaximumLinearError(float length) { m_maximumLinearError = length; }
    /// @}

    /// The passes, two to an iteration, that were made on the last object solved.
    unsigned getNumberOfIterations() const { return m_numberOfIterations; }

    /// The largest error that the last `solve` met, not what it left; -1 if it met no such constraint.
    /// @{
    float getAngularError() const { return m_angularError; }
    float getLinearError() const { return m_linearError; }
    /// @}

private:
    static constexpr float noError = -1;

    void solveInterlaced(const VLTObject& object);

    unsigned m_maximumIterations = 1;
    float m_maximumAngularError = 0.0001f;
    float m_maximumLinearError = 0.0001f;
    unsigned m_numberOfIterations = 0;
    float m_angularError = noError;
    float m_linearError = noError;
};

} // namespace vek
