/*
 * Represents a box centred on the origin by one corner, whose coordinates are the half sizes, and
 * gives the same box to the convex polyhedron base as eight vertices and six quads. Line and
 * closest-point queries work straight from the corner. The two forms have to agree, so setCorner
 * stores the corner before it calls initializeBox, which reads it. Reading from a stream lets the
 * base read its part first and then takes the corner, in the order of writing.
 */
#include "rigidbody/vek_rbboxgeometry.h"

#include "debug/vek_settingcheck.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_profiler.h"
#include "vek_rayhits.h"
#include "vek_remotedebug.h"

#include <iterator>

namespace vek {

namespace {

Direction getFaceNormal(int axis, float side) {
    Vector normal;
    normal[axis] = side;
    return Direction(normal, true);
}

bool acceptsCorner(const Point& corner, const char* setter) {
    return acceptsSetting(corner.getX(), SettingRange::NotNegative, setter) &&
           acceptsSetting(corner.getY(), SettingRange::NotNegative, setter) &&
           acceptsSetting(corner.getZ(), SettingRange::NotNegative, setter);
}

// Ties go to the later axis: depths (1, 1, 2) give 1, while (1, 2, 1) and (1, 1, 1) give 2.
int findNearestFaceAxis(const Vector& depths) {
    if (depths[0] < depths[1] && depths[0] < depths[2])
        return 0;
    return depths[1] <= depths[0] && depths[1] < depths[2] ? 1 : 2;
}

} // namespace

RBBoxGeometry::RBBoxGeometry() {
    RemoteDebug::createObject(this, DebugObjectType::Box, className());
}

RBBoxGeometry::RBBoxGeometry(float xSize, float ySize, float zSize)
    : RBBoxGeometry(Point(xSize, ySize, zSize) * 0.5f) {}

RBBoxGeometry::RBBoxGeometry(const Point& corner) : RBBoxGeometry() {
    if (!acceptsCorner(corner, "RBBoxGeometry"))
        return;
    m_corner = corner;
    initializeBox();
}

void RBBoxGeometry::setCorner(const Point& corner) {
    if (!acceptsCorner(corner, "RBBoxGeometry::setCorner"))
        return;
    m_corner = corner;
    VEK_REPUBLISH(this, "Corner", m_corner);
    initializeBox();
}

void RBBoxGeometry::initializeBox() {
    const float x = m_corner.getX();
    const float y = m_corner.getY();
    const float z = m_corner.getZ();
    // Bit 0 of a corner's index selects +x, bit 1 selects -z and bit 2 selects +y, so corner 6 is
    // (-x, y, -z). The polygons below rely on this numbering.
    const Point corners[] = {{-x, -y, z}, {x, -y, z}, {-x, -y, -z}, {x, -y, -z},
                             {-x, y, z},  {x, y, z},  {-x, y, -z},  {x, y, -z}};
    // Corners wind counter-clockwise seen from outside: for 0, 2, 3 the cross product of the sides
    // points to -y. Reversing a list would turn that face's normal inwards.
    static constexpr int polygons[] = {
        0, 2, 3, 1, -1, // -y
        4, 5, 7, 6, -1, // +y
        0, 1, 5, 4, -1, // +z
        1, 3, 7, 5, -1, // +x
        3, 2, 6, 7, -1, // -z
        2, 0, 4, 6, -1, // -x
    };
    loadGeometry(corners, std::size(corners), polygons, std::size(polygons));
    VEK_PUBLISH(this, "Corner", m_corner);
}

// Narrows the range to the t where denominator * t >= numerator, and returns false when nothing is
// left. Comparing products first means that the division runs only when its result lies within the
// range. With half size 1, start -3 and step 4, the lower face asks for 4t >= 2, so tEnter becomes
// 0.5.
bool RBBoxGeometry::clipPlane(float denominator, float numerator, float& tEnter, float& tLeave) const {
    const bool cutsStart = denominator * tEnter < numerator;
    const bool cutsEnd = denominator * tLeave < numerator;
    if (denominator > 0) {
        if (cutsStart && !cutsEnd)
            tEnter = numerator / denominator;
        return !cutsEnd;
    }
    if (denominator < 0) {
        if (cutsEnd && !cutsStart)
            tLeave = numerator / denominator;
        return !cutsStart;
    }
    return numerator <= 0;
}

// Names RBGeometry's version, which passes over the override in RBConvexPolyhedronGeometry that
// clips against the faces.
bool RBBoxGeometry::getLineIntersection(const Point& from, const Point& to, float* t, Direction* normal,
                                        int* feature, int* data1, int* data2) const {
    return RBGeometry::getLineIntersection(from, to, t, normal, feature, data1, data2);
}

bool RBBoxGeometry::getLineIntersections(const Point& from, const Point& to, Array<float>* t,
                                         Array<Direction>* normals, int*, Array<int>* data1,
                                         Array<int>* data2) const {
    const ProfilerScope scope(ProfilerTask::RaycastBox);
    const Vector d = to - from;
    float tEnter = 0;
    float tLeave = 1;
    int enterAxis = 0;
    int leaveAxis = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float oldEnter = tEnter;
        const float oldLeave = tLeave;
        if (!clipPlane(d[axis], -from[axis] - m_corner[axis], tEnter, tLeave) ||
            !clipPlane(-d[axis], from[axis] - m_corner[axis], tEnter, tLeave))
            return false;
        // The comparison is strict, so when two axes give the same entry, the lower one supplies
        // the normal.
        if (tEnter > oldEnter)
            enterAxis = axis;
        if (tLeave < oldLeave)
            leaveAxis = axis;
    }

    const HitList hits{t, normals, data1, data2};
    // A tEnter still at 0 means that the segment starts in the box and has no entry to report. A
    // segment wholly inside adds no hits and returns false.
    if (tEnter > 0)
        hits.append(tEnter, getFaceNormal(enterAxis, std::copysign(1.0f, -d[enterAxis])));
    if (tLeave < 1)
        hits.append(tLeave, getFaceNormal(leaveAxis, std::copysign(1.0f, d[leaveAxis])));
    return tEnter > 0 || tLeave < 1;
}

Point RBBoxGeometry::getClosestPoint(const Point& point, bool* inside, Direction* normal, int*, int*, int*,
                                     ElementInteraction*) const {
    Point closest = point;
    bool isInside = true;
    for (int axis = 0; axis < 3; ++axis) {
        const bool isBelow = point[axis] < -m_corner[axis];
        if (isBelow || point[axis] > m_corner[axis]) {
            closest[axis] = isBelow ? -m_corner[axis] : m_corner[axis];
            isInside = false;
        }
    }

    Vector outwards = point - closest;
    Vector fallback = outwards;
    if (isInside) {
        const Vector depths = Vector(m_corner) - Vector(point).abs();
        const int axis = findNearestFaceAxis(depths);
        const float side = point[axis] > 0 ? 1 : -1;
        // Half sizes (1, 2, 3) and point (0.5, 0, 0) give depths (0.5, 2, 3), so x moves out to 1.
        // A coordinate of 0 counts as the negative side.
        closest[axis] += side * depths[axis];
        outwards = closest - point;
        fallback = getFaceNormal(axis, side);
    }

    setIfWanted(inside, isInside);
    if (normal) {
        // On or next to the surface, the offset is too short to make a direction of.
        const Direction measured(outwards);
        *normal = measured.isZero() ? Direction(fallback.normalize(), true) : measured;
    }
    return closest;
}

void RBBoxGeometry::serialize(SerializeOutputAdapter* out) {
    RBConvexPolyhedronGeometry::serialize(out);
    out->writePoint(m_corner);
}

void RBBoxGeometry::serialize(SerializeInputAdapter* in) {
    RBConvexPolyhedronGeometry::serialize(in);
    m_corner = in->readPoint();
    VEK_PUBLISH(this, "Corner", m_corner);
}

} // namespace vek
