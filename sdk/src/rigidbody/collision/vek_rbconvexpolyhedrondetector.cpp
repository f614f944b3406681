/*
 * Makes the contacts between two convex polyhedra in a step. GJK starts from the supports cached
 * for each shape and decides which way the step goes. Shapes that overlap are clipped to each
 * other, and the plane through the points where their edges pierce the surfaces gives the contact
 * normal. Shapes that are apart report a patch of corners where two faces lie flush, or else one
 * pair of closest points, or just their distance if they can't meet in time. On both paths the
 * normal points from the first shape to the second.
 */
#include "rigidbody/vek_rbconvexpolyhedrondetector.h"

#include "rigidbody/collision/vek_edgeclip.h"
#include "rigidbody/collision/vek_facepatch.h"
#include "rigidbody/collision/vek_witnesspoints.h"
#include "rigidbody/vek_gjkcontext.h"
#include "vek_flushableobjectagent.h"
#include "vek_profiler.h"

namespace vek {

namespace {

using Polyhedron = RBConvexPolyhedronGeometry;

constexpr int maxIterations = 1000;

/// A point inside the polyhedron, which its origin need not be.
Point getVertexMean(const Polyhedron& polyhedron) {
    // The mean of a convex shape's vertices can't lie outside it. There must be at least one
    // vertex, or the division gives no finite factor; detect() returns early for an empty
    // geometry.
    Vector sum;
    for (const Polyhedron::Vertex& vertex : polyhedron.getVertices())
        sum += Vector(vertex.point);
    return Point(sum * (1 / static_cast<float>(polyhedron.getVertexCount())));
}

/// The planes of the faces in the parent space of `frame`. They last until the next call.
const Array<Plane>& placeFacePlanes(const Polyhedron& polyhedron, const Frame& frame) {
    // One buffer serves all calls, so a caller must be done with one shape's planes before it
    // places the other's, as addSeam is.
    static Scratch<Array<Plane>> scratch;
    Array<Plane>& planes = scratch.take();
    for (const Polyhedron::Face& face : polyhedron.getFaces())
        planes.append(frame.transformToParent(face.plane));
    return planes;
}

} // namespace

void RBConvexPolyhedronDetector::onInsert() {
    RBCachingDetector::onInsert();
    m_cachedSupport1.reset();
    m_cachedSupport2.reset();
    getContactManager()->setMaximumContactCount(patchSize);
}

void RBConvexPolyhedronDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::DetectorConvexConvex);
    RBCachingDetector::onInteract(dt);
    if (isClose() && canCollide())
        detect(dt);
    // Runs on every path, even when the shapes are not close or may not collide and detect() is
    // skipped.
    finish();
}

void RBConvexPolyhedronDetector::detect(float dt) {
    const auto& geometry1 = getGeometry1<Polyhedron>();
    const auto& geometry2 = getGeometry2<Polyhedron>();
    if (geometry1.isEmpty() || geometry2.isEmpty())
        return;

    const Frame frame1 = getFrame1();
    const Frame frame2 = getFrame2();
    const GjkContext<Polyhedron, Polyhedron> gjk(frame1, frame2, &geometry1, &geometry2,
                                                 m_cachedSupport1.get(geometry1),
                                                 m_cachedSupport2.get(geometry2), maxIterations, true);
    // Stored before the branches below, since mayMeet() starts its support queries from these
    // hints and reportFacePatch() looks for its faces at their vertices.
    m_cachedSupport1.set(geometry1, gjk.s_hintA);
    m_cachedSupport2.set(geometry2, gjk.s_hintB);

    if (gjk.overlaps()) {
        handlePenetration(frame1, frame2);
    } else if (const auto closest = findWitnessPoints(gjk, frame1, frame2, getCollisionEpsilon())) {
        const float distance = closest->normal.dot(closest->onB - closest->onA);
        if (!mayMeet(frame1, frame2, closest->normal, distance, dt))
            reportDistance(distance);
        else if (!reportFacePatch(frame1, frame2, closest->normal, distance))
            reportClosestPoint(closest->onA, closest->onB, closest->normal);
    }
}

bool RBConvexPolyhedronDetector::mayMeet(const Frame& frame1, const Frame& frame2, const Direction& normal,
                                         float distance, float dt) const {
    const float tolerance = getCollisionEpsilon();
    // Shapes within the tolerance count as meeting however they move. Written as a negation, the
    // test lets a NaN distance through as well.
    if (!(distance >= tolerance))
        return true;
    const auto& geometry1 = getGeometry1<Polyhedron>();
    const auto& geometry2 = getGeometry2<Polyhedron>();
    // The room between the shapes' projections on `axis`: if the first reaches to 3 along a unit
    // axis and the second begins at 5, the gap is 2. It is negative where the projections overlap.
    const auto gapAlong = [&](const Vector& axis) {
        const Point far1 = frame1.transformToParent(
            Point(geometry1.support(frame1.transformToLocal(axis), m_cachedSupport1.get(geometry1))));
        const Point near2 = frame2.transformToParent(
            Point(geometry2.support(frame2.transformToLocal(-axis), m_cachedSupport2.get(geometry2))));
        return axis.dot(near2 - far1);
    };
    return mayMeetWithin(normal, getRelativeTravel(dt), tolerance, gapAlong);
}

// One pair of closest points a step leaves a face that rests or slides on a face with a contact or two, which
// rock it. As two boxes do, the faces then touch at the corners of the one cut to the sides of the other.
bool RBConvexPolyhedronDetector::reportFacePatch(const Frame& frame1, const Frame& frame2,
                                                 const Direction& normal, float distance) {
    // False here and below sends the caller back to the single pair of closest points.
    if (!(distance < s_maximumMovement))
        return false;

    // The kernel's last supports lie farthest along the normal on either side.
    const auto [face1, cosine1] = findFacingFace(m_cachedSupport1.get(getGeometry1<Polyhedron>()).vertex,
                                                 frame1.transformToLocal(Vector(normal)));
    const auto [face2, cosine2] = findFacingFace(m_cachedSupport2.get(getGeometry2<Polyhedron>()).vertex,
                                                 frame2.transformToLocal(-Vector(normal)));
    if (!face1 || !face2 || std::min(cosine1, cosine2) < patchFaceCosine)
        return false;
    // Each side that cuts a convex polygon adds at most one corner to it.
    if (face1->vertices.getCount() + face2->vertices.getCount() >
        static_cast<unsigned>(ClipPolygon::capacity))
        return false;

    // The face that lies across the closest direction is the reference; the other is cut to its sides.
    const bool firstIsReference = cosine1 >= cosine2;
    const Frame& referenceFrame = firstIsReference ? frame1 : frame2;
    const Polyhedron::Face& reference = firstIsReference ? *face1 : *face2;
    ClipPolygon patch = firstIsReference ? placeCorners(*face2, frame2) : placeCorners(*face1, frame1);

    const Direction outward = referenceFrame.transformToParent(reference.plane.getNormal());
    const ClipPolygon referenceCorners = placeCorners(reference, referenceFrame);
    // `previous` starts at the last corner so that the closing side is cut too: four corners give
    // the sides 3-0, 0-1, 1-2 and 2-3.
    for (int i = 0, previous = referenceCorners.getCount() - 1; i < referenceCorners.getCount();
         previous = i++) {
        const Point& start = referenceCorners[previous];
        // This points into the face because its corners run counterclockwise seen from outside:
        // outward (0, 0, 1) and a side along (1, 0, 0) give (0, 1, 0). The plane is set back by
        // the tolerance so that rounding doesn't cut off corners that lie on the side.
        const Direction inward(outward.cross(referenceCorners[i] - start));
        clipPolygonToPlane(start - inward * clipTolerance, inward, patch);
    }
    if (patch.isEmpty())
        return false;
    keepWidestCorners(patch, outward);

    const Point onReference = referenceCorners[0];
    const float lift = witnessLiftShare * getCollisionEpsilon();
    // The second shape's outward normal points at the first, so it is reversed when that shape
    // holds the reference.
    const Direction towardsSecond = firstIsReference ? outward : -outward;
    for (const Point& corner : patch) {
        const Point onSurface = corner - outward * outward.dot(corner - onReference);
        const Point& point1 = firstIsReference ? onSurface : corner;
        const Point& point2 = firstIsReference ? corner : onSurface;
        // Each point moves towards the other shape, which makes the reported gap two lifts smaller
        // than the measured one.
        reportClosestPoint(point1 + towardsSecond * lift, point2 - towardsSecond * lift, towardsSecond);
    }
    return true;
}

void RBConvexPolyhedronDetector::handlePenetration(const Frame& frame1, const Frame& frame2) {
    static Scratch<Array<Point>> pointScratch;
    static Scratch<Set<Point*>> vertexScratch[2];
    Array<Point>& points = pointScratch.take();
    Set<Point*>& buried1 = vertexScratch[0].take();
    Set<Point*>& buried2 = vertexScratch[1].take();

    const auto& geometry1 = getGeometry1<Polyhedron>();
    const auto& geometry2 = getGeometry2<Polyhedron>();
    const float margin = 0.5f * getCollisionEpsilon();

    // The edges of each shape pierce the other's surface along the seam between the two.
    const auto addSeam = [&](const Polyhedron& own, const Frame& ownFrame, const Polyhedron& other,
                             const Frame& otherFrame, Set<Point*>& buried) {
        // Points before this index came from the earlier call and are already out of their shape's
        // frame; transforming them again would misplace them.
        const unsigned first = points.getCount();
        clipGeometry(&own, placeFacePlanes(other, ownFrame.transformToLocal(otherFrame)), points, buried,
                     margin);
        for (unsigned i = first; i < points.getCount(); ++i)
            points[i] = ownFrame.transformToParent(points[i]);
    };
    addSeam(geometry1, frame1, geometry2, frame2, buried1);
    addSeam(geometry2, frame2, geometry1, frame1, buried2);
    const Plane seam(points.getData(), static_cast<int>(points.getCount()));
    if (!seam.isValid())
        return;

    const Vector across = frame2.transformToParent(getVertexMean(geometry2)) -
                          frame1.transformToParent(getVertexMean(geometry1));
    // The sign of a fitted plane's normal is arbitrary, so the line between the two inner points
    // settles it.
    const Direction normal = seam.getNormal().dot(across) < 0 ? -seam.getNormal() : seam.getNormal();

    // The farther a point lies from the seam's plane, on either side, the deeper its contact.
    const auto report = [&](const Point& point) {
        // The two points overlap by the distance plus twice the margin. With a collision epsilon
        // of 0.02, a point 0.1 from the plane gets a depth of 0.12, and one on the plane still
        // gets 0.02.
        const Vector halfDepth = normal * (0.5f * seam.getDistanceTo(point) + margin);
        reportClosestPoint(point + halfDepth, point - halfDepth, normal);
    };
    for (const Point& point : points)
        report(point);
    for (const Point* vertex : buried1)
        report(frame1.transformToParent(*vertex));
    for (const Point* vertex : buried2)
        report(frame2.transformToParent(*vertex));
}

// Appends to `points` and `vertices` without clearing them, so two calls can gather one seam. The
// planes must be in the geometry's own frame.
void RBConvexPolyhedronDetector::clipGeometry(const Polyhedron* geometry, const Array<Plane>& planes,
                                              Array<Point>& points, Set<Point*>& vertices, float margin) {
    for (const Polyhedron::Edge& edge : geometry->getEdges()) {
        EdgeClip clip(edge.vertex1->point, edge.vertex2->point);
        if (!clip.cut(planes, margin) || clip.grazes())
            continue;

        // An uncut end is a vertex that several edges share, and the set keeps it from being
        // reported once for each. An edge that passes right through adds two points and no vertex.
        if (clip.keepsStart())
            vertices.insert(&edge.vertex1->point);
        else
            points.append(clip.getStart());

        if (clip.keepsEnd())
            vertices.insert(&edge.vertex2->point);
        else
            points.append(clip.getEnd());
    }
}

RBConvexPolyhedronDetector::Feature
RBConvexPolyhedronDetector::commonFeature(const Array<Polyhedron::Vertex*>& vertices) {
    if (vertices.getCount() == 1)
        return vertices[0];
    // The edge is tried first, because its two vertices share faces as well. Two vertices across a
    // face from each other have no edge and give the face.
    if (vertices.getCount() == 2) {
        if (Polyhedron::Edge* edge = Polyhedron::findEdge(vertices[0], vertices[1]))
            return edge;
        if (Polyhedron::Face* face = Polyhedron::findFace(vertices[0], vertices[1]))
            return face;
    }
    // Takes the first three vertices that share a face, in the order 2-1-0, 3-1-0, 3-2-0, 3-2-1
    // for four. Without such a match the feature is empty.
    for (unsigned k = 2; k < vertices.getCount(); ++k) {
        for (unsigned j = 1; j < k; ++j) {
            for (unsigned i = 0; i < j; ++i) {
                if (Polyhedron::Face* face = Polyhedron::findFace(vertices[k], vertices[j], vertices[i]))
                    return face;
            }
        }
    }
    return {};
}

} // namespace vek
