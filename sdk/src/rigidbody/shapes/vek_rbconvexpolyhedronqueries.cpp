/*
 * Answers support, line and closest-point queries from the planes and neighbour records that
 * loading and scaling prepare. Both line queries share clip, which cuts the segment down to the
 * part behind all face planes. getClosestPoint looks for the highest plane first; if the point is
 * not behind it, the kernel is tried, then for a point in front the search face by face, and
 * projection onto that plane is the last resort. support walks from vertex to vertex through the
 * neighbour records.
 */
#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"

#include "rigidbody/vek_float4.h"
#include "rigidbody/vek_gjkcontext.h"
#include "rigidbody/vek_rbspheregeometry.h"
#include "vek_linesegment.h"
#include "vek_profiler.h"
#include "vek_rayhits.h"

#include <algorithm>
#include <optional>

namespace vek {

namespace {

using Face = RBConvexPolyhedronGeometry::Face;

struct FaceCrossing {
    float t;
    const Face* face = nullptr;
};

// A parameter lies far outside the segment when no face cuts that end off.
struct ClippedSegment {
    FaceCrossing entry{-maxFloat};
    FaceCrossing exit{maxFloat};
};

std::optional<ClippedSegment> clip(std::span<const Face> faces, const Point& from, const Point& to) {
    ClippedSegment clipped;
    for (const Face& face : faces) {
        const float startHeight = face.plane.getNormalProjection(from);
        const float endHeight = face.plane.getNormalProjection(to);
        const bool startsOutside = startHeight > 0;
        // With both ends in front of one plane, the segment misses the whole polyhedron; with both
        // behind it, this face cuts nothing. A height of zero counts as behind.
        if (startsOutside == (endHeight > 0)) {
            if (startsOutside)
                return std::nullopt;
            continue;
        }

        // Heights 3 and -1 give 3 / 4 = 0.75. One end is above zero and the other is not, so the
        // divisor cannot be zero.
        const float t = startHeight / (startHeight - endHeight);
        if (startsOutside && t > clipped.entry.t)
            clipped.entry = {t, &face};
        if (!startsOutside && t < clipped.exit.t)
            clipped.exit = {t, &face};
        // The latest entry comes after the earliest exit, so no part of the line is behind all
        // planes at once. Equal values pass, as the line then touches.
        if (clipped.entry.t > clipped.exit.t)
            return std::nullopt;
    }
    return clipped;
}

// From the polyhedron to the point; nothing when the kernel finds the point within or touching it.
std::optional<Vector> findSeparation(const RBConvexPolyhedronGeometry& polyhedron, const Point& point) {
    // Vertex 0 is read below, so the polyhedron must not be empty; getClosestPoint answers that
    // case before it calls.
    const RBSphereGeometry pointShape;
    const GjkContext<RBConvexPolyhedronGeometry, RBSphereGeometry> kernel(
        Frame(), Frame(point), &polyhedron, &pointShape, polyhedron.getVertex(0), point,
        gjkIterationLimit(polyhedron, 1), true);
    if (kernel.overlaps())
        return std::nullopt;
    return kernel.getSeparationVector();
}

// From the surface to a point outside, found face by face. It serves where the kernel cannot tell the point
// from touching: only the faces that the point lies in front of can hold the nearest surface point, and of
// such a face, its inside or one of its edges.
Vector findSeparationFromFaces(const RBConvexPolyhedronGeometry& polyhedron, const Point& point) {
    float leastSquaredDistance = maxFloat;
    Vector separation;
    const auto offer = [&](const Vector& candidate) {
        if (const float squaredDistance = candidate.getLengthSquared();
            squaredDistance < leastSquaredDistance) {
            leastSquaredDistance = squaredDistance;
            separation = candidate;
        }
    };
    for (const Face& face : polyhedron.getFaces()) {
        const float height = face.plane.getNormalProjection(point);
        if (!(height > 0))
            continue;
        const Vector normal = face.plane.getNormal();
        const auto& corners = face.vertices;
        bool overFace = true;
        // Starting previous at the last corner includes the edge that closes the polygon.
        for (unsigned i = 0, previous = corners.getCount() - 1; i < corners.getCount(); previous = i++) {
            const Point& start = corners[previous]->point;
            const Vector edge = corners[i]->point - start;
            // The corners wind counter-clockwise around the normal, so this points away from the face.
            if (edge.cross(normal).dot(point - start) > 0) {
                overFace = false;
                float t = 0;
                LineSegment(start, edge).getSquaredDistanceTo(point, &t);
                offer(point - (start + edge * t));
            }
        }
        if (overFace)
            offer(normal * height);
    }
    // Without a face that has the point in front, this is still the initial vector; the caller
    // takes a zero length as no answer.
    return separation;
}

} // namespace

// Each move takes the first edge that leads higher, but one comparison of four neighbours at a time finds it.
RBConvexPolyhedronGeometry::Support RBConvexPolyhedronGeometry::support(const Vector& direction,
                                                                        const Support& hint) const {
    return climb(direction, checkHint(hint));
}

// On a convex shape, a vertex without a higher neighbour is the highest of all, so the walk cannot
// stop at a lower peak. The start has to belong to this geometry, because its index comes from
// pointer subtraction; support passes its hint through checkHint first.
RBConvexPolyhedronGeometry::Support RBConvexPolyhedronGeometry::climb(const Vector& direction,
                                                                      const Support& checkedHint) const {
    const Vertex* start = checkedHint.vertex;
    if (!start)
        return {};
    auto best = static_cast<unsigned>(start - m_vertices.begin());
    float bestHeight = direction.dot(start->point);
    for (unsigned record = best;;) {
        const Neighbours& neighbours = m_neighbours.data[record];
        const Float4 heights = direction.getX() * loadFloat4(neighbours.x) +
                               direction.getY() * loadFloat4(neighbours.y) +
                               direction.getZ() * loadFloat4(neighbours.z);
        // If lanes 1 and 2 are higher, the bits are 0110 and lane 1 is taken. The strict
        // comparison passes over spare lanes and neighbours of equal height; accepting equal
        // heights could make the walk circle without end.
        if (const unsigned higher = toBits(heights > bestHeight)) {
            const int lane = std::countr_zero(higher);
            record = best = neighbours.vertices[lane];
            bestHeight = heights[lane];
        } else if (neighbours.next != 0) {
            record = neighbours.next;
        } else {
            return getVertex(best);
        }
    }
}

bool RBConvexPolyhedronGeometry::getLineIntersection(const Point& from, const Point& to, float* t,
                                                     Direction* normal, int*, int*, int*) const {
    const ProfilerScope scope(ProfilerTask::RaycastConvex);
    const auto clipped = clip(getFaces(), from, to);
    if (!clipped)
        return false;
    // From a start inside, no face gives an entry, so the exit is used. A segment wholly inside
    // keeps both far parameters and is refused below, before the null face could be read.
    const FaceCrossing& first = isOnSegment(clipped->entry.t) ? clipped->entry : clipped->exit;
    if (!isOnSegment(first.t))
        return false;
    *t = first.t;
    setIfWanted(normal, first.face->plane.getNormal());
    return true;
}

bool RBConvexPolyhedronGeometry::getLineIntersections(const Point& from, const Point& to, Array<float>* t,
                                                      Array<Direction>* normals, int*, Array<int>* data1,
                                                      Array<int>* data2) const {
    const ProfilerScope scope(ProfilerTask::RaycastConvex);
    const auto clipped = clip(getFaces(), from, to);
    if (!clipped)
        return false;
    const auto& [entry, exit] = *clipped;
    // Crossings exactly at either end of the segment are left out, and a touch where entry and
    // exit coincide counts once.
    const bool enters = entry.t > 0 && entry.t < 1;
    const bool leaves = exit.t > 0 && exit.t < 1 && exit.t != entry.t;

    const HitList hits{t, normals, data1, data2};
    if (enters)
        hits.append(entry.t, entry.face->plane.getNormal());
    if (leaves)
        hits.append(exit.t, exit.face->plane.getNormal());
    return enters || leaves;
}

// For a point inside, heights are negative and the highest belongs to the nearest face: -0.2 wins
// over -0.5. There has to be at least one face, and equal heights keep the earlier one.
const Plane& RBConvexPolyhedronGeometry::findHighestPlane(const Point& point) const {
    const std::span<const Face> faces = getFaces();
    const Plane* highest = &faces.front().plane;
    float greatestHeight = highest->getNormalProjection(point);
    for (const Face& face : faces.subspan(1)) {
        const float height = face.plane.getNormalProjection(point);
        if (height > greatestHeight) {
            highest = &face.plane;
            greatestHeight = height;
        }
    }
    return *highest;
}

Point RBConvexPolyhedronGeometry::getClosestPoint(const Point& point, bool* inside, Direction* normal, int*,
                                                  int*, int*, ElementInteraction*) const {
    const auto answerOutside = [&](const Vector& separation) {
        setIfWanted(inside, false);
        setIfWanted(normal, separation.getLength() == 0 ? Direction(0, 1, 0, true) : Direction(separation));
        return point - separation;
    };
    // With no shape to measure, the origin serves as the closest point, as the separation is the
    // point itself.
    if (isEmpty())
        return answerOutside(Vector(point));

    // The nearest face answers for points inside and on the surface.
    const Plane& plane = findHighestPlane(point);
    const float height = plane.getNormalProjection(point);
    if (height >= 0) {
        if (const auto separation = findSeparation(*this, point))
            return answerOutside(*separation);
        if (height > 0)
            if (const Vector separation = findSeparationFromFaces(*this, point);
                separation.getLengthSquared() > 0)
                return answerOutside(separation);
    }

    // Reached by points inside or on the surface, and by those in front for which neither search
    // gave a separation. At height -0.2 the subtraction moves the point 0.2 outwards along the
    // normal.
    setIfWanted(inside, height <= 0);
    setIfWanted(normal, plane.getNormal());
    return point - plane.getNormal() * height;
}

} // namespace vek
