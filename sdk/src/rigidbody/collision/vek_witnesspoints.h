#pragma once

#include "vek_frame.h"

#include <optional>

namespace vek {

/// The share of the collision epsilon by which each closest point is lifted off its shape towards the other.
inline constexpr float witnessLiftShare = 0.25f;

/// The closest points of two convex shapes in world space, as a contact manager wants them: each is lifted
/// off its shape by a quarter of the collision epsilon, so that they meet when the shapes are half of it
/// apart.
struct WitnessPoints {
    Point onA;
    Point onB;
    /// From A to B.
    Direction normal;
};

/// Reads them from a `GjkContext` that was run with these frames. Shapes without a gap have none.
template <typename Context>
std::optional<WitnessPoints> findWitnessPoints(const Context& gjk, const Frame& frameA, const Frame& frameB,
                                               float collisionEpsilon) {
    const Direction normal(gjk.getSeparationVector());
    if (!(normal.getOriginalLength() > 0))
        return std::nullopt;

    Point onA;
    Point onB;
    gjk.computeWitnessPoints(Context::s_bits, onA, onB);
    const Vector lift = normal * (witnessLiftShare * collisionEpsilon);
    return WitnessPoints{frameA.transformToParent(onA) + lift, frameB.transformToParent(onB) - lift, normal};
}

} // namespace vek
