#pragma once

#include "vek_array.h"
#include "vek_module.h"

#include <memory>

namespace vek {

class VLTObject;
class VLTSolver;

/// Integrates the engine's active `VLTObject`s once per step, before the interactions run, and has its solver
/// relax their constraints. A step of length 0 only relaxes. It rounds to nearest while it does: rounding
/// toward zero, as the rest of the step does, would pull each particle toward the world's origin a little at
/// every correction, and a moving body would lose momentum.
///
/// The module may be inserted before or after the objects. See `VLTObject` on keeping them awake.
class VEK_API VLTModule : public Module {
    VEK_ITEM(VLTModule, Module, 7001)

public:
    /// Takes ownership of the solver. Without one, constraints have no effect.
    explicit VLTModule(VLTSolver* solver = nullptr);
    ~VLTModule() override;

    /// Takes ownership of the solver, which may be null. The previous one belongs to the caller again.
    void setSolver(VLTSolver* solver);
    VLTSolver* getSolver() const { return m_solver.get(); }

    /// The fraction of its velocity that a particle loses per second.
    float getDamping() const { return m_damping; }
    void setDamping(float damping) { m_damping = damping; }

    /// The seconds for which an object must rest before it may sleep.
    float getDeactivationTimer() const { return m_deactivationTimer; }
    void setDeactivationTimer(float seconds) { m_deactivationTimer = seconds; }

    /// The distance that no particle of a resting object moves in a step.
    float getRestDistance() const { return m_restDistance; }
    void setRestDistance(float distance) { m_restDistance = distance; }

    unsigned getNumberOfActiveObjects() const { return m_activeObjects.getCount(); }
    VLTObject* getActiveObject(unsigned index) const { return m_activeObjects[index]; }

    void onInsert() override;
    void onRemove() override;
    void beforeSimulate(float dt) override;
    void beforeInteract(float dt) override;
    void onEntityActivated(Entity* entity) override;
    void onEntityDeactivated(Entity* entity) override;

private:
    bool isAtItsSlot(const VLTObject* object) const;

    float m_damping = 0.001f;
    float m_deactivationTimer = 0.5f;
    float m_restDistance = 0.001f;
    std::unique_ptr<VLTSolver> m_solver;
    bool m_firstStep = true;
    Array<VLTObject*> m_activeObjects;
    float m_previousTimeStep = 0;
};

} // namespace vek
