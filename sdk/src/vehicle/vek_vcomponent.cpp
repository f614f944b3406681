/*
 * Shows each component in the remote debugger, where setVehicle moves it from the old vehicle's
 * children to the new one's; null leaves it without a parent.
 */
#include "vehicle/vek_vcomponent.h"

#include "vek_remotedebug.h"

namespace vek {

VComponent::VComponent() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, "VComponent");
}

VComponent::~VComponent() {
    RemoteDebug::removeObject(this);
}

void VComponent::setVehicle(Vehicle* vehicle) {
    if (m_vehicle)
        RemoteDebug::removeChild(m_vehicle, this);
    if (vehicle)
        RemoteDebug::addChild(vehicle, this);
    m_vehicle = vehicle;
}

} // namespace vek
