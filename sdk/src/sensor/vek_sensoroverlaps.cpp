/*
 * Decides, for each pairing of a sensor with a body shape, whether the two overlap where they now
 * stand; `SensorInteraction` caches the answer and turns changes into events. A test either brings
 * one shape into the frame of the other or hands over both frames. The distance comparisons are
 * strict, so a shape exactly one radius away does not overlap.
 */
#include "sensor/vek_boxsensorrbboxinteraction.h"
#include "sensor/vek_boxsensorrbcapsuleinteraction.h"
#include "sensor/vek_boxsensorrbconvexpolyhedroninteraction.h"
#include "sensor/vek_boxsensorrbsphereinteraction.h"
#include "sensor/vek_linesensorrbinteraction.h"
#include "sensor/vek_spheresensorrbinteraction.h"

#include "rigidbody/vek_gjkcontext.h"
#include "rigidbody/vek_rbelement.h"
#include "sensor/vek_boxsensor.h"
#include "sensor/vek_linesensor.h"
#include "sensor/vek_spheresensor.h"
#include "vek_linesegment.h"
#include "vek_obb.h"

namespace vek {
namespace {

const Point& getCorner(const Sensor* sensor) {
    return static_cast<const BoxSensor*>(sensor)->getCorner();
}

// The cast is unchecked, so `Geometry` has to match the shape for which the module's table
// registers the calling class.
template <typename Geometry>
const Geometry& getGeometry(const RBElement& element) {
    return *static_cast<const Geometry*>(element.getGeometry());
}

} // namespace

bool SphereSensorRBInteraction::computeOverlap() {
    const auto& sensor = *static_cast<const SphereSensor*>(getSensor());
    const RBElement& element = getBodyElement();
    const Point centre = element.getGlobalGeometryFrame().transformToLocal(sensor.getFrame().getOrigin());
    bool inside = false;
    const Point closest =
        element.getGeometry()->getClosestPoint(centre, &inside, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A centre deep inside the shape may be farther from the closest point than the radius, so
    // `inside` decides on its own.
    return inside || closest.getSquaredDistanceTo(centre) < square(sensor.getRadius());
}

bool LineSensorRBInteraction::computeOverlap() {
    const auto& sensor = *static_cast<const LineSensor*>(getSensor());
    const RBElement& element = getBodyElement();
    const Frame shapeFrame = element.getGlobalGeometryFrame();
    const Point from = shapeFrame.transformToLocal(sensor.getFrame().getOrigin());
    const Point to = from + shapeFrame.transformToLocal(sensor.getFrame().getXAxis() * sensor.getLength());
    float fraction = 0;
    return element.getGeometry()->getLineIntersection(from, to, &fraction, nullptr, nullptr, nullptr,
                                                      nullptr);
}

bool BoxSensorRBBoxInteraction::computeOverlap() {
    const auto place = [](const Frame& frame, const Point& corner) {
        return OBB(frame.getBase(), frame.getOrigin(), Vector(corner));
    };
    const RBElement& element = getBodyElement();
    return place(getSensor()->getFrame(), getCorner(getSensor()))
        .intersects(place(element.getGlobalGeometryFrame(), getGeometry<RBBoxGeometry>(element).getCorner()));
}

bool BoxSensorRBSphereInteraction::computeOverlap() {
    const RBElement& element = getBodyElement();
    const Point centre =
        getSensor()->getFrame().transformToLocal(element.getGlobalGeometryFrame().getOrigin());
    const Point& corner = getCorner(getSensor());
    Point closest;
    for (int axis = 0; axis < 3; ++axis)
        closest.set(axis, clamp(centre[axis], -corner[axis], corner[axis]));
    // With corner (1, 1, 1), a centre at (3, 0, 0) clamps to (1, 0, 0), a squared distance of 4,
    // so the radius must exceed 2. A centre inside the box is unchanged by the clamp and counts
    // even with a radius of zero.
    return closest == centre ||
           closest.getSquaredDistanceTo(centre) < square(getGeometry<RBSphereGeometry>(element).getRadius());
}

bool BoxSensorRBCapsuleInteraction::computeOverlap() {
    const RBElement& element = getBodyElement();
    const auto& capsule = getGeometry<RBCapsuleGeometry>(element);
    const Frame frame = getSensor()->getFrame().transformToLocal(element.getGlobalGeometryFrame());
    // Runs from the capsule's middle to one end, so position 1 is that end and -1 the opposite
    // one.
    const LineSegment halfAxis(frame.getOrigin(), frame.transformToParent(capsule.getExtent()));
    const AABB box{Vector(getCorner(getSensor()))};

    // The box measures to the whole line. If that is nearest beyond an end of the axis, the end decides.
    float along = 0;
    const float distanceSquared = box.getSquaredDistanceTo(halfAxis, &along);
    // Moving along the line away from its nearest point never brings it closer to a convex box, so
    // the end on that side is the nearest of the axis: 2.5 picks the end at 1 and -3 the one at
    // -1, while 0.4 keeps the line's distance.
    if (std::abs(along) > 1)
        return box.getDistanceTo(halfAxis.getPointAt(std::copysign(1.f, along))) < capsule.getRadius();
    return distanceSquared < square(capsule.getRadius());
}

bool BoxSensorRBConvexPolyhedronInteraction::computeOverlap() {
    const RBElement& element = getBodyElement();
    const auto& polyhedron = getGeometry<RBConvexPolyhedronGeometry>(element);
    // The search below starts from vertex 0, which an empty polyhedron does not have.
    if (polyhedron.getVertexCount() == 0)
        return false;
    // The search needs a box geometry, which the interaction keeps between tests, so its corner
    // must be brought up to date with the sensor's first.
    if (const Point& corner = getCorner(getSensor()); corner != m_sensorBox.getCorner())
        m_sensorBox.setCorner(corner);

    const int maxIterations = gjkIterationLimit(polyhedron, 2);
    const GjkContext<RBConvexPolyhedronGeometry, RBBoxGeometry> gjk(
        element.getGlobalGeometryFrame(), getSensor()->getFrame(), &polyhedron, &m_sensorBox,
        polyhedron.getVertex(0), Point(), maxIterations, true);
    return gjk.overlaps();
}

} // namespace vek
