#pragma once

#include "vek_array.h"
#include "vek_event.h"

namespace vek {

class RBConstraint;
class RigidBody;

/// Announces the rows that are about to be solved. The handler may change, add and remove rows, and must not
/// keep the event.
class VEK_API RBSolveConstraintsEvent : public Event {
    VEK_ITEM(RBSolveConstraintsEvent, Event, 2022)

public:
    RBSolveConstraintsEvent() = default;
    RBSolveConstraintsEvent(Array<RBConstraint*>* constraints, Item* source)
        : m_constraints(constraints), m_source(source) {}

    Array<RBConstraint*>* getConstraints() const { return m_constraints; }

    /// The module or the body whose handler is being called.
    Item* getSource() const { return m_source; }

    /// Appends the rows of this step that name `body`.
    void getAllConstraints(RigidBody* body, Array<RBConstraint*>* out) const;

    /// Appends the rows of the body's active joints, which it asks rather than searching the step's rows.
    void getJointConstraints(RigidBody* body, Array<RBConstraint*>* out) const;

    /// Likewise the contacts of the active collision detectors of the body's elements.
    void getContactConstraints(RigidBody* body, Array<RBConstraint*>* out) const;

private:
    Array<RBConstraint*>* m_constraints = nullptr;
    Item* m_source = nullptr;
};

} // namespace vek
