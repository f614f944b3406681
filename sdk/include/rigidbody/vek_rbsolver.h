#pragma once

#include "vek_array.h"
#include "vek_set.h"

namespace vek {

class RBConstraint;
class RigidBody;
class RigidBodyModule;

/// Resolves the rows of a step and moves the bodies. The host hands one to the `RigidBodyModule`, which then
/// owns it; the library's own is the `HarvaneSolver`.
class VEK_API RBSolver {
    VEK_ALLOCATED(RBSolver)

public:
    virtual ~RBSolver() = default;

    /// `bodies` holds the active bodies, and the sleeping and static ones that `constraints` name.
    virtual void solve(const Set<RigidBody*>* bodies, const Array<RBConstraint*>* constraints, float dt) = 0;

    /// A body and the module have come to be in the same engine, or have ceased to be.
    /// @{
    virtual void bodyInserted(RigidBody*) {}
    virtual void bodyRemoved(RigidBody*) {}
    /// @}

    void setRigidBodyModule(RigidBodyModule* module) { m_module = module; }
    RigidBodyModule* getRigidBodyModule() { return m_module; }
    const RigidBodyModule* getRigidBodyModule() const { return m_module; }

protected:
    RBSolver() = default;
    RBSolver(const RBSolver&) = default;
    RBSolver& operator=(const RBSolver&) = default;

private:
    RigidBodyModule* m_module = nullptr;
};

} // namespace vek
