#include "shapecast/vek_pointshapecastcharacterinteraction.h"
#include "shapecast/vek_pointshapecastrbinteraction.h"

#include "character/vek_bone.h"
#include "character/vek_characterelement.h"
#include "character/vek_charactergeometry.h"
#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rbtrianglemeshgeometry.h"
#include "shapecast/vek_casthit.h"
#include "vek_remotedebug.h"

namespace vek {
namespace {

bool isInside(const RBGeometry& geometry, const Point& point) {
    // The query would search the whole mesh, only to say that it has no inside.
    if (geometry.getClassID() == RBTriangleMeshGeometry::classID())
        return false;
    bool inside = false;
    geometry.getClosestPoint(point, &inside, nullptr, nullptr, nullptr, nullptr, nullptr);
    return inside;
}

/// How far along the ray to look so as to cross the sphere around the element's box: backwards from inside
/// the shape, and nothing if the ray misses the sphere.
std::optional<float> getReach(const RBElement& target, const Point& start, const Direction& direction,
                              float limit) {
    const Vector toCentre = target.getBounds().getOrigin() - start;
    const float radiusSquared = target.getBounds().getExtent().getLengthSquared();
    const float diameter = 2 * std::sqrt(radiusSquared);
    if (toCentre.getLengthSquared() <= radiusSquared) {
        const bool inside =
            isInside(*target.getGeometry(), target.getGlobalGeometryFrame().transformToLocal(start));
        return inside ? -diameter : std::min(diameter, limit);
    }
    if (direction.dot(toCentre) <= 0 ||
        direction.getPerpendicularProjection(toCentre).getLengthSquared() >= radiusSquared)
        return std::nullopt;
    return std::min(diameter + toCentre.getLength(), limit);
}

} // namespace

PointShapeCastRBInteraction::PointShapeCastRBInteraction() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

bool PointShapeCastRBInteraction::forceCast(float limit, float* length, Point* point, Direction* normal,
                                            std::intptr_t* data1, int* data2, int* data3) {
    const auto& target = *static_cast<const RBElement*>(getElement2());
    const Point start = getCastElement().getGlobalFrame().getOrigin();
    const Direction direction = getCastDirection();
    const std::optional<float> reach = getReach(target, start, direction, limit);
    if (!reach)
        return false;

    const Frame shapeFrame = target.getGlobalGeometryFrame();
    const Point from = shapeFrame.transformToLocal(start);
    const Point to = from + shapeFrame.transformToLocal(direction) * *reach;
    float fraction = 0;
    Direction outward(1, 0, 0, true);
    int data = 0;
    int extraData = 0;
    if (!target.getGeometry()->getLineIntersection(from, to, &fraction, normal ? &outward : nullptr, nullptr,
                                                   &data, &extraData))
        return false;

    const float distance = fraction * *reach;
    const CastHit hit{distance, start + direction * distance, shapeFrame.transformToParent(outward), data,
                      extraData};
    return reportHit(hit, length, point, normal, data1, data2, data3);
}

PointShapeCastCharacterInteraction::PointShapeCastCharacterInteraction() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

bool PointShapeCastCharacterInteraction::forceCast(float limit, float* length, Point* point,
                                                   Direction* normal, std::intptr_t* data1, int* data2,
                                                   int* data3) {
    const Point start = getCastElement().getGlobalFrame().getOrigin();
    const Direction direction = getCastDirection();

    std::optional<CastHit> nearest;
    for (const CharacterGeometry* capsule :
         static_cast<const CharacterElement*>(getElement2())->getGeometries()) {
        float crossings[2] = {};
        const int count = capsule->findIntersections(start, direction, crossings);
        if (count <= 0)
            continue;
        const auto [entry, exit] = std::minmax(crossings[0], crossings[count - 1]);
        if (exit >= 0 && entry <= limit) {
            const Point surface = start + direction * entry;
            nearest = {entry, surface, capsule->getNormalAt(surface),
                       reinterpret_cast<std::intptr_t>(capsule)};
            limit = entry;
        }
    }
    return reportHit(nearest, length, point, normal, data1, data2, data3);
}

} // namespace vek
