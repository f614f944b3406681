/*
 * Models a capsule as all points within a radius of the axis from -extent to +extent, and answers
 * line and closest-point queries on it. Both line queries turn the segment into a frame whose x
 * axis is the capsule's, let findIntersections cross the whole line with the surface, and keep
 * what the segment reaches. The closest-point query stays in the geometry's own frame. The setters
 * change the version and republish the value.
 */
#include "rigidbody/vek_rbcapsulegeometry.h"

#include "debug/vek_settingcheck.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_profiler.h"
#include "vek_rayhits.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <optional>
#include <span>

namespace vek {

namespace {

// In the order in which crossings are reported.
enum class Surface { Side, PositiveCap, NegativeCap };

struct Crossing {
    Surface surface;
    float t;
};

Vector acrossAxis(const Tuple& t) {
    return {0, t.getY(), t.getZ()};
}

// For the infinite cylinder about the x axis. A line that runs along inside it crosses at infinity.
LineCrossings crossCylinder(const Point& p, const Vector& d, float radius) {
    // Without x, the sphere test becomes a circle test on the cross-section. A direction whose
    // sideways part is within epsilon of its axial part counts as parallel, and the start point's
    // distance from the axis then decides.
    if (acrossAxis(d).getLengthSquared() > square(epsilon * d.getX()))
        return crossSphere(acrossAxis(p), acrossAxis(d), radius);
    // A zero x at this point means that the whole direction is zero, so a segment without length
    // crosses nothing.
    if (d.getX() == 0 || acrossAxis(p).getLengthSquared() > square(radius))
        return {};
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Infinite parameters put x beyond the ends of the axis in findIntersections, so both
    // crossings are then taken from the caps.
    return {2, -infinity, infinity};
}

// A segment in the frame whose x axis is the capsule's.
class AxialRay {
public:
    AxialRay(const Vector& extent, const Point& from, const Point& to)
        : m_frame(Matrix::createONBase(extent)),
          m_halfLength(extent.getLength()),
          m_start(m_frame.transformToLocal(from)),
          m_direction(m_frame.transformToLocal(to - from)) {}

    const Point& getStart() const { return m_start; }
    const Vector& getDirection() const { return m_direction; }

    // In the geometry's frame: away from the nearest point of the axis.
    Direction getNormalAt(float t) const {
        // With half length 2, a hit at (2.6, 0.8, 0) is measured from (2, 0, 0), which gives (0.6,
        // 0.8, 0). Between the ends the normal has no part along the axis.
        const Point hit = m_start + m_direction * t;
        const Point onAxis(clamp(hit.getX(), -m_halfLength, m_halfLength), 0, 0);
        return m_frame.transformToParent(Direction(hit - onAxis));
    }

private:
    // Has to stay declared ahead of m_start and m_direction, whose initialisers use it, since
    // members are initialised in declaration order.
    Frame m_frame;
    float m_halfLength;
    Point m_start;
    Vector m_direction;
};

} // namespace

RBCapsuleGeometry::RBCapsuleGeometry(const Vector& extent, float radius) : m_extent(extent) {
    if (acceptsSetting(radius, SettingRange::NotNegative, "RBCapsuleGeometry"))
        m_radius = radius;
    RemoteDebug::createObject(this, DebugObjectType::Capsule, className());
    publish(true);
}

void RBCapsuleGeometry::setExtent(const Vector& extent) {
    m_extent = extent;
    changeVersion();
    VEK_REPUBLISH(this, "Extent", m_extent);
}

void RBCapsuleGeometry::setRadius(float radius) {
    if (!acceptsSetting(radius, SettingRange::NotNegative, "RBCapsuleGeometry::setRadius"))
        return;
    m_radius = radius;
    changeVersion();
    VEK_REPUBLISH(this, "Radius", m_radius);
}

// Expects the line in the axial frame and writes up to two parameters to out, which needs room for
// both. They are not limited to the segment and may come in descending order.
int RBCapsuleGeometry::findIntersections(Point p, Vector d, float* out) const {
    const LineCrossings cylinder = crossCylinder(p, d, m_radius);
    if (cylinder.count == 0)
        return 0;

    // A line that enters the cylinder beyond an end of the axis can only enter the capsule through the sphere
    // at that end, and likewise for leaving. Deciding it this way loses no crossing at the seams.
    const float halfLength = m_extent.getLength();
    const auto findCrossing = [&](float LineCrossings::*which) -> std::optional<Crossing> {
        const float x = p.getX() + cylinder.*which * d.getX();
        if (std::abs(x) <= halfLength)
            return Crossing{Surface::Side, cylinder.*which};
        const LineCrossings cap = crossSphere(p - Point(std::copysign(halfLength, x), 0, 0), d, m_radius);
        if (cap.count == 0)
            return std::nullopt;
        return Crossing{x > 0 ? Surface::PositiveCap : Surface::NegativeCap, cap.*which};
    };
    const auto entry = findCrossing(&LineCrossings::entry);
    const auto exit = findCrossing(&LineCrossings::exit);
    if (!entry || !exit)
        return 0;

    out[0] = entry->t;
    out[1] = exit->t;
    // With radius 1 and half length 2, a line from (-5, 0, 0) along (10, 0, 0) enters by the
    // negative cap at 0.2 and leaves by the positive cap at 0.8. PositiveCap ranks first, so out
    // becomes 0.8, 0.2.
    if (exit->surface < entry->surface)
        std::swap(out[0], out[1]);
    return out[0] == out[1] ? 1 : 2;
}

bool RBCapsuleGeometry::getLineIntersection(const Point& from, const Point& to, float* t, Direction* normal,
                                            int*, int*, int*) const {
    const ProfilerScope scope(ProfilerTask::RaycastCapsule);
    const AxialRay ray(m_extent, from, to);
    float crossings[2];
    const int count = findIntersections(ray.getStart(), ray.getDirection(), crossings);

    // The smallest positive crossing is searched for, as the order is not by distance. From a
    // start inside this is the exit. With no such crossing, maxFloat fails the test against 1.
    float first = maxFloat;
    for (const float crossing : std::span(crossings, count))
        if (crossing > 0)
            first = std::min(first, crossing);
    if (first > 1)
        return false;
    *t = first;
    setIfWanted(normal, ray.getNormalAt(first));
    return true;
}

bool RBCapsuleGeometry::getLineIntersections(const Point& from, const Point& to, Array<float>* t,
                                             Array<Direction>* normals, int*, Array<int>* data1,
                                             Array<int>* data2) const {
    const ProfilerScope scope(ProfilerTask::RaycastCapsule);
    const AxialRay ray(m_extent, from, to);
    float crossings[2];
    const int count = findIntersections(ray.getStart(), ray.getDirection(), crossings);

    const HitList hits{t, normals, data1, data2};
    for (const float crossing : std::span(crossings, count))
        if (isOnSegment(crossing))
            hits.append(crossing, ray.getNormalAt(crossing));
    return count > 0 && !t->isEmpty();
}

Point RBCapsuleGeometry::getClosestPoint(const Point& point, bool* inside, Direction* normal, int*, int*,
                                         int*, ElementInteraction*) const {
    const float halfLength = m_extent.getLength();
    const Vector axis = m_extent.normalize();
    const float along = axis.dot(point);
    // For extent (2, 0, 0), radius 1 and point (5, 4, 0), this is the end (2, 0, 0). The offset
    // (3, 4, 0) has length 5, and the result is (2.6, 0.8, 0).
    const Point onAxis(along <= -halfLength ? -m_extent : along > halfLength ? m_extent : axis * along);

    const Vector offset = point - onAxis;
    const float distance = offset.getLength();
    setIfWanted(inside, distance < m_radius);
    if (distance != 0) {
        setIfWanted(normal, Direction(offset));
        return onAxis + offset * (m_radius / distance);
    }

    // A point on the axis has no offset to take a direction from, so a base column perpendicular
    // to the axis serves instead.
    const Direction sideways(Matrix::createONBase(m_extent).getColumnVector(1), true);
    if (m_radius > 0)
        setIfWanted(normal, sideways);
    return onAxis + sideways * m_radius;
}

void RBCapsuleGeometry::serialize(SerializeOutputAdapter* out) {
    RBGeometry::serialize(out);
    out->writeVector(m_extent);
    out->writeReal(m_radius);
}

void RBCapsuleGeometry::serialize(SerializeInputAdapter* in) {
    RBGeometry::serialize(in);
    m_extent = in->readVector();
    m_radius = in->readReal();
    changeVersion();
    publish(false);
}

void RBCapsuleGeometry::publish(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Radius", m_radius);
    VEK_WRITE_PARAMETER(this, first, "Extent", m_extent);
}

} // namespace vek
