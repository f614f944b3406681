#pragma once

#include "vek_array.h"

namespace vek {

class VLTModule;
class VLTObject;

/// Moves the particles of freshly integrated objects so that their constraints hold.
class VEK_API VLTSolver {
    VEK_ALLOCATED(VLTSolver)

public:
    virtual ~VLTSolver() = default;

    virtual void solve(const Array<VLTObject*>* objects) = 0;

    /// The module that was last given this solver.
    VLTModule* getVLTModule() const { return m_module; }
    void setVLTModule(VLTModule* module) { m_module = module; }

protected:
    VLTSolver() = default;
    VLTSolver(const VLTSolver&) = default;
    VLTSolver& operator=(const VLTSolver&) = default;

private:
    VLTModule* m_module = nullptr;
};

} // namespace vek
