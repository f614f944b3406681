/*
 * Computes the convex hull of a point cloud by carving a cube. generate() maps the cloud into a
 * unit space, reduces it to its exterior points, finds the planes that have all of these on one
 * side, and cuts the cube with one plane after another. The points, planes and polygons in
 * progress are heap objects in member arrays, which must be empty when a run starts and which
 * cleanUp() empties at its end. The result is a vertex list and a list of polygon indices, mapped
 * back to the space of the input.
 */
#include "rigidbody/vek_convexhull.h"

#include "vek_frame.h"
#include "vek_obb.h"

#include <algorithm>
#include <cmath>

namespace vek {

struct ConvexHull::HullPlane : Plane {
    VEK_ALLOCATED(HullPlane)
};

// Polygons refer to these by pointer, so a corner that several faces share exists once and belongs
// to m_hullPoints.
struct ConvexHull::HullPoint : Point {
    VEK_ALLOCATED(HullPoint)
};

// Its corners, counter-clockwise as seen from outside.
struct ConvexHull::HullPolygon : Array<HullPoint*> {
    VEK_ALLOCATED(HullPolygon)
};

namespace {

// The tolerance is an allowed loss of cosine between face normals. At 0.001, normals within about
// 2.6° count as one; at 0.999, even the largest value still tells the perpendicular faces of a box
// apart.
constexpr float minimumTolerance = 0.001f;
constexpr float maximumTolerance = 0.999f;

// These lengths hold in the space where the cloud fills the cube [−1, 1]³.
constexpr float negligible = 0.0001f;
constexpr float shortestEdge = 0.001f;
// A cut stays this far from existing corners, so that each corner is clearly on one side of the
// plane.
constexpr float cornerClearance = 0.01f;
constexpr float planeStep = 0.001f;
constexpr float weldDistance = 0.001f;
constexpr float leastMergeDistance = 4 * negligible;
constexpr float mergeDistancePerTolerance = 0.1f;

// A larger cloud is thinned out half by half first, since the full test takes cubic time.
constexpr unsigned largestDirectCloud = 12;

// Can't be mistaken for a vertex index, as those start at 0.
constexpr int endOfPolygon = -1;

// The affine map under which a cloud's oriented box is the cube [−1, 1]³.
class UnitSpace {
public:
    // Carries the points into that space.
    explicit UnitSpace(Array<Point>& points) : m_mean(ConvexHull::centerPoints(points)) {
        // The points are already centred here, because the initializer of m_mean shifts them in
        // place.
        const OBB box = OBB::findOBB(points.getData(), points.getCount());
        m_frame = Frame(box.getBase(), box.getOrigin());
        m_extent = box.getExtent();

        const Vector inverseExtent = m_extent.invert();
        for (Point& point : points)
            point = m_frame.transformToLocal(point).multiplyComponentWise(inverseExtent);
    }

    // False for a cloud that is not finite, or no thicker than the rounding of its coordinates.
    bool hasVolume() const {
        constexpr float relativeNoise = 8 * epsilon;
        // The mean counts too: the coordinates of a small cloud far from the origin are rounded as
        // coarsely as their distance demands, and centring does not undo that.
        const float noise = relativeNoise * (m_extent.getLength() + m_mean.getLength());
        return m_extent.getX() > noise && m_extent.getY() > noise && m_extent.getZ() > noise;
    }

    // Undoes the constructor's steps in reverse order: scale, then frame, then mean.
    Point restore(const Point& point) const {
        return m_frame.transformToParent(point.multiplyComponentWise(m_extent)) + m_mean;
    }

private:
    Vector m_mean;
    Frame m_frame;
    Vector m_extent;
};

Array<Point> copyOf(const Point* points, unsigned count) {
    Array<Point> copy;
    copy.assign({points, count});
    return copy;
}

Point meanOf(const Array<Point>& points) {
    Point mean;
    // Scaling each point before adding it keeps the running sum within the range of the
    // coordinates.
    for (const Point& point : points)
        mean += Vector(point) * (1 / static_cast<float>(points.getCount()));
    return mean;
}

// The hull lies on the side of the plane where projections are negative, which the slicing relies
// on.
Plane planeFacingAwayFrom(const Point& centre, const Point& a, const Point& b, const Point& c) {
    const Plane plane(a, b, c);
    return plane.getNormalProjection(centre) > 0 ? -plane : plane;
}

// Whether a face of the hull of the points, whose mean is (0, 0, 0), passes through `a`.
bool isExteriorPoint(const Array<Point>& points, const Point& a) {
    // Looks for a second and a third point that span a face with `a`. Taking `a` itself as `b`
    // fails as too short an edge, and repeating a point as `c` fails as colinear. The edge test is
    // one pass over the points, so it comes before the costlier search for `c`.
    return std::any_of(points.begin(), points.end(), [&](const Point& b) {
        const auto spansFace = [&](const Point& c) {
            return !ConvexHull::colinear(a, b, c) &&
                   ConvexHull::isSupportingPlane(planeFacingAwayFrom(Point(), a, b, c), points, negligible);
        };
        return ConvexHull::isExteriorEdge(points, a, b - a) &&
               std::any_of(points.begin(), points.end(), spansFace);
    });
}

// Greedy, and dependent on the order of the points, since a merged point moves to the midpoint.
// With a distance of 0.05, points at 0, 0.04 and 0.08 on a line become 0.02 and 0.08.
Array<Point> mergeClosePoints(const Array<Point>& points, float distance) {
    const float squaredLimit = std::max(square(distance), 2 * epsilon);
    Array<Point> merged;
    for (const Point& point : points) {
        Point* const nearest =
            std::min_element(merged.begin(), merged.end(), [&](const Point& a, const Point& b) {
                return a.getSquaredDistanceTo(point) < b.getSquaredDistanceTo(point);
            });
        // For the first point `merged` is empty and the search returns its end.
        if (nearest != merged.end() && nearest->getSquaredDistanceTo(point) < squaredLimit)
            *nearest = nearest->getMidpointTo(point);
        else
            merged.append(point);
    }
    return merged;
}

template <typename T>
void deleteAll(Array<T*>& objects) {
    for (T* object : objects)
        delete object;
    objects.clear();
}

} // namespace

bool ConvexHull::generate(const Point* points, unsigned count) {
    return generate(copyOf(points, count));
}

// Returns false with an empty result if the cloud is empty or has no volume. The clamped tolerance
// stays in the member.
bool ConvexHull::generate(const Array<Point>& points) {
    Array<Point> cloud = points; // First, since they may be this hull's own vertices.
    m_vertices.clear();
    m_polygonData.clear();
    m_tolerance = clamp(m_tolerance, minimumTolerance, maximumTolerance);
    if (cloud.isEmpty())
        return false;

    const UnitSpace space(cloud);
    if (!space.hasVolume())
        return false;

    Array<Point> exterior;
    findExteriorPoints(cloud, exterior);
    // With the smallest tolerance, 0.001, the product is 0.0001 and the lower bound of 0.0004
    // applies; with the largest it is about 0.1.
    const float mergeDistance = std::max(mergeDistancePerTolerance * m_tolerance, leastMergeDistance);
    findSupportingPlanes(mergeClosePoints(exterior, mergeDistance));
    createCube();
    carve();
    // Has to come before cleanUp(), which deletes the corners that the polygons point to. The
    // vertices are copies, so they can be restored afterwards.
    collectResult();
    cleanUp();

    for (Point& vertex : m_vertices)
        vertex = space.restore(vertex);
    return !m_polygonData.isEmpty();
}

void ConvexHull::cleanUp() {
    deleteAll(m_hullPoints);
    deleteAll(m_planes);
    deleteAll(m_polygons);
}

// Shifts the points in place and returns the mean, with which a caller can undo the shift.
Vector ConvexHull::centerPoints(Array<Point>& points) {
    const Vector mean(meanOf(points));
    for (Point& point : points)
        point -= mean;
    return mean;
}

// The length is twice the area of the triangle, so tiny triangles count as colinear as well as
// thin ones: two perpendicular sides of 0.005 give 0.000025.
bool ConvexHull::colinear(const Point& a, const Point& b, const Point& c) {
    return (b - a).cross(c - b).getLength() < negligible;
}

// The margin lets the points that define the plane pass in spite of rounding.
bool ConvexHull::isSupportingPlane(const Plane& plane, const Array<Point>& points, float margin) {
    return std::all_of(points.begin(), points.end(),
                       [&](const Point& point) { return plane.getNormalProjection(point) < margin; });
}

// Seen along the line, the points fan out to both sides of the way to the centre. They fit behind a plane
// when the fan opens no wider than a half turn.
bool ConvexHull::isExteriorEdge(const Array<Point>& points, const Point& start, Vector edge,
                                const Point& centre) {
    if (edge.getLength() < shortestEdge)
        return false;
    const Direction axis(edge);
    const Vector towardsCentre = axis.getPerpendicularProjection(centre - start);
    // A line through the centre has no inward direction to measure angles from, and is taken as
    // interior.
    if (towardsCentre.getLength() == 0)
        return false;
    const Vector inward = towardsCentre.normalize();

    // The widest angle on either side of the inward direction. At an edge of a cube the two
    // adjoining faces are 45° to each side, 90° in total, so the edge is exterior.
    float leftAngle = 0;
    float rightAngle = 0;
    for (const Point& point : points) {
        const Vector offset = axis.getPerpendicularProjection(point - start);
        if (offset.getLength() < negligible)
            continue; // On the line, where its direction would be rounding noise.

        const Vector across = offset.normalize();
        float& widest = axis.dot(inward.cross(across)) > 0 ? leftAngle : rightAngle;
        // Rounding can bring the dot product of two unit vectors just above 1, where a plain acos
        // gives NaN.
        widest = std::max(widest, clampedAcos(inward.dot(across)));
        if (leftAngle + rightAngle > pi)
            return false;
    }
    return true;
}

// Expects an empty `out`, since the fallback at the end depends on whether anything was found.
void ConvexHull::findExteriorPoints(Array<Point> points, Array<Point>& out) {
    // A corner of the whole cloud is also a corner of the half it belongs to, so halving first
    // keeps it. 13 points are split into 6 and 7.
    if (const unsigned count = points.getCount(); count > largestDirectCloud) {
        Array<Point> first;
        Array<Point> second;
        findExteriorPoints(copyOf(points.getData(), count / 2), first);
        findExteriorPoints(copyOf(points.getData() + count / 2, count - count / 2), second);
        points = first;
        points.appendAll(second);
    }

    // The exterior test needs a mean of zero, but the output takes the unshifted points, so that
    // the two halves of a split cloud stay in one common space.
    Array<Point> centred = points;
    centerPoints(centred);
    for (unsigned i = 0; i < points.getCount(); ++i) {
        if (isExteriorPoint(centred, centred[i]))
            out.append(points[i]);
    }

    // Points on one line span no face, yet they may be corners of the cloud that they are a part of.
    if (out.isEmpty())
        out = points;
}

// Yields the point of the first line that is closest to the second, so skew lines also give a
// result. On false, `result` is left untouched.
bool ConvexHull::getLineIntersection(Point start1, Vector direction1, Point start2, Vector direction2,
                                     Point& result) {
    constexpr float parallelSquaredSine = 1e-5f;
    const Vector offset = start1 - start2;
    const float a = direction1.dot(direction1);
    const float b = -direction1.dot(direction2);
    const float c = direction2.dot(direction2);
    const float determinant = std::abs(a * c - b * b);
    // The determinant is a * c times the squared sine of the angle between the lines, so anything
    // below about 0.18° counts as parallel. The comparison with 0 catches a direction of zero
    // length, for which both sides of the other test are 0.
    if (determinant == 0 || a * c * parallelSquaredSine > determinant)
        return false;

    result = start1 + direction1 * ((-b * offset.dot(direction2) - c * offset.dot(direction1)) / determinant);
    return true;
}

void ConvexHull::findSupportingPlanes(const Array<Point>& points) {
    // The cube's centre can lie outside the hull, as it does for most tetrahedra; the mean cannot.
    const Point centre = meanOf(points);
    // Comparing normals is enough, because two supporting planes with the same normal touch the
    // points at the same place. The four triples of a square face thus yield one plane. A
    // tolerance of 0.01 also drops planes tilted by less than about 8° against one already kept.
    const auto isDuplicate = [this](const Plane& plane) {
        return std::any_of(m_planes.begin(), m_planes.end(), [&](const Plane* kept) {
            return kept->getNormal().dot(plane.getNormal()) > 1 - m_tolerance;
        });
    };

    for (unsigned i = 0; i < points.getCount(); ++i) {
        for (unsigned j = i + 1; j < points.getCount(); ++j) {
            if (!isExteriorEdge(points, points[i], points[j] - points[i], centre))
                continue;
            for (unsigned k = j + 1; k < points.getCount(); ++k) {
                if (colinear(points[i], points[j], points[k]))
                    continue;
                const Plane plane = planeFacingAwayFrom(centre, points[i], points[j], points[k]);
                if (isSupportingPlane(plane, points, negligible) && !isDuplicate(plane))
                    m_planes.append(VEK_NEW HullPlane{plane});
            }
        }
    }
}

void ConvexHull::createCube() {
    // Bits 4, 2 and 1 of a corner's number select the positive side on x, y and z, so corner 5 is
    // (1, -1, 1). The numbers are used as indices into m_hullPoints, which must therefore be empty
    // beforehand.
    constexpr unsigned faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                      {1, 5, 7, 3}, {7, 6, 2, 3}, {0, 2, 6, 4}};
    for (unsigned i = 0; i < 8; ++i)
        m_hullPoints.append(VEK_NEW HullPoint{Point(i & 4 ? 1 : -1, i & 2 ? 1 : -1, i & 1 ? 1 : -1)});
    for (const auto& face : faces) {
        m_polygons.append(VEK_NEW HullPolygon);
        for (const unsigned corner : face)
            m_polygons.getLast()->append(m_hullPoints[corner]);
    }
}

void ConvexHull::carve() {
    for (const Plane* supporting : m_planes) {
        // Works on a copy, which is shifted along its normal in small steps until no corner is too
        // close. Starting right at a corner, that takes about ten steps.
        Plane plane = *supporting;
        while (!sliceVolume(plane))
            plane = Plane(plane.getNormal(), plane.getD() + planeStep);
    }
}

// Reads corners through the polygons, because m_hullPoints still holds those that were cut off.
// Shared corners are one object, so they compare equal exactly and get one index. An uncut cube
// gives 8 vertices and 6 * 5 = 30 entries.
void ConvexHull::collectResult() {
    for (const HullPolygon* polygon : m_polygons) {
        for (const Point* corner : *polygon) {
            const auto index = std::find(m_vertices.begin(), m_vertices.end(), *corner) - m_vertices.begin();
            if (static_cast<unsigned>(index) == m_vertices.getCount())
                m_vertices.append(*corner);
            m_polygonData.append(static_cast<int>(index));
        }
        m_polygonData.append(endOfPolygon);
    }
}

// Returns false before anything has changed, so that carve() can try again with a shifted plane.
bool ConvexHull::sliceVolume(const Plane& plane) {
    if (passesNearCorner(plane))
        return false;

    // Points from this index on were made by this cut. They are the candidates for welding and the
    // corners of the new face.
    const unsigned firstNewPoint = m_hullPoints.getCount();
    for (HullPolygon* polygon : m_polygons)
        clipPolygon(*polygon, plane, firstNewPoint);

    for (unsigned i = 0; i < m_polygons.getCount();) {
        // Polygons entirely in front of the plane have lost all their corners. The index stays put
        // after a removal, so that the polygon that takes this place is examined too.
        if (m_polygons[i]->getCount() < 3) {
            delete m_polygons[i];
            m_polygons.removeAt(i);
        } else {
            ++i;
        }
    }

    closeCut(plane, firstNewPoint);
    return true;
}

bool ConvexHull::passesNearCorner(const Plane& plane) const {
    for (const HullPolygon* polygon : m_polygons) {
        for (const Point* corner : *polygon) {
            if (plane.getDistanceTo(*corner) < cornerClearance)
                return true;
        }
    }
    return false;
}

void ConvexHull::clipPolygon(HullPolygon& polygon, const Plane& plane, unsigned firstNewPoint) {
    HullPolygon clipped;
    // Starting from the last corner includes the edge that closes the polygon. There is one, since
    // polygons with fewer than three corners are removed after each cut.
    HullPoint* previous = polygon.getLast();
    for (HullPoint* current : polygon) {
        const float height = plane.getNormalProjection(*previous);
        if (height <= 0)
            clipped.append(previous);
        if (plane.intersectsLine(*previous, *current)) {
            const Vector edge = *current - *previous;
            // The heights of the two ends differ by the normal's dot product with the edge. From
            // height 1 to -3 that is -4, so the crossing is a quarter of the way along.
            HullPoint* crossing =
                findOrAddPoint(*previous - edge * (height / plane.getNormal().dot(edge)), firstNewPoint);

            // The two crossings of a narrow face may have been welded into one.
            if (!clipped.contains(crossing))
                clipped.append(crossing);
        }
        previous = current;
    }
    polygon = clipped;
}

// Every edge is cut once for each of its two faces, which must end up sharing the corner.
ConvexHull::HullPoint* ConvexHull::findOrAddPoint(const Point& position, unsigned firstNewPoint) {
    for (unsigned i = firstNewPoint; i < m_hullPoints.getCount(); ++i) {
        if (m_hullPoints[i]->getDistanceTo(position) < weldDistance)
            return m_hullPoints[i];
    }
    m_hullPoints.append(VEK_NEW HullPoint{position});
    return m_hullPoints.getLast();
}

// The new points are the corners of a convex polygon, so their angles about their mean put them in order.
void ConvexHull::closeCut(const Plane& plane, unsigned firstNewPoint) {
    const unsigned count = m_hullPoints.getCount() - firstNewPoint;
    // The plane missed the volume, or welding left too little for a face.
    if (count < 3)
        return;

    auto* const cap = VEK_NEW HullPolygon;
    m_polygons.append(cap);
    Point mean;
    for (unsigned i = firstNewPoint; i < m_hullPoints.getCount(); ++i) {
        cap->append(m_hullPoints[i]);
        mean += Vector(*m_hullPoints[i]) * (1 / static_cast<float>(count));
    }

    // The first corner lies opposite to this direction, at an angle of ±180°, where rounding could
    // put it at either end. So it keeps its place and only the others are sorted: in a square they
    // follow at -90°, 0° and 90°, counter-clockwise as seen from outside.
    const Vector backward = mean - *m_hullPoints[firstNewPoint];
    const Vector sideways = plane.getNormal().cross(backward);
    const auto angleOf = [&](const Point* corner) {
        return std::atan2(sideways.dot(*corner - mean), backward.dot(*corner - mean));
    };
    std::sort(cap->begin() + 1, cap->end(),
              [&](const Point* a, const Point* b) { return angleOf(a) < angleOf(b); });
}

} // namespace vek
