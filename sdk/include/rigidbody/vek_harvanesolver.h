#pragma once

#include "rigidbody/vek_rbsolver.h"

#include <memory>

namespace vek {

class HarvaneSystem;

/// A sequential-impulse solver: projected Gauss-Seidel, started from a share of each row's last impulse: half
/// for a row that only pushes, as a contact or a limit does, and 0.65 of it for one that also pulls. A
/// contact whose bodies struck each other, faster than the module's rest velocity, in the last solve starts
/// from nothing, so that it does not throw back what it has stopped.
///
/// A solve sweeps the rows a fixed number of times: for each body, first the rows that only push, then those
/// that also pull, each in their order. Three rows that hold one point on another body along three axes at
/// right angles, with no bound on their impulses, as a ball joint's do, are solved together, as the one
/// constraint that they are; their impulses are still reported along their axes. All sweeps but the last
/// quarter of them, rounded down, move the bodies: each of them but the first follows a share of the bodies'
/// accelerations (a single one follows them all), and the active bodies move at the velocities that they
/// leave. The last quarter relax the velocities to what the rows ask for without correcting their errors, so
/// that a correction moves the bodies but leaves them no speed: bodies pushed out of an overlap, or back onto
/// a joint, end the step as if it had not been needed. With fewer than four sweeps none relaxes, and the
/// bodies keep the speed of their corrections. Where a body touches one at least 20 times as heavy, each
/// sweep of the rows of their group is made again: in all once for every 10 in the largest such ratio, and
/// at most 16 times. There is no gyroscopic term. Sleeping bodies lend their mass to a row but stand still.
///
/// A contact whose bodies are still apart lets them close the gap within the step, and no further. Those that
/// meet within the step, or touch already, and approach faster than the module's rest velocity, part at the
/// restitution times the speed of their approach. Bodies that overlap are moved apart at the error
/// reduction. Those that rest, within the module's collision epsilon of touching and approaching no faster
/// than its rest velocity, close their gap at the error reduction too, and never further than the gap.
class VEK_API HarvaneSolver : public RBSolver {
    VEK_ALLOCATED(HarvaneSolver)

public:
    enum class FrictionModel : unsigned {
        None = 0,
        /// One more row for each sliding contact, along the direction in which it slides over the other
        /// surface, measured against the contact's relative surface velocity.
        OneDirection = 1,
        /// Two more rows for each contact, along a fixed pair of tangents.
        TwoDirections = 2,
        /// No rows: at the start of the next solve, one impulse for each contact, or for each flat set of
        /// contacts between two bodies, bounded by the normal impulses of the last solve. It opposes the slip
        /// that the step will have, with its accelerations and the turning of bodies that the solver does not
        /// move, so bodies hold on slopes and on turning platforms. The cheapest model. A contact gets no
        /// friction in the first step in which it pushes.
        Fast = 3,
    };

    HarvaneSolver();
    HarvaneSolver(FrictionModel frictionModel, unsigned maximumIterations, float tolerance);

    /// A copy has the parameters and the module of the original, and no memory of its last solve.
    HarvaneSolver(const HarvaneSolver& other);
    HarvaneSolver& operator=(const HarvaneSolver& other);

    ~HarvaneSolver() override;

    void solve(const Set<RigidBody*>* bodies, const Array<RBConstraint*>* constraints, float dt) override;
    void bodyRemoved(RigidBody* body) override;

    void setFrictionModel(FrictionModel model);
    FrictionModel getFrictionModel() const { return m_parameters.frictionModel; }

    /// A sweep leaves a row alone whose relative velocity is this close to its target.
    void setTolerance(float tolerance);
    float getTolerance() const { return m_parameters.tolerance; }

    /// The number of sweeps in every solve; there is no early exit. 0 counts as 1.
    void setMaximumIterations(unsigned iterations);
    unsigned getMaximumIterations() const { return m_parameters.maximumIterations; }

    /// The rate, per second, at which a row's error becomes target velocity. In a step longer than its
    /// inverse, a row corrects the whole error and no more.
    void setErrorReduction(float rate);
    float getErrorReduction() const { return m_parameters.errorReduction; }

    /// The most, in radians per step, by which the sweeps of one solve raise a body's spin about each of its
    /// own axes. Fast friction has the same allowance again.
    void setRotationEpsilon(float epsilon);
    float getRotationEpsilon() const { return m_parameters.rotationEpsilon; }

private:
    struct Parameters {
        FrictionModel frictionModel = FrictionModel::Fast;
        float tolerance = 0.01f;
        unsigned maximumIterations = 20;
        float errorReduction = 20;
        float rotationEpsilon = 0.04f;
    };

    explicit HarvaneSolver(const Parameters& parameters);

    void createDBGInformation() const;

    Parameters m_parameters;
    std::unique_ptr<HarvaneSystem> m_system;
};

} // namespace vek
