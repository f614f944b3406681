#pragma once

#include "vek_array.h"
#include "vek_plane.h"
#include "vek_point.h"

namespace vek {

/// Turns a cloud of points into a convex polyhedron, by carving the cloud's oriented bounding box with the
/// planes that support the cloud.
///
/// The result is a little smaller than the true hull, because a cut keeps clear of the corners that earlier
/// cuts have made: a box comes out at 0.989 of its size, and a cloud with many faces can lose some tenths of
/// a half extent in places. The time grows with the cube of the number of points on the hull.
class VEK_API ConvexHull {
    VEK_ALLOCATED(ConvexHull)

public:
    ConvexHull() = default;
    explicit ConvexHull(float tolerance) : m_tolerance(tolerance) {}
    ConvexHull(const ConvexHull&) = default;
    ConvexHull& operator=(const ConvexHull&) = default;
    ~ConvexHull() { cleanUp(); }

    /// A larger tolerance gives fewer faces: a face is dropped when the cosine between its normal and an
    /// earlier one exceeds 1 − tolerance, and points closer than a tenth of it are merged, both in a space
    /// where the cloud's box is the cube [−1, 1]³. `generate` limits it to the range from 0.001 to 0.999.
    void setTolerance(float tolerance) { m_tolerance = tolerance; }
    float getTolerance() const { return m_tolerance; }

    /// Replaces the result. It returns false, with an empty result, when the points are not finite or enclose
    /// no volume, or when nothing is left after carving.
    bool generate(const Array<Point>& points);
    bool generate(const Point* points, unsigned count);

    /// In the coordinates of the input.
    const Array<Point>& getVertices() const { return m_vertices; }

    /// The vertex indices of each face, counter-clockwise as seen from outside, and each followed by −1.
    const Array<int>& getPolygonData() const { return m_polygonData; }

    /// Frees the working storage, as `generate` does before it returns. The result stays.
    void cleanUp();

    /// Moves the points so that their mean is (0, 0, 0), and returns the mean they had.
    static Vector centerPoints(Array<Point>& points);

    static bool colinear(const Point& a, const Point& b, const Point& c);

    /// Whether no point lies `margin` or more in front of the plane.
    static bool isSupportingPlane(const Plane& plane, const Array<Point>& points, float margin);

    /// Whether the points, which surround `centre`, lie on one side of some plane through the line.
    static bool isExteriorEdge(const Array<Point>& points, const Point& start, Vector edge,
                               const Point& centre = Point());

    /// Fills the empty array `out` with the points that lie on the hull. Points on one line are all kept.
    static void findExteriorPoints(Array<Point> points, Array<Point>& out);

    /// Finds the point of the first line that is closest to the second. False if they are nearly parallel.
    static bool getLineIntersection(Point start1, Vector direction1, Point start2, Vector direction2,
                                    Point& result);

    /// Cuts away the part of the working polyhedron that lies in front of the plane. It returns false, and
    /// changes nothing, when the plane passes within 0.01 of a corner.
    bool sliceVolume(const Plane& plane);

private:
    struct HullPlane;
    struct HullPoint;
    struct HullPolygon;

    void findSupportingPlanes(const Array<Point>& points);
    void createCube();
    void carve();
    void collectResult();

    bool passesNearCorner(const Plane& plane) const;
    void clipPolygon(HullPolygon& polygon, const Plane& plane, unsigned firstNewPoint);
    HullPoint* findOrAddPoint(const Point& position, unsigned firstNewPoint);
    void closeCut(const Plane& plane, unsigned firstNewPoint);

    Array<Point> m_vertices;
    Array<int> m_polygonData;

    // Owned, and empty outside `generate`.
    Array<HullPlane*> m_planes;
    Array<HullPoint*> m_hullPoints;
    Array<HullPolygon*> m_polygons;

    float m_tolerance = 0;
};

} // namespace vek
