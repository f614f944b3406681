#pragma once

#include "rigidbody/vek_rbcontactconstraint.h"
#include "vek_array.h"
#include "vek_module.h"
#include "vek_pool.h"
#include "vek_set.h"

#include <memory>

namespace vek {

class EventHandler;
class ItemWatch;
class MaterialTable;
class RBContactEvent;
class RBMaterial;
class RBSolver;

/// Makes the rigid bodies of an engine collide and move.
///
/// During the interact stage of a step, joints and collision detectors hand their rows to the module, which
/// then has them solved and reports the contacts. It also holds the parameters that all bodies share, mixes
/// materials, and brings the rigid-body classes to snapshots and scene files. Insert it before the bodies:
/// those that overlap already get no collision detector.
class VEK_API RigidBodyModule : public Module {
    VEK_ITEM(RigidBodyModule, Module, 2019)

public:
    /// How the nominal values of two materials combine, for pairs without values of their own.
    enum class MaterialOperation : unsigned { Sum = 0, Product = 1, Average = 2 };

    /// The module owns `solver`. Without one it collects and reports rows, but nothing moves.
    explicit RigidBodyModule(RBSolver* solver = nullptr);
    RigidBodyModule(const RigidBodyModule&) = delete;
    RigidBodyModule& operator=(const RigidBodyModule&) = delete;
    ~RigidBodyModule() override;

    RBSolver* getSolver() const { return m_solver.get(); }

    /// A static body to which joints can fix others. It is inserted into the engine on first use, and
    /// destroyed when the module is removed. Null while the module is in no engine. The joints to it stay
    /// in the engine without it: that body of theirs is null, and they hold and block nothing.
    RigidBody* getWorldAnchor();

    /// The distance within which surfaces are in contact; also the margin of every element's box. It is 0.02
    /// at first. Contacts hold surfaces about half of it apart, so spheres and boxes come to rest 7 to 10 mm
    /// above a floor whatever their size, and a ball rolls about a point that far below its surface.
    void setCollisionEpsilon(float epsilon);
    float getCollisionEpsilon() const { return m_collisionEpsilon; }

    /// The fraction of its velocity that a body loses in a second, compounded over the steps: 0.1 at first,
    /// so a body that nothing else slows keeps 90% of its speed after a second and 81% after two.
    /// @{
    void setLinearDamping(float damping);
    void setAngularDamping(float damping);
    float getLinearDamping() const { return m_linearDamping; }
    float getAngularDamping() const { return m_angularDamping; }
    /// @}

    /// Always 0: damping uses the two values above.
    /// @{
    float getLinearDampingFactor() const { return 0; }
    float getAngularDampingFactor() const { return 0; }
    /// @}

    /// The seconds for which a body must rest before it may sleep.
    void setDeactivationTimer(float seconds);
    float getDeactivationTimer() const { return m_deactivationTimer; }

    /// The kinetic energy per unit mass below which a body rests, unless it has a threshold of its own.
    void setDeactivationThreshold(float threshold);
    float getDeactivationThreshold() const { return m_deactivationThreshold; }

    /// Whether collision detectors give their contacts back when their bodies fall asleep.
    void setDeactivationFlushing(bool flushing);
    bool getDeactivationFlushing() const { return m_deactivationFlushing; }

    /// Up to this relative speed, friction is static and contacts do not bounce.
    void setRestVelocity(float speed);
    float getRestVelocity() const { return m_restVelocity; }

    /// Friction mixes by product and restitution by sum unless set otherwise: 0.3 and 0.2 bounce at 0.5.
    /// Whatever the operation, and for explicit pairs too, a contact's restitution is at most 1.
    void setFrictionOperation(MaterialOperation operation);
    void setRestitutionOperation(MaterialOperation operation);
    MaterialOperation getFrictionOperation() const { return m_frictionOperation; }
    MaterialOperation getRestitutionOperation() const { return m_restitutionOperation; }

    /// Gives a pair of materials, in either order, values that replace the mix of their nominal ones.
    void setMaterialProperties(RBMaterial* material1, RBMaterial* material2, float dynamicFriction,
                               float staticFriction, float restitution);
    void unsetMaterialProperties(RBMaterial* material1, RBMaterial* material2);

    /// The values for a contact between two materials, with the restitution capped at 1. Null mixes as a
    /// material whose values are all 0.
    void getMaterialProperties(const RBMaterial* material1, const RBMaterial* material2,
                               float* dynamicFriction, float* staticFriction, float* restitution) const;

    /// Receives an `RBSolveConstraintsEvent` before each solve, ahead of the bodies' handlers.
    void setConstraintEventHandler(EventHandler* handler) { m_constraintEventHandler = handler; }
    EventHandler* getConstraintEventHandler() const { return m_constraintEventHandler; }

    /// Receives every `RBContactEvent`, after the handlers of its two bodies.
    void setContactEventHandler(EventHandler* handler) { m_contactEventHandler = handler; }
    EventHandler* getContactEventHandler() const { return m_contactEventHandler; }

    /// Receives an `RBMotionEvent` for every awake dynamic body in every step.
    void setMotionEventHandler(EventHandler* handler) { m_motionEventHandler = handler; }
    EventHandler* getMotionEventHandler() const { return m_motionEventHandler; }

    /// A row from the pool, as its last user left it.
    RBContactConstraint* createContactConstraint();

    /// A row from the pool, reset, between the bodies of the two elements and with their materials mixed.
    RBContactConstraint* createContactConstraint(RBElement* element1, RBElement* element2);

    /// Returns a row to the pool.
    void destroyContactConstraint(RBContactConstraint* contact);

    /// Adds a row, which stays its owner's, to the current step.
    void insertConstraint(RBConstraint* constraint) { m_constraints.append(constraint); }
    void removeConstraint(RBConstraint* constraint);

    /// The rows collected for the current step. Empty from the solve until the next interact stage.
    Array<RBConstraint*>* getConstraints() { return &m_constraints; }

    /// The rows of the last solve, in the order of their contact events: first, last, last but one, and so
    /// on. Rows whose owners have gone since are still listed, and must not be used.
    const Array<RBConstraint*>& getSolvedConstraints() const { return m_solvedConstraints; }

    /// Finds the nearest hit of a ray on the bodies of the engine, in world space.
    ///
    /// Any output may be null, and none is written on a miss. The two data words are the geometry's: for a
    /// mesh, the triangle's index and its extra data. A null filter passes every body; types are those of
    /// `Entity::getType`. A body inserted since the last step is hit where it is. Elements are culled by
    /// their boxes of the last step, which allow for the motion of a step, so a body moved by hand since then
    /// needs `Engine::commit` before it can be hit where it has gone.
    bool raycast(const Point& origin, const Direction& direction, RigidBody** body, Point* point = nullptr,
                 Direction* normal = nullptr, const Array<int>* includeTypes = nullptr,
                 const Array<int>* excludeTypes = nullptr, const Array<RigidBody*>* includeBodies = nullptr,
                 const Array<RigidBody*>* excludeBodies = nullptr, RBElement** element = nullptr,
                 int* geometryData1 = nullptr, int* geometryData2 = nullptr) const;

    Item* createInstanceOf(unsigned classID) override;

    void onInsert() override;
    void onRemove() override;
    void afterInteract(float dt) override;
    void onItemInserted(Item* item) override;
    void onItemRemoved(Item* item) override;
    void onEntityActivated(Entity* entity) override;
    void onEntityDeactivated(Entity* entity) override;

protected:
    /// Announces the module, its parameters, its pool and its solver to the debugger.
    virtual void createDBGInformation();

    /// Both do nothing in an engine without a `ReaderModule`.
    /// @{
    void registerTagReaders();
    void unregisterTagReaders();
    /// @}

private:
    friend class RBElement;
    friend class RigidBody;

    /// Remembers the last power it was asked for. In a step every body of the module raises the same base
    /// to the same exponent when it damps its motion, and the power is slow to compute.
    class PowerMemo {
    public:
        float raise(float base, float exponent);

    private:
        float m_base = 1;
        float m_exponent = 0;
        float m_power = 1;
    };

    void registerDetectors();
    void unregisterDetectors();

    /// What is due when an item and the module come to share an engine, whichever was there first, and when
    /// they part.
    void adopt(Item* item);
    void release(Item* item);
    void detachFromAnchor();

    void withdrawRowsOf(const RigidBody* body);
    void withdrawContactsOf(const RBElement* element);

    void solveRows(float dt, const ItemWatch& self);
    void gatherSolverBodies(Set<RigidBody*>& bodies) const;
    void announceSolve(EventHandler* handler, Item* source);
    void announceSolveToBodies(const Set<RigidBody*>& bodies, const ItemWatch& self);
    void reportSolvedRows(const ItemWatch& self);
    void reportContact(const RBContactConstraint& contact, const ItemWatch& self);
    void trimContactPool();

    Array<RBConstraint*> m_constraints;
    Array<RBConstraint*> m_solvedConstraints;
    Set<RigidBody*> m_activeBodies;
    Pool<RBContactConstraint> m_contactPool;
    std::unique_ptr<RBSolver> m_solver;
    std::unique_ptr<MaterialTable> m_materialTable;
    RigidBody* m_worldAnchor = nullptr;

    /// The contact event that is being delivered; null once a handler has removed what it names.
    const RBContactEvent* m_reportedEvent = nullptr;

    EventHandler* m_constraintEventHandler = nullptr;
    EventHandler* m_contactEventHandler = nullptr;
    EventHandler* m_motionEventHandler = nullptr;

    float m_collisionEpsilon = 0.02f;
    float m_linearDamping = 0.1f;
    float m_angularDamping = 0.1f;
    float m_deactivationTimer = 0.5f;
    float m_deactivationThreshold = 0.05f;
    float m_restVelocity = 0.3f;
    MaterialOperation m_frictionOperation = MaterialOperation::Product;
    MaterialOperation m_restitutionOperation = MaterialOperation::Sum;
    bool m_deactivationFlushing = false;
    PowerMemo m_linearDampingPower;
    PowerMemo m_angularDampingPower;
};

} // namespace vek
