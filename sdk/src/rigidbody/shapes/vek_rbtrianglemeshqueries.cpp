/*
 * Answers box, nearest-point and line queries on a triangle mesh. Box and line queries go through
 * `forEachCandidate`, which shows a visitor the triangles that a probe lets through the tree; the
 * nearest-point search walks the nodes itself, because it chooses which child to enter first. A
 * mesh with a lone triangle bypasses the tree in both. Single-result queries keep only an index
 * and a distance while searching, and work out the normal and the other outputs once, for the
 * winner.
 */
#include "rigidbody/vek_rbtrianglemeshgeometry.h"

#include "vek_nodeprobes.h"
#include "vek_profiler.h"
#include "vek_rayhits.h"

#include <algorithm>
#include <limits>

namespace vek {
namespace {

// A negative gap means that the point lies within the box on that axis, so it counts as 0. With
// extent (1, 1, 1) about the origin, the point (3, 0.5, -2) has gaps (2, -0.5, 1) and the result 4
// + 0 + 1 = 5. A point inside gives 0.
float squaredDistanceBetween(const AABB& box, const Point& point) {
    const Vector gap = (point - box.getOrigin()).abs() - box.getExtent();
    return Vector(std::max(gap[0], 0.0f), std::max(gap[1], 0.0f), std::max(gap[2], 0.0f)).getLengthSquared();
}

} // namespace

/// The state of a search for the triangle nearest to a point.
struct RBTriangleMeshGeometry::NearestTriangle {
    Point point;
    float squaredDistance;
    std::optional<unsigned> triangle;
};

// A lone triangle is visited without asking `enters`, so a visitor must not take a visit as proof
// that the triangle is near the probe.
template <typename Enters, typename Visit>
void RBTriangleMeshGeometry::forEachCandidate(const Enters& enters, const Visit& visit) const {
    if (m_loneTriangle) [[unlikely]]
        visit(*m_loneTriangle);
    else
        m_tree.traverse(enters, visit);
}

inline RBTriangle RBTriangleMeshGeometry::getRBTriangle(unsigned triangle) const {
    const Triangle corners = getTriangle(triangle);
    RBTriangle record(corners.getVertex(0), corners.getVertex(1), corners.getVertex(2),
                      static_cast<int>(triangle), m_extraData.words ? getExtraGeometryData(triangle) : 0,
                      hasTriangleMaterials() ? getTriangleMaterial(triangle) : nullptr);
    // The flat features may cover fewer triangles than the mesh has, or none; a triangle beyond
    // their count keeps the record's own default.
    if (triangle < m_flatFeatures.getCount())
        record.setFlatFeatures(m_flatFeatures[triangle]);
    return record;
}

void RBTriangleMeshGeometry::reportTriangle(unsigned triangle, Direction* normal, int* index,
                                            int* extraData) const {
    if (normal)
        *normal = getTriangle(triangle).getNormal();
    setIfWanted(index, static_cast<int>(triangle));
    if (extraData)
        *extraData = getExtraGeometryData(triangle);
}

// Appends whatever the probe lets through. No triangle is tested against the box here, so callers
// must expect some that miss it.
template <typename Box>
void RBTriangleMeshGeometry::collect(const Box& box, Array<RBTriangle>& triangles) const {
    forEachCandidate(makeProbe(m_tree, box),
                     [&](unsigned triangle) { triangles.append(getRBTriangle(triangle)); });
}

void RBTriangleMeshGeometry::collectTriangles(const AABB& box, Array<RBTriangle>* triangles, int*,
                                              ElementInteraction*) const {
    collect(box, *triangles);
}

void RBTriangleMeshGeometry::collectTriangles(const OBB& box, Array<RBTriangle>* triangles, int*) const {
    collect(box, *triangles);
}

// A surface has no interior, hence `inside` is false for every point. The search has no distance
// limit.
Point RBTriangleMeshGeometry::getClosestPoint(const Point& point, bool* inside, Direction* normal, int*,
                                              int* index, int* extraData, ElementInteraction*) const {
    Point closest;
    getPointDistance(point, &closest, normal, maxFloat, index, extraData);
    setIfWanted(inside, false);
    return closest;
}

// Returns `maxFloat` and leaves all outputs untouched if no triangle is nearer than `maxDistance`.
// The limit itself is excluded: with 2 the search starts at 4, so a squared distance of 4 is
// refused and 3.9 is taken.
float RBTriangleMeshGeometry::getPointDistance(const Point& point, Point* closest, Direction* normal,
                                               float maxDistance, int* index, int* extraData) const {
    // Squaring FLT_MAX gives infinity, or FLT_MAX again within a step: either is no limit.
    NearestTriangle nearest{point, square(maxDistance), std::nullopt};
    if (m_loneTriangle)
        testTriangle(*m_loneTriangle, nearest);
    else if (m_tree.getNodeCount() != 0)
        searchNearest(m_tree.getNodes()[0], nearest);
    if (!nearest.triangle)
        return maxFloat;

    if (closest)
        *closest = getTriangle(*nearest.triangle).getClosestPoint(point);
    reportTriangle(*nearest.triangle, normal, index, extraData);
    return std::sqrt(nearest.squaredDistance);
}

// The strict comparison keeps the first of several equally near triangles.
void RBTriangleMeshGeometry::testTriangle(unsigned triangle, NearestTriangle& nearest) const {
    const float squaredDistance = getTriangle(triangle).getSquaredDistanceTo(nearest.point);
    if (squaredDistance < nearest.squaredDistance) {
        nearest.squaredDistance = squaredDistance;
        nearest.triangle = triangle;
    }
}

/// Branch and bound, into the nearer child first.
void RBTriangleMeshGeometry::searchNearest(const AABBOptimizedNode& node, NearestTriangle& nearest) const {
    struct Child {
        const AABBOptimizedNode* node = nullptr;
        float squaredDistance = std::numeric_limits<float>::infinity();
    };
    // A leaf is tested at once and yields an empty child, whose infinite distance keeps the loop
    // below from following its null node. Testing leaves before any descent also tightens the
    // limit early.
    const auto examine = [&](unsigned link) {
        const unsigned target = AABBOptimizedNode::getTarget(link);
        if (AABBOptimizedNode::isLeaf(link)) {
            testTriangle(target, nearest);
            return Child();
        }
        const AABBOptimizedNode* child = &m_tree.getNodes()[target];
        return Child{child, squaredDistanceBetween(m_tree.dequantizeAABB(child), nearest.point)};
    };

    const Child left = examine(node.getLeftLink());
    const Child right = examine(node.getRightLink());
    const bool isLeftNearer = left.squaredDistance < right.squaredDistance;
    for (const Child& child : {isLeftNearer ? left : right, isLeftNearer ? right : left}) {
        // Checked anew for the second child, since the first may have lowered the limit. With
        // children at 1 and 4, a triangle found at 2.25 in the first rules out the second.
        if (child.squaredDistance < nearest.squaredDistance)
            searchNearest(*child.node, nearest);
    }
}

bool RBTriangleMeshGeometry::getLineIntersection(const Point& from, const Point& to, float* fraction,
                                                 Direction* normal, int*, int* index, int* extraData) const {
    const ProfilerScope scope(ProfilerTask::RaycastTriangle);
    const LineSegment segment(from, to);
    SegmentProbe probe(m_tree, segment);

    // Hits shorten only the probe: triangles meet the whole segment, so that equal hits get equal fractions.
    std::optional<unsigned> nearest;
    float nearestHit = maxFloat;
    // The probe is passed by reference and shortened by the visitor during the traversal. After a
    // hit at 0.5, one at 0.3 replaces it and ends the probe there; a later hit at exactly 0.3
    // changes nothing.
    forEachCandidate(probe, [&](unsigned triangle) {
        if (float hit = 0; getTriangle(triangle).intersects(segment, &hit) && hit < nearestHit) {
            nearest = triangle;
            nearestHit = hit;
            probe.endAt(hit);
        }
    });
    if (!nearest)
        return false;

    setIfWanted(fraction, nearestHit);
    reportTriangle(*nearest, normal, index, extraData);
    return true;
}

bool RBTriangleMeshGeometry::getLineIntersections(const Point& from, const Point& to, Array<float>* fractions,
                                                  Array<Direction>* normals, int*, Array<int>* indices,
                                                  Array<int>* extraData) const {
    const ProfilerScope scope(ProfilerTask::RaycastTriangle);
    const LineSegment segment(from, to);
    const HitList hits{fractions, normals, indices, extraData};
    // Every crossing is wanted, so the probe keeps its full length. `fractions` must not be null,
    // as the result is read from it.
    forEachCandidate(SegmentProbe(m_tree, segment),
                     [&](unsigned triangle) { hits.appendIfCrossed(getRBTriangle(triangle), segment); });
    return !fractions->isEmpty();
}

} // namespace vek
