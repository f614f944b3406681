#pragma once

#include "support/world.h"

namespace vek::test {

/// Runs a function in the interact stage of every step, where joints and detectors hand their rows over.
class RowSource : public Module {
public:
    explicit RowSource(std::function<void()> function) : m_function(std::move(function)) {}

private:
    void beforeInteract(float) override { m_function(); }

    std::function<void()> m_function;
};

/// Has `rows` solved in every step from now on, as they are.
inline void keepSolving(World& world, std::vector<RBConstraint*> rows) {
    world.add<RowSource>([&world, rows] {
        for (RBConstraint* row : rows)
            world.module->insertConstraint(row);
    });
}

inline void connect(RBConstraint& row, RigidBody* body1, RigidBody* body2, const Vector& axis) {
    row.setBody1(body1);
    row.setBody2(body2);
    row.setAxis1(axis);
    row.setAxis2(axis);
}

} // namespace vek::test
