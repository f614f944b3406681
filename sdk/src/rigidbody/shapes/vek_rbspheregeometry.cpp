/*
 * Answers ray and closest-point queries for a sphere centred on the origin, so a point on its
 * surface, taken as a direction, is also the outward normal there. Both ray queries get their
 * fractions from crossSphere and keep those that lie on the segment. A radius from the
 * constructor, the setter or a stream passes the same range check.
 */
#include "rigidbody/vek_rbspheregeometry.h"

#include "debug/vek_settingcheck.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_profiler.h"
#include "vek_rayhits.h"
#include "vek_remotedebug.h"

namespace vek {

// A refused radius leaves m_radius at its initial value, which is then published.
RBSphereGeometry::RBSphereGeometry(float radius) {
    if (acceptsSetting(radius, SettingRange::NotNegative, "RBSphereGeometry"))
        m_radius = radius;
    RemoteDebug::createObject(this, DebugObjectType::Sphere, className());
    VEK_PUBLISH(this, "Radius", m_radius);
}

void RBSphereGeometry::setRadius(float radius) {
    if (!acceptsSetting(radius, SettingRange::NotNegative, "RBSphereGeometry::setRadius"))
        return;
    m_radius = radius;
    // Reached only with an accepted radius; a refused one changes neither radius nor version.
    changeVersion();
    VEK_REPUBLISH(this, "Radius", m_radius);
}

bool RBSphereGeometry::getLineIntersection(const Point& from, const Point& to, float* t, Direction* normal,
                                           int*, int*, int*) const {
    const ProfilerScope scope(ProfilerTask::RaycastSphere);
    const Vector d = to - from;
    const auto [count, entry, exit] = crossSphere(Vector(from), d, m_radius);
    // A segment that starts inside hits at the exit: with radius 1, going from x = 0 to x = 2
    // gives entry -0.5 and exit 0.5, so t is 0.5.
    const float first = isOnSegment(entry) ? entry : exit;
    if (count == 0 || !isOnSegment(first))
        return false;
    *t = first;
    setIfWanted(normal, Direction(from + d * first));
    return true;
}

bool RBSphereGeometry::getLineIntersections(const Point& from, const Point& to, Array<float>* t,
                                            Array<Direction>* normals, int*, Array<int>* data1,
                                            Array<int>* data2) const {
    const ProfilerScope scope(ProfilerTask::RaycastSphere);
    const Vector d = to - from;
    const auto [count, entry, exit] = crossSphere(Vector(from), d, m_radius);
    const bool enters = count > 0 && isOnSegment(entry);
    // A line with a single crossing must not have it appended twice.
    const bool leaves = count > 1 && isOnSegment(exit);

    const HitList hits{t, normals, data1, data2};
    if (enters)
        hits.append(entry, Direction(from + d * entry));
    if (leaves)
        hits.append(exit, Direction(from + d * exit));
    return enters || leaves;
}

Point RBSphereGeometry::getClosestPoint(const Point& point, bool* inside, Direction* normal, int*, int*, int*,
                                        ElementInteraction*) const {
    const Vector offset(point);
    setIfWanted(inside, offset.getLengthSquared() < square(m_radius));
    setIfWanted(normal, Direction(offset.normalize(), true));
    return support(offset, point);
}

void RBSphereGeometry::serialize(SerializeOutputAdapter* out) {
    RBGeometry::serialize(out);
    out->writeReal(m_radius);
}

void RBSphereGeometry::serialize(SerializeInputAdapter* in) {
    RBGeometry::serialize(in);
    setRadius(in->readReal());
}

} // namespace vek
