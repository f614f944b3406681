/*
 * Turns the solver's parameters and the time step into settings for a `HarvaneSystem`, which does
 * the solving and keeps its records from one step to the next. The setters only store a value and
 * republish it to the remote debugger, so a change takes effect at the next `solve`. Each solver
 * owns its system, and copies share parameters but no records.
 */
#include "rigidbody/vek_harvanesolver.h"

#include "rigidbody/vek_harvanesystem.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "vek_profiler.h"
#include "vek_remotedebug.h"

#include <numbers>

namespace vek {

namespace {

/// One sweep in this many relaxes the velocities after the move.
constexpr unsigned relaxingShare = 4;

} // namespace

HarvaneSolver::HarvaneSolver() : HarvaneSolver(Parameters()) {}

// Error reduction and rotation epsilon keep the defaults of `Parameters`.
HarvaneSolver::HarvaneSolver(FrictionModel frictionModel, unsigned maximumIterations, float tolerance)
    : HarvaneSolver(Parameters{
          .frictionModel = frictionModel, .tolerance = tolerance, .maximumIterations = maximumIterations}) {}

HarvaneSolver::HarvaneSolver(const Parameters& parameters)
    : m_parameters(parameters), m_system(VEK_NEW HarvaneSystem) {
    createDBGInformation();
}

HarvaneSolver::HarvaneSolver(const HarvaneSolver& other)
    : RBSolver(other), m_parameters(other.m_parameters), m_system(VEK_NEW HarvaneSystem) {
    createDBGInformation();
}

HarvaneSolver& HarvaneSolver::operator=(const HarvaneSolver& other) {
    if (this != &other) {
        RBSolver::operator=(other);
        m_parameters = other.m_parameters;
        // The records describe the other solver's last step, so this one starts again without any;
        // fast friction then finds no contacts to act on until a solve has run.
        m_system.reset(VEK_NEW HarvaneSystem);
    }
    return *this;
}

HarvaneSolver::~HarvaneSolver() {
    RemoteDebug::removeObject(this);
}

void HarvaneSolver::createDBGInformation() const {
    RemoteDebug::createObject(this, DebugObjectType::Generic, "HarvaneSolver");
    VEK_PUBLISH(this, "Friction Model", static_cast<unsigned>(m_parameters.frictionModel));
    VEK_PUBLISH(this, "Tolerance", m_parameters.tolerance);
    VEK_PUBLISH(this, "Maximum Iterations", m_parameters.maximumIterations);
    VEK_PUBLISH(this, "Error Reduction", m_parameters.errorReduction);
    VEK_PUBLISH(this, "Rotation Epsilon", m_parameters.rotationEpsilon);
}

void HarvaneSolver::setFrictionModel(FrictionModel model) {
    m_parameters.frictionModel = model;
    VEK_REPUBLISH(this, "Friction Model", static_cast<unsigned>(model));
}

void HarvaneSolver::setTolerance(float tolerance) {
    m_parameters.tolerance = tolerance;
    VEK_REPUBLISH(this, "Tolerance", tolerance);
}

void HarvaneSolver::setMaximumIterations(unsigned iterations) {
    m_parameters.maximumIterations = iterations;
    VEK_REPUBLISH(this, "Maximum Iterations", iterations);
}

void HarvaneSolver::setErrorReduction(float rate) {
    m_parameters.errorReduction = rate;
    VEK_REPUBLISH(this, "Error Reduction", rate);
}

void HarvaneSolver::setRotationEpsilon(float epsilon) {
    m_parameters.rotationEpsilon = epsilon;
    VEK_REPUBLISH(this, "Rotation Epsilon", epsilon);
}

void HarvaneSolver::solve(const Set<RigidBody*>* bodies, const Array<RBConstraint*>* constraints, float dt) {
    const ProfilerScope scope(ProfilerTask::Harvane);
    const RigidBodyModule* module = getRigidBodyModule();
    // At least one sweep runs, even for a maximum of zero. Of 20 sweeps 5 relax and 15 move the
    // bodies; below 4 the division gives no relaxing sweeps.
    const unsigned sweepCount = std::max(m_parameters.maximumIterations, 1u);
    // With a step of 0.02 the error reduction is capped at 50, which removes the whole error in
    // one step. A step of zero skips both divisions by `dt`.
    m_system->configure({
        .dt = dt,
        .frictionModel = m_parameters.frictionModel,
        .sweepCount = sweepCount,
        .relaxingSweepCount = sweepCount / relaxingShare,
        .tolerance = m_parameters.tolerance,
        // A correction larger than the error would overshoot it.
        .errorReduction =
            dt > 0 ? std::min(m_parameters.errorReduction, 1 / dt) : m_parameters.errorReduction,
        .spinAllowance = dt > 0 ? m_parameters.rotationEpsilon / dt : 2 * std::numbers::pi_v<float>,
        .collisionEpsilon = module ? module->getCollisionEpsilon() : 0,
        .restSpeed = module ? module->getRestVelocity() : 0,
    });

    // Fast friction works on the contacts and impulses of the last solve, so it must come before
    // `solve` replaces them, and after `configure`, whose time step it reads.
    if (m_parameters.frictionModel == FrictionModel::Fast)
        m_system->applyFastFriction(*constraints);
    m_system->solve(*bodies, *constraints);
}

// Clears the body's record, so that fast friction skips its contacts in the next step. The record
// is found through the body's own solver data, so the body must still exist here.
void HarvaneSolver::bodyRemoved(RigidBody* body) {
    m_system->forget(body);
}

} // namespace vek
