#pragma once

#include "rigidbody/vek_aabboptimizedtree.h"
#include "rigidbody/vek_float4.h"
#include "vek_linesegment.h"
#include "vek_obb.h"

#include <bit>
#include <cstdint>

// The tests with which queries walk an `AABBOptimizedTree`.

namespace vek {

/// The stored box of a node as floats. The fourth lanes are finite, and mean nothing.
struct StoredBox {
    explicit StoredBox(const AABBOptimizedNode& node) {
        using Shorts = std::int16_t __attribute__((vector_size(16)));
        using Words = std::uint32_t __attribute__((vector_size(16)));

        // A field that is put in both halves of a lane is widened by a shift, with or without its sign.
        const auto fields = std::bit_cast<Shorts>(node);
        const Shorts rest = __builtin_shufflevector(fields, Shorts{}, 3, 4, 5, 6, 7, 8, 8, 8);
        const auto centres =
            std::bit_cast<Mask4>(__builtin_shufflevector(fields, fields, 0, 0, 1, 1, 2, 2, 3, 3));
        const auto extents =
            std::bit_cast<Words>(__builtin_shufflevector(rest, rest, 0, 0, 1, 1, 2, 2, 3, 3));
        centre = __builtin_convertvector(centres >> 16, Float4);
        extent = __builtin_convertvector(std::bit_cast<Mask4>(extents >> 16), Float4);
    }

    Float4 centre;
    Float4 extent;
};

/// The vector in three lanes and 0 in the fourth.
inline Float4 toLanes(const Tuple& tuple) {
    return Float4{tuple[0], tuple[1], tuple[2], 0};
}

/// `AABB::intersects` with the dequantized box, on all axes at once.
inline auto makeProbe(const AABBOptimizedTree& tree, const AABB& box) {
    return [centreStep = toLanes(tree.getCentreStep()), extentStep = toLanes(tree.getExtentStep()),
            centre = toLanes(box.getOrigin()),
            extent = toLanes(box.getExtent())](const AABBOptimizedNode& node) {
        const StoredBox stored(node);
        return !any(~(abs(stored.centre * centreStep - centre) <= stored.extent * extentStep + extent));
    };
}

inline auto makeProbe(const AABBOptimizedTree& tree, const OBB& box) {
    return
        [&tree, &box](const AABBOptimizedNode& node) { return box.intersects(tree.dequantizeAABB(&node)); };
}

/// A conservative slab test of a segment.
///
/// On each axis the segment is within a box for the fractions (centre - start ± extent) / motion. That is
/// linear in the stored centre and extent, so the dequantization folds into the coefficients. The fourth lane
/// is the range of fractions that is still of interest.
class SegmentProbe {
public:
    SegmentProbe(const AABBOptimizedTree& tree, const LineSegment& segment) {
        // Slabs are widened by more than the rounding errors here and in the test of a triangle.
        constexpr float relativeMargin = 16 * epsilon;
        // Stands in for no motion along an axis, which keeps all products finite.
        constexpr float leastMotion = 1e-18f;

        const Float4 start = toLanes(segment.getOrigin());
        const Float4 motion = toLanes(segment.getExtent());
        const Float4 rate = 1 / (abs(motion) < leastMotion ? splat(leastMotion) : motion);
        m_centreRate = toLanes(tree.getCentreStep()) * rate;
        m_extentRate = toLanes(tree.getExtentStep()) * abs(rate);
        m_start = start * rate;
        m_margin = relativeMargin * sum3(abs(start) + abs(motion)) * abs(rate);
        endAt(1);
    }

    /// Ignores what lies beyond this fraction from now on.
    void endAt(float fraction) {
        m_start[3] = -0.5f * fraction;
        m_margin[3] = 0.5f * fraction;
    }

    bool operator()(const AABBOptimizedNode& node) const {
        const StoredBox stored(node);
        const Float4 middle = stored.centre * m_centreRate - m_start;
        const Float4 reach = stored.extent * m_extentRate + m_margin;
        const auto later = [](Float4 a, Float4 b) { return a > b ? a : b; };
        const auto earlier = [](Float4 a, Float4 b) { return a < b ? a : b; };
        return fold(middle - reach, later) <= fold(middle + reach, earlier);
    }

private:
    template <typename Choose>
    static float fold(Float4 lanes, Choose choose) {
        lanes = choose(lanes, __builtin_shufflevector(lanes, lanes, 2, 3, 0, 1));
        return choose(lanes, __builtin_shufflevector(lanes, lanes, 1, 0, 3, 2))[0];
    }

    Float4 m_centreRate;
    Float4 m_extentRate;
    Float4 m_start;
    Float4 m_margin;
};

} // namespace vek
