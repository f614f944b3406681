#include "rigidbody/vek_rbboxdetector.h"

#include "rigidbody/collision/vek_boxfeature.h"
#include "rigidbody/vek_laneframe.h"
#include "vek_obb.h"
#include "vek_profiler.h"

#include <algorithm>
#include <optional>

namespace vek {

namespace {

// The numbers of the separating axes.
constexpr int firstFaceOfA = 1;
constexpr int firstFaceOfB = 4;
constexpr int firstEdgePair = 7;
constexpr int axisEnd = 16;

constexpr int following(int axis) {
    return axis == 2 ? 0 : axis + 1;
}

/// Where an element's geometry is in the world, as `RBElement::getGlobalGeometryFrame` has it.
LaneFrame placeGeometry(const RBElement& element) {
    return LaneFrame(element.getRigidBody()->getFrame())
        .transformToParent(LaneFrame(element.getLocalGeometryFrame()));
}

/// The edges of boxes A and B that an axis from `firstEdgePair` on is perpendicular to.
struct EdgePair {
    explicit EdgePair(int axis) : ofA((axis - firstEdgePair) % 3), ofB((axis - firstEdgePair) / 3) {}

    int ofA;
    int ofB;
};

/// Two boxes, seen from the frame of box A.
class SeparatingAxisTest {
public:
    SeparatingAxisTest(const Vector& extentA, const Vector& extentB, const LaneFrame& frameBInA)
        : m_extentA(extentA),
          m_extentB(extentB),
          m_offset(toVector(frameBInA.origin)),
          m_cosines(frameBInA.base) {}

    /// Face axes go before edge axes, and the `guess`, if not 0, before the others of its kind.
    int run(int guess) {
        // The loops are unrolled, so that each axis finds its edges and cosines at fixed places.
        if (guess >= firstFaceOfA && guess < firstEdgePair && separates(guess))
            return guess;
#pragma GCC unroll 16
        for (int axis = firstFaceOfA; axis < firstEdgePair; ++axis) {
            if (separates(axis))
                return axis;
        }
        if (guess >= firstEdgePair && separates(guess))
            return guess;
#pragma GCC unroll 16
        for (int axis = firstEdgePair; axis < axisEnd; ++axis) {
            if (separates(axis))
                return axis;
        }
        return findLeastPenetration();
    }

private:
    /// Pads every spread, so that rounding cannot separate the boxes on the vanishing cross product of
    /// parallel edges.
    static constexpr float spreadPadding = 1e-6f;

    float spread(int axisOfA, int axisOfB) const {
        return std::abs(m_cosines(axisOfA, axisOfB)) + spreadPadding;
    }

    bool separates(int axis) {
        if (axis < firstFaceOfB)
            m_gaps[axis] = getGapAlongFaceOfA(axis - firstFaceOfA);
        else if (axis < firstEdgePair)
            m_gaps[axis] = getGapAlongFaceOfB(axis - firstFaceOfB);
        else
            m_gaps[axis] = getGapAcross(EdgePair(axis));
        return m_gaps[axis] > 0;
    }

    float getGapAlongFaceOfA(int i) const {
        return std::abs(m_offset[i]) - (m_extentA[i] + m_extentB[0] * spread(i, 0) +
                                        m_extentB[1] * spread(i, 1) + m_extentB[2] * spread(i, 2));
    }

    float getGapAlongFaceOfB(int j) const {
        return std::abs(dot(toFloat4(m_offset), m_cosines.getColumn(j))) -
               (m_extentA.dot(spread(0, j), spread(1, j), spread(2, j)) + m_extentB[j]);
    }

    /// The gap times the length of the edges' cross product. Each box's terms go in the order of its axes.
    float getGapAcross(EdgePair edges) const {
        const int i = edges.ofA;
        const int i1 = following(i);
        const int i2 = following(i1);
        const int j = edges.ofB;
        const int jLow = std::min(following(j), following(following(j)));
        const int jHigh = 3 - j - jLow;
        const float radius = m_extentA[i1] * spread(i2, j) + m_extentA[i2] * spread(i1, j) +
                             m_extentB[jLow] * spread(i, jHigh) + m_extentB[jHigh] * spread(i, jLow);
        return std::abs(m_offset[i2] * m_cosines(i1, j) - m_offset[i1] * m_cosines(i2, j)) - radius;
    }

    float getLengthSquared(int axis) const {
        if (axis < firstEdgePair)
            return 1;
        const EdgePair edges(axis);
        const int i1 = following(edges.ofA);
        return square(m_cosines(i1, edges.ofB)) + square(m_cosines(following(i1), edges.ofB));
    }

    int findLeastPenetration() const {
        constexpr float nearlyParallel = 0.02f;
        constexpr float greatestDepth = 1000;
        int best = firstFaceOfA;
        float bestGapSquared = square(greatestDepth);
        float bestLengthSquared = 1;
#pragma GCC unroll 16
        for (int axis = firstFaceOfA; axis < axisEnd; ++axis) {
            const float gapSquared = square(m_gaps[axis]);
            const float lengthSquared = getLengthSquared(axis);
            if (lengthSquared >= nearlyParallel &&
                gapSquared * bestLengthSquared < lengthSquared * bestGapSquared) {
                best = axis;
                bestGapSquared = gapSquared;
                bestLengthSquared = lengthSquared;
            }
        }
        return best;
    }

    const Vector m_extentA;
    const Vector m_extentB;
    const Vector m_offset;
    const LaneBase& m_cosines;
    float m_gaps[axisEnd];
};

/// Cuts a corner, edge or face to what lies over the faces of a box across `faceAxis`.
void clipToFace(ClipPolygon& feature, int faceAxis, const Vector& halfExtents) {
    const int cornerCount = feature.getCount();
    const auto isFree = [&](int axis) {
        return axis == faceAxis || liesWithinSlab(axis, halfExtents, feature);
    };
    if (cornerCount > 2 && isFree(0) && isFree(1) && isFree(2)) {
        // Each of the two slabs would only turn the polygon by a corner.
        std::rotate(feature.begin(), feature.end() - 2, feature.end());
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == faceAxis)
            continue;
        if (cornerCount > 2)
            clipPolygonToSlab(axis, halfExtents, feature);
        else if (cornerCount == 2 ? clipSegmentToSlab(axis, halfExtents, feature[0], feature[1])
                                  : std::abs(feature[0][axis]) > halfExtents[axis])
            feature.clear();
    }
}

/// Whether the patch that a face of box A cuts from box B would lie wholly beyond `margin`, so that it need
/// not be found.
///
/// No point of box B lies nearer to the face than |o| - a - b·|c|, with o the offset of B along the face's
/// axis, a and b the half extents and c the cosines between that axis and B's. The patch holds corners of B
/// and points cut from the segments between its points, so its distances fall short of that bound only by
/// their rounding: some dozens of units in the last place of |o| + a + b·|c|, far below the slack, and less
/// than the smallest normal float for each result that is flushed to zero.
bool liesBeyond(const LaneFrame& frameBInA, int axis, const Vector& extentA, const Vector& extentB,
                float margin) {
    constexpr float roundingSlack = 0x1p-12f;
    constexpr float flushingSlack = 0x1p-120f;
    const float offset = std::abs(frameBInA.origin[axis]);
    const float spread = extentA[axis] + dot(abs(frameBInA.base.getRow(axis)), toFloat4(extentB));
    return offset - spread - margin > (offset + spread) * roundingSlack + flushingSlack;
}

/// Where two lines come closest, measured along each from its given point.
struct Approach {
    float along1;
    float along2;
};

/// `offset` leads from the point of line 2 to that of line 1. Nearly parallel lines have no answer.
std::optional<Approach> findApproach(const Vector& offset, const Vector& direction1,
                                     const Vector& direction2) {
    constexpr float nearlyParallel = 0.001f;
    const float cosine = direction1.dot(direction2);
    const float sineSquared = std::abs(1 - square(cosine));
    if (sineSquared < nearlyParallel)
        return {};
    const float offset1 = offset.dot(direction1);
    const float offset2 = offset.dot(direction2);
    return Approach{(offset2 * cosine - offset1) / sineSquared, (offset2 - offset1 * cosine) / sineSquared};
}

} // namespace

void RBBoxDetector::onInsert() {
    RBMultipleContactCollisionDetector::onInsert();
    m_lastAxis = 0;
    m_exchanged = false;
}

void RBBoxDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorBoxBox);
    RBMultipleContactCollisionDetector::onInteract(dt);
    if (getModule())
        detect(dt);
}

struct RBBoxDetector::Placement {
    const LaneFrame& frame1;
    const LaneFrame& frame2In1;
};

void RBBoxDetector::detect(float dt) {
    const LaneFrame frame1 = placeGeometry(*getRBElement1());
    const LaneFrame frame2 = placeGeometry(*getRBElement2());
    const LaneFrame frame2In1 = frame1.transformToLocal(frame2);
    SeparatingAxisTest test(Vector(getGeometry1<RBBoxGeometry>().getCorner()),
                            Vector(getGeometry2<RBBoxGeometry>().getCorner()), frame2In1);
    m_lastAxis = static_cast<std::int16_t>(test.run(m_lastAxis));

    if (m_lastAxis < firstFaceOfB) {
        collideWithFace({frame1, frame2In1}, dt);
    } else if (m_lastAxis < firstEdgePair) {
        swapElements();
        m_exchanged = !m_exchanged;
        m_lastAxis -= firstFaceOfB - firstFaceOfA;
        const LaneFrame frame1In2 = frame2.transformToLocal(frame1);
        collideWithFace({frame2, frame1In2}, dt);
    } else {
        collideEdges(frame1.toFrame(), frame2In1.toFrame(), dt);
    }
}

void RBBoxDetector::collideWithFace(const Placement& placement, float dt) {
    const LaneFrame& frame1 = placement.frame1;
    const LaneFrame& frame2In1 = placement.frame2In1;
    const int axis = m_lastAxis - firstFaceOfA;
    const float side = frame2In1.origin[axis] < 0 ? -1 : 1;
    const Vector halfExtents(getGeometry1<RBBoxGeometry>().getCorner());
    const RBBoxGeometry& box2 = getGeometry2<RBBoxGeometry>();

    const Direction normal(toVector(frame1.base.getColumn(axis) * side), true);
    const float margin = getMargin(normal, dt);
    if (liesBeyond(frame2In1, axis, halfExtents, Vector(box2.getCorner()), margin))
        return;

    ClipPolygon patch = findDeepestFeature(box2, toVector(frame2In1.base.getRow(axis) * -side));
    for (Point& point : patch)
        point = LaneFrame::toPoint(frame2In1.transformToParent(toFloat4(point)));
    clipToFace(patch, axis, halfExtents);

    // A row keeps its bodies, so the ids must tell the two orders of the elements apart.
    constexpr int idsPerOrder = 256;
    constexpr int idsPerPoint = 16;
    int featureId = idsPerOrder * (m_exchanged ? 2 : 1) + m_lastAxis;

    const float restingGap = 0.5f * getCollisionEpsilon();
    for (const Point& point : patch) {
        const float distance = side * point[axis] - halfExtents[axis];
        if (distance <= margin)
            insertContactConstraint(LaneFrame::toPoint(frame1.transformToParent(toFloat4(point))), normal,
                                    distance - restingGap, featureId);
        featureId += idsPerPoint;
    }
}

void RBBoxDetector::collideEdges(const Frame& frame1, const Frame& frame2In1, float dt) {
    const EdgePair edges(m_lastAxis);
    const Vector edge1 = getUnitVector(edges.ofA);
    const Vector edge2 = frame2In1.getAxis(edges.ofB);
    Vector across = Direction(edge1.cross(edge2));
    if (across.dot(frame2In1.getOrigin()) < 0)
        across = -across;

    const Point corner1 = getGeometry1<RBBoxGeometry>().support(across, Point());
    const Point corner2 = frame2In1.transformToParent(
        getGeometry2<RBBoxGeometry>().support(frame2In1.transformToLocal(-across), Point()));
    const Direction normal(frame1.transformToParent(across), true);
    const float error = across.dot(corner2 - corner1) - 0.5f * getCollisionEpsilon();
    if (error <= getMargin(normal, dt)) {
        const Point point = frame1.transformToParent(intersect(corner1, edge1, corner2, edge2));
        insertContactConstraint(point, normal, error, m_lastAxis);
    }
}

/// Parting widens the margin as much as closing does.
float RBBoxDetector::getMargin(const Vector& normal, float dt) const {
    const Vector velocity = getRigidBody2()->getVelocity() - getRigidBody1()->getVelocity();
    return std::abs(velocity.dot(normal)) * dt + getCollisionEpsilon();
}

int RBBoxDetector::findSeparatingAxis(const OBB& a, const OBB& b) const {
    const LaneFrame frameBInA = LaneFrame(Frame(a.getBase(), a.getOrigin()))
                                    .transformToLocal(LaneFrame(Frame(b.getBase(), b.getOrigin())));
    return SeparatingAxisTest(a.getExtent(), b.getExtent(), frameBInA).run(m_lastAxis);
}

Point RBBoxDetector::intersect(const Point& point1, const Vector& direction1, const Point& point2,
                               const Vector& direction2) {
    const auto approach = findApproach(point1 - point2, direction1, direction2);
    if (!approach)
        return point1;
    return (point1 + direction1 * approach->along1).getMidpointTo(point2 + direction2 * approach->along2);
}

float RBBoxDetector::minDistSqr(const Point& point1, const Vector& direction1, const Point& point2,
                                const Vector& direction2, float extent1, float extent2, float* s, float* t) {
    const auto approach = findApproach(point1 - point2, direction1, direction2);
    if (!approach || !(std::abs(approach->along1) <= extent1 && std::abs(approach->along2) <= extent2))
        return maxFloat;
    *s = approach->along1;
    *t = approach->along2;
    return (point1 + direction1 * *s).getSquaredDistanceTo(point2 + direction2 * *t);
}

} // namespace vek
