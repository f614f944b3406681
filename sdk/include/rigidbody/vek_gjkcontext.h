#pragma once

#include "rigidbody/vek_gjksimplex.h"
#include "rigidbody/vek_gjksupport.h"
#include "rigidbody/vek_rbboxgeometry.h"
#include "rigidbody/vek_rbcapsulegeometry.h"
#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"
#include "rigidbody/vek_rbspheregeometry.h"
#include "vek_frame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vek {

/// An iteration limit for a query on `polyhedron` of `stepsPerVertex` steps for each of its vertices, but
/// never fewer than eight: the search may drop a vertex and take it up again, so that even a tetrahedron can
/// need more than four steps to enclose a point.
inline int gjkIterationLimit(const RBConvexPolyhedronGeometry& polyhedron, int stepsPerVertex) {
    constexpr int leastIterationLimit = 8;
    return std::max(stepsPerVertex * static_cast<int>(polyhedron.getVertexCount()), leastIterationLimit);
}

/// The distance, overlap and cast queries between two convex shapes, by the Gilbert-Johnson-Keerthi method.
///
///     const GjkContext<A, B> gjk(frameA, frameB, &a, &b, hintA, hintB, maxIterations, true);
///     hintA = gjk.s_hintA;
///     if (!gjk.overlaps())
///         gap = gjk.getSeparationVector();
///
/// It works on the Minkowski difference B − A in the coordinates of B, and sees the shapes only through their
/// support mappings (see `GjkSupport`). The object holds nothing: the state of a query is static, one set for
/// each pair of types, so two contexts of the same pair must never be alive at once. Nothing is allocated.
///
/// So that its state exists only once, a pair is declared beside its shapes, and defined in one source file:
///
///     extern template class VEK_API GjkContext<A, B>;
///     template class GjkContext<A, B>;
template <typename A, typename B>
class GjkContext {
public:
    using ShapeA = typename GjkSupport<A>::Shape;
    using ShapeB = typename GjkSupport<B>::Shape;
    using HintA = typename GjkSupport<A>::Hint;
    using HintB = typename GjkSupport<B>::Hint;

    /// Loads a query and, with `runNow`, finds the distance at once. The search starts along the line between
    /// the two hints. A hint that is no vertex of its polyhedron counts as vertex 0.
    GjkContext(const Frame& frameA, const Frame& frameB, const ShapeA* shapeA, const ShapeB* shapeB,
               HintA hintA, HintB hintB, int maxIterations, bool runNow);
    GjkContext(const GjkContext&) = delete;
    GjkContext& operator=(const GjkContext&) = delete;
    ~GjkContext() { --s_nesting; }

    /// Shapes less than a thousandth of a unit apart count as overlapping.
    bool overlaps() const { return s_bits == GjkSimplex::full; }

    /// From the closest point of A to that of B, in the space that the frames are given in. Zero on overlap.
    Vector getSeparationVector() const {
        return overlaps() ? Vector() : s_frameB.transformToParent(s_closest);
    }

    /// The point of B − A that the simplex `mask` stands for, in the coordinates of B.
    Vector computeVector(int mask) const { return s_simplex.computeVector(slotsOf(mask)); }

    /// The closest points for the simplex `mask`, normally `s_bits`, each in the coordinates of its own
    /// shape.
    void computeWitnessPoints(int mask, Point& pointA, Point& pointB) const {
        pointA = interpolate(slotsOf(mask), s_supportA);
        pointB = interpolate(slotsOf(mask), s_supportB);
    }

    /// Inserts the features of A that make up the final simplex into a `Set`.
    template <typename FeatureSet>
    void getSimplexFeatures(FeatureSet& features) const {
        for (int slot = 0; slot < GjkSimplex::slotCount; ++slot) {
            if (GjkSimplex::holds(slotsOf(s_bits), slot))
                features.insert(s_supportA[slot]);
        }
    }

    /// Moves A along `direction` until it touches B, in a context made without `runNow`. The hints must be
    /// points of their shapes.
    ///
    /// A hit gives the distance travelled, at most `maxLength`, the point of contact, and the outward normal
    /// of B there; a miss writes nothing. Any output may be null. The normal is *not* of unit length, and has
    /// the components 0 when the shapes overlap from the start. A hit is reported only where the shapes come
    /// within the kernel's tolerance of each other, and the cast then closes in to half a thousandth of a
    /// unit where a few more steps can take it. `maxIterations` is a budget: past it, the cast goes on
    /// while it still comes closer, up to a hundred iterations (or `maxIterations`, where that is more), and
    /// one that ends with the shapes apart is a miss. A step that starts the search again from an enclosing
    /// simplex is not counted.
    bool rayCast(const Direction& direction, float* length, Point* point, Direction* normal, float maxLength);

    /// A whole cast in one call. Unlike `rayCast`, it needs a hit strictly before `maxLength` and normalizes
    /// the normal, so a cast that starts in overlap reports the zero direction. A hit clears the data words.
    static bool cast(const Direction& direction, const Frame& frameA, const Frame& frameB,
                     const ShapeA* shapeA, const ShapeB* shapeB, HintA hintA, HintB hintB, int maxIterations,
                     float maxLength, float* length, Point* point, Direction* normal,
                     std::intptr_t* data1 = nullptr, int* data2 = nullptr, int* data3 = nullptr);

    /// The final simplex of the last distance query, as a `GjkSimplex` mask. It is `GjkSimplex::full` on
    /// overlap, and 0 when nothing was run or the input was degenerate.
    static int s_bits;

    /// The features that the last support call found: the best hints for the next query of the same shapes.
    static HintA s_hintA;
    static HintB s_hintB;

private:
    /// Bounds the squared distance left to gain in a distance query, and left to travel in a cast.
    static constexpr float tolerance = 100 * epsilon;
    static constexpr float touchingDistance = 0.001f;
    /// The iterations up to which a cast that still comes closer may run past its limit.
    static constexpr int leastCastIterations = 100;
    /// A cast that has come within the tolerance goes on, for at most `castRefinements` steps, until it is
    /// this close.
    static constexpr float castAccuracy = 5e-4f;
    static constexpr int castRefinements = 8;

    static constexpr bool sharesCoordinates = std::is_same_v<B, GjkFixedPoint>;

    /// A caller's hint may have outlived a reload of the shape.
    template <typename Shape, typename Hint>
    static Hint checkHint(const Shape* shape, const Hint& hint) {
        if constexpr (requires { shape->checkHint(hint); })
            return shape->checkHint(hint);
        else
            return hint;
    }

    static void placeShapes(const Frame& frameA, const Frame& frameB);
    static int run();

    /// Records the slots that reach the origin, which need not be all four, and returns the mask of overlap.
    static int overlapAt(int mask) {
        s_overlapSlots = mask;
        return GjkSimplex::full;
    }
    static int slotsOf(int mask) { return mask == GjkSimplex::full ? s_overlapSlots : mask; }

    /// The point of B − A that is farthest along −v. It moves both hints there.
    static Vector support(const Vector& v) {
        s_hintA = GjkSupport<A>::find(s_shapeA, sharesCoordinates ? v : s_relativeFrame.transformToLocal(v),
                                      s_hintA);
        s_hintB = GjkSupport<B>::find(s_shapeB, -v, s_hintB);
        return minkowskiPoint(s_hintA, s_hintB);
    }

    static Vector minkowskiPoint(const Point& pointA, const Point& pointB) {
        return pointB - (sharesCoordinates ? pointA : s_relativeFrame.transformToParent(pointA));
    }

    static void keepFeatures(int slot) {
        s_supportA[slot] = s_hintA;
        s_supportB[slot] = s_hintB;
    }

    template <typename Hint>
    static Point interpolate(int mask, const Hint (&features)[GjkSimplex::slotCount]) {
        Vector positions[GjkSimplex::slotCount];
        for (int slot = 0; slot < GjkSimplex::slotCount; ++slot) {
            if (GjkSimplex::holds(mask, slot)) {
                const Point position = features[slot];
                positions[slot] = Vector(position);
            }
        }
        return Point(s_simplex.interpolate(mask, positions));
    }

    static const ShapeA* s_shapeA;
    static const ShapeB* s_shapeB;
    static Frame s_frameA;
    static Frame s_frameB;
    static Frame s_relativeFrame; ///< Frame A within frame B.
    static GjkSimplex s_simplex;
    static HintA s_supportA[GjkSimplex::slotCount]; ///< The features behind each vertex of the simplex.
    static HintB s_supportB[GjkSimplex::slotCount];
    static int s_overlapSlots;
    static Vector s_closest; ///< `computeVector(s_bits)`, as the search found it.
    static int s_maxIterations;
    static int s_nesting; ///< The number of live contexts.
};

template <typename A, typename B>
GjkContext<A, B>::GjkContext(const Frame& frameA, const Frame& frameB, const ShapeA* shapeA,
                             const ShapeB* shapeB, HintA hintA, HintB hintB, int maxIterations, bool runNow) {
    ++s_nesting;
    s_shapeA = shapeA;
    s_shapeB = shapeB;
    s_hintA = checkHint(shapeA, hintA);
    s_hintB = checkHint(shapeB, hintB);
    placeShapes(frameA, frameB);
    s_overlapSlots = GjkSimplex::full;
    s_closest = Vector();
    s_maxIterations = maxIterations;
    s_bits = runNow ? run() : 0;
}

// A mesh detector asks about all its triangles in one pose. The frames are compared bit for bit, so that the
// relative frame is the one that they would give, also for signed zeros.
template <typename A, typename B>
void GjkContext<A, B>::placeShapes(const Frame& frameA, const Frame& frameB) {
    if (std::memcmp(&frameA, &s_frameA, sizeof(Frame)) == 0 &&
        std::memcmp(&frameB, &s_frameB, sizeof(Frame)) == 0)
        return;
    s_frameA = frameA;
    s_frameB = frameB;
    s_relativeFrame = frameB.transformToLocal(frameA);
}

// v is the closest point of the simplex and w the support point against it, so the true distance lies between
// v·w / |v| and |v|.
template <typename A, typename B>
int GjkContext<A, B>::run() {
    Vector v = minkowskiPoint(s_hintA, s_hintB);
    Vector w = support(v);
    float best = maxFloat;
    int bits = 0;
    const auto stopAt = [](int mask, const Vector& closest) {
        s_closest = closest;
        return mask;
    };

    for (int iteration = 1;; ++iteration) {
        keepFeatures(GjkSimplex::firstFreeSlot(bits));
        const int mask = s_simplex.grow(bits, w, v);
        const float squaredDistance = v.getLengthSquared();
        w = support(v);
        if (mask == 0)
            return stopAt(0, v);

        // Symmetric poses put the origin on an edge or a triangle of the simplex, however deep the overlap.
        if (squaredDistance < square(touchingDistance))
            return overlapAt(mask);

        const float clearance = v.dot(w);
        if (squaredDistance - clearance <= tolerance)
            return clearance <= 0 ? overlapAt(mask) : stopAt(mask, v);

        // Only rounding keeps a step from coming closer. The new vertex took a free slot, so the previous
        // simplex is still whole, and gives the closest point that it gave before.
        const bool closer = squaredDistance < best;
        if (!closer && iteration > 1)
            return stopAt(bits, s_simplex.computeVector(bits));
        if (mask == GjkSimplex::full || iteration >= s_maxIterations)
            return stopAt(mask, v);

        if (closer)
            best = squaredDistance;
        bits = mask;
    }
}

// A ray from the origin is advanced from one supporting plane of B − A to the next, which can never carry it
// past the surface. The simplex holds its points relative to the ray's tip.
template <typename A, typename B>
bool GjkContext<A, B>::rayCast(const Direction& direction, float* length, Point* point, Direction* normal,
                               float maxLength) {
    const Vector ray = s_frameB.transformToLocal(Vector(direction));
    Vector points[GjkSimplex::slotCount];
    Vector v = minkowskiPoint(s_hintA, s_hintB);
    Vector tip;
    Vector outward;
    float travelled = 0;
    float nearest = maxFloat; // The least |v|² since the tip moved or the simplex started again.
    int mask = 0;
    int iterations = 0;

    // Once the tip is within the tolerance, the cast has hit. A few more steps bring it closer, since each
    // stops on a supporting plane, and a step beyond `maxLength` shows that the shapes meet only there. The
    // point of contact on A is the one found where it was last within the tolerance, carried along.
    Point touchingPoint;
    int refinements = -1;
    for (;;) {
        const float squaredDistance = v.getLengthSquared();
        const bool isTouching = !(squaredDistance > tolerance);
        if (isTouching && refinements < 0)
            refinements = 0;
        if (refinements >= 0) {
            if (isTouching)
                touchingPoint = interpolate(mask, s_supportA);
            // A full simplex encloses the tip, or is a flat one that only a new search could resolve.
            if (!(squaredDistance > square(castAccuracy)) || mask == GjkSimplex::full ||
                refinements++ == castRefinements)
                break;
        }
        // The limit is a budget, not a verdict: a cast goes on past it while it still comes closer, and one
        // that stops short of B − A has touched nothing.
        if (iterations >= s_maxIterations &&
            (!(squaredDistance < nearest) || iterations >= std::max(s_maxIterations, leastCastIterations))) {
            if (refinements >= 0)
                break;
            return false;
        }
        nearest = std::min(nearest, squaredDistance);

        // A full simplex whose vector is still long is a flat one that rounding let enclose the tip; a search
        // started again from there comes closer afresh, and its first step is not charged to the budget.
        if (mask == GjkSimplex::full) {
            mask = 0;
            nearest = maxFloat;
        } else {
            ++iterations;
        }
        const int slot = GjkSimplex::firstFreeSlot(mask);
        const Vector w = points[slot] = support(v);
        keepFeatures(slot);

        if (const float clearance = v.dot(w - tip); clearance > 0) {
            const float approach = v.dot(ray);
            if (approach <= 0) {
                if (refinements >= 0)
                    break;
                return false;
            }
            travelled += clearance / approach;
            if (travelled > maxLength)
                return false;
            tip = ray * travelled;
            outward = -v;
            nearest = maxFloat;
            s_simplex.rebuild(mask, points, tip);
        }

        mask = s_simplex.grow(mask, w - tip, v);
    }

    if (length)
        *length = travelled;
    if (point)
        *point = s_frameA.transformToParent(touchingPoint) + s_frameB.transformToParent(tip);
    if (normal)
        *normal = Direction(s_frameB.transformToParent(outward), true);
    return true;
}

template <typename A, typename B>
bool GjkContext<A, B>::cast(const Direction& direction, const Frame& frameA, const Frame& frameB,
                            const ShapeA* shapeA, const ShapeB* shapeB, HintA hintA, HintB hintB,
                            int maxIterations, float maxLength, float* length, Point* point,
                            Direction* normal, std::intptr_t* data1, int* data2, int* data3) {
    GjkContext context(frameA, frameB, shapeA, shapeB, hintA, hintB, maxIterations, false);
    float hitLength = 0;
    Point hitPoint;
    Direction hitNormal;
    if (!context.rayCast(direction, &hitLength, &hitPoint, &hitNormal, maxLength) || !(hitLength < maxLength))
        return false;

    const auto write = [](auto* output, const auto& value) {
        if (output)
            *output = value;
    };
    write(length, hitLength);
    write(point, hitPoint);
    write(normal, Direction(Vector(hitNormal), false));
    write(data1, 0);
    write(data2, 0);
    write(data3, 0);
    return true;
}

// clang-format off
template <typename A, typename B> int GjkContext<A, B>::s_bits;
template <typename A, typename B> typename GjkContext<A, B>::HintA GjkContext<A, B>::s_hintA;
template <typename A, typename B> typename GjkContext<A, B>::HintB GjkContext<A, B>::s_hintB;
template <typename A, typename B> const typename GjkContext<A, B>::ShapeA* GjkContext<A, B>::s_shapeA;
template <typename A, typename B> const typename GjkContext<A, B>::ShapeB* GjkContext<A, B>::s_shapeB;
template <typename A, typename B> Frame GjkContext<A, B>::s_frameA;
template <typename A, typename B> Frame GjkContext<A, B>::s_frameB;
template <typename A, typename B> Frame GjkContext<A, B>::s_relativeFrame;
template <typename A, typename B> GjkSimplex GjkContext<A, B>::s_simplex;
template <typename A, typename B> typename GjkContext<A, B>::HintA GjkContext<A, B>::s_supportA[GjkSimplex::slotCount];
template <typename A, typename B> typename GjkContext<A, B>::HintB GjkContext<A, B>::s_supportB[GjkSimplex::slotCount];
template <typename A, typename B> int GjkContext<A, B>::s_overlapSlots;
template <typename A, typename B> Vector GjkContext<A, B>::s_closest;
template <typename A, typename B> int GjkContext<A, B>::s_maxIterations;
template <typename A, typename B> int GjkContext<A, B>::s_nesting;
// clang-format on

extern template class VEK_API GjkContext<RBConvexPolyhedronGeometry, RBConvexPolyhedronGeometry>;
extern template class VEK_API GjkContext<RBConvexPolyhedronGeometry, RBBoxGeometry>;
extern template class VEK_API GjkContext<RBConvexPolyhedronGeometry, RBSphereGeometry>;
extern template class VEK_API GjkContext<RBConvexPolyhedronGeometry, GjkAxis<RBCapsuleGeometry>>;
extern template class VEK_API GjkContext<RBConvexPolyhedronGeometry, GjkFixedPoint>;

} // namespace vek
