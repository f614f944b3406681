// Couplings work on axles that may be missing. A missing one stands still and has an infinite inertia.

#pragma once

#include "vehicle/vek_vaxle.h"

namespace vek {

inline float velocityOf(const VAxle* axle) {
    return axle ? axle->getAngularVelocity() : 0;
}

inline float inverseInertiaOf(const VAxle* axle) {
    return axle ? 1 / axle->getMomentOfInertia() : 0;
}

inline void applyImpulseTo(VAxle* axle, float impulse) {
    if (axle)
        axle->addAngularVelocity(impulse / axle->getMomentOfInertia());
}

inline void forgetIfRemoved(VAxle*& axle, const VComponent* removed) {
    if (axle == removed)
        axle = nullptr;
}

} // namespace vek
