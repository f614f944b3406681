/*
 * Gives a wheel a presence among a vehicle's elements, with bounds that cover the path of its
 * ground ray.
 */
#include "vehicle/vek_vwheelelement.h"

#include "vehicle/vek_vehicle.h"
#include "vehicle/vek_vwheel.h"
#include "vek_obb.h"

namespace vek {

VWheelElement::VWheelElement(VWheel* wheel) : m_wheel(wheel) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

void VWheelElement::computeBounds(AABB& bounds) {
    const Frame attachment = m_wheel->getGlobalAttachmentFrame();
    // A radius of 0.3 and a nominal length of 0.5 give 0.4, so the box runs from the attachment
    // point to 0.8 below it.
    const float halfReach = (m_wheel->getRadius() + m_wheel->getNominalSpringLength()) * 0.5f;
    const Point middle = attachment.getOrigin() - attachment.getYAxis() * halfReach;
    bounds = OBB(attachment.getBase(), middle, Vector(epsilon, halfReach, epsilon)).getAABB();
}

bool VWheelElement::canBelongTo(const BoundedEntity& owner) const {
    return itemCast<Vehicle>(&owner);
}

} // namespace vek
