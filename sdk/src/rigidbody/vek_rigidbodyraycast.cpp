#include "rigidbody/vek_rigidbodymodule.h"

#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rbgeometry.h"
#include "vek_aabb.h"
#include "vek_engine.h"

#include <limits>

namespace vek {

namespace {

struct RayHit {
    RBElement* element = nullptr;
    float distance = std::numeric_limits<float>::max();
    Point point;
    Direction normal{1, 0, 0, true};
    int geometryData1 = 0;
    int geometryData2 = 0;
};

template <typename T>
bool passes(const T& value, const Array<T>* included, const Array<T>* excluded) {
    return (!included || included->contains(value)) && !(excluded && excluded->contains(value));
}

template <typename T>
void writeIfWanted(T* output, const T& value) {
    if (output)
        *output = value;
}

/// How far the ray must be followed to get past the sphere around the element's box; 0 if it misses that
/// sphere. The box from the broad phase allows for a step's motion. An element new since the last step has
/// none yet and gets one made now; making one for every body that has moved since would cost more than the
/// ray.
float reachPast(Element& element, const Point& origin, const Direction& direction) {
    const auto reachPastBox = [&](const AABB& box) {
        const float radiusSquared = box.getExtent().getLengthSquared();
        const Vector toCentre = box.getOrigin() - origin;
        const float along = direction.dot(toCentre);
        const Vector nearest = along > 0 ? toCentre - direction * along : toCentre;
        return nearest.getLengthSquared() < radiusSquared ? toCentre.getLength() + std::sqrt(radiusSquared)
                                                          : 0;
    };
    if (element.hasBounds()) [[likely]]
        return reachPastBox(element.getBounds());
    AABB fresh;
    element.computeBounds(fresh);
    return reachPastBox(fresh);
}

/// Replaces `nearest` if the segment hits the element before it.
void castSegment(RBElement& element, const Point& from, const Point& to, bool wantsNormal, RayHit& nearest) {
    const Frame frame = element.getGlobalGeometryFrame();
    RayHit hit;
    float t = 0;
    if (!element.getGeometry()->getLineIntersection(frame.transformToLocal(from), frame.transformToLocal(to),
                                                    &t, wantsNormal ? &hit.normal : nullptr, nullptr,
                                                    &hit.geometryData1, &hit.geometryData2))
        return;

    hit.distance = from.getDistanceTo(to) * t;
    if (hit.distance < nearest.distance) {
        hit.element = &element;
        hit.point = from + (to - from) * t;
        hit.normal = frame.transformToParent(hit.normal);
        nearest = hit;
    }
}

} // namespace

bool RigidBodyModule::raycast(const Point& origin, const Direction& direction, RigidBody** body, Point* point,
                              Direction* normal, const Array<int>* includeTypes,
                              const Array<int>* excludeTypes, const Array<RigidBody*>* includeBodies,
                              const Array<RigidBody*>* excludeBodies, RBElement** element, int* geometryData1,
                              int* geometryData2) const {
    if (!getEngine())
        return false;

    RayHit nearest;
    for (Item* item : getEngine()->getItems()) {
        auto* candidate = itemCast<RigidBody>(item);
        if (!candidate || !passes(static_cast<int>(candidate->getType()), includeTypes, excludeTypes) ||
            !passes(candidate, includeBodies, excludeBodies))
            continue;

        for (Element* part : candidate->getElements()) {
            const float reach = reachPast(*part, origin, direction);
            auto* shape = reach > 0 ? itemCast<RBElement>(part) : nullptr;
            if (shape && shape->getGeometry())
                castSegment(*shape, origin, origin + direction * reach, normal != nullptr, nearest);
        }
    }
    if (!nearest.element)
        return false;

    writeIfWanted(body, nearest.element->getRigidBody());
    writeIfWanted(element, nearest.element);
    writeIfWanted(point, nearest.point);
    writeIfWanted(normal, nearest.normal);
    writeIfWanted(geometryData1, nearest.geometryData1);
    writeIfWanted(geometryData2, nearest.geometryData2);
    return true;
}

} // namespace vek
