#pragma once

#include <array>
#include <cstddef>

namespace vek {

/// The velocities that a drivetrain component read when its rows were last found solved, in an order of the
/// component's choosing. Other components may change them in later rounds of the same solve, and the rows
/// then hold only while every one of them is as it was, compared exactly.
///
/// A host's component may keep one too and ask it in `isSolved`, so that a later round solves it again once
/// another part has moved what it reads.
template <std::size_t count>
class VSolvedVelocities {
public:
    using Velocities = std::array<float, count>;

    /// Called whenever the component's rows have just been solved, as at the end of its `onSolve`, and when a
    /// step of length 0 keeps the last step's rows.
    void remember(const Velocities& velocities) { m_velocities = velocities; }
    /// A velocity that is not a number never holds.
    bool hold(const Velocities& velocities) const { return velocities == m_velocities; }

private:
    Velocities m_velocities{};
};

} // namespace vek
