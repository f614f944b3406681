#include "vehicle/vek_vwheelmaterial.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vehicle/vek_vbrushwheelmaterial.h"
#include "vehicle/vek_vwheelrbinteraction.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <cmath>

namespace vek {
namespace {

/// At or below this speed of the ground, the rim and the side slip, a slip ratio would compare errors that
/// the solve leaves alone: a braked wheel that stands still would seem to slide, in a direction that changes
/// from round to round. So the tread stands, as it does when neither the ground nor the rim moves at all.
constexpr float standingSpeed = 0.01f;

constexpr float allGripping = -0.5f;
constexpr float allSliding = 0.5f;

/// How far a tread has gone from `allGripping` to `allSliding`, which it reaches when the stress, its
/// stiffness times its slip ratio, is six times the static friction.
float getTransition(float stress, float staticFriction) {
    if (staticFriction == 0)
        return allSliding;
    return std::clamp((stress - 3 * staticFriction) / staticFriction * (1.0f / 6), allGripping, allSliding);
}

} // namespace

VWheelMaterial::VWheelMaterial()
    : VWheelMaterial(defaultStaticFriction, defaultDynamicFriction, defaultRestitution,
                     defaultRollingFriction) {}

VWheelMaterial::VWheelMaterial(float staticFriction, float dynamicFriction, float restitution,
                               float rollingFriction)
    : RBMaterial(staticFriction, dynamicFriction, restitution), m_rollingFriction(rollingFriction) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, "Rolling friction", m_rollingFriction);
}

void VWheelMaterial::computeFrictionCoeficients(const VWheelRBInteraction* interaction, float, float, float,
                                                float& lateralCoefficient, float& longitudinalCoefficient) {
    lateralCoefficient = longitudinalCoefficient = interaction->getStaticFriction();
}

void VWheelMaterial::serialize(SerializeOutputAdapter* out) {
    RBMaterial::serialize(out);
    out->writeReal(m_rollingFriction);
}

void VWheelMaterial::serialize(SerializeInputAdapter* in) {
    RBMaterial::serialize(in);
    m_rollingFriction = in->readReal();
    VEK_REPUBLISH(this, "Rolling friction", m_rollingFriction);
}

VBrushWheelMaterial::VBrushWheelMaterial()
    : VBrushWheelMaterial(defaultStaticFriction, defaultDynamicFriction, defaultRestitution,
                          defaultRollingFriction, defaultLateralStiffness, defaultLongitudinalStiffness) {}

VBrushWheelMaterial::VBrushWheelMaterial(float staticFriction, float dynamicFriction, float restitution,
                                         float rollingFriction, float lateralStiffness,
                                         float longitudinalStiffness)
    : VWheelMaterial(staticFriction, dynamicFriction, restitution, rollingFriction),
      m_lateralStiffness(lateralStiffness),
      m_longitudinalStiffness(longitudinalStiffness) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    publish(true);
}

void VBrushWheelMaterial::computeFrictionCoeficients(const VWheelRBInteraction* interaction,
                                                     float lateralVelocity, float longitudinalVelocity,
                                                     float rimVelocity, float& lateralCoefficient,
                                                     float& longitudinalCoefficient) {
    const float groundSpeed = std::abs(longitudinalVelocity);
    const float rimSpeed = std::abs(rimVelocity);
    const float referenceSpeed = std::max(groundSpeed, rimSpeed);
    const float sideSlip = std::abs(lateralVelocity);
    if (!(referenceSpeed > 0) || !(std::max(referenceSpeed, sideSlip) > standingSpeed)) {
        lateralCoefficient = longitudinalCoefficient = interaction->getStaticFriction();
        return;
    }

    const float forwardSlip = std::abs(rimSpeed - groundSpeed);
    const float slip = std::sqrt(square(forwardSlip) + square(sideSlip));
    const float sideStress = sideSlip / referenceSpeed * m_lateralStiffness;
    const float forwardStress = forwardSlip / referenceSpeed * m_longitudinalStiffness;

    // With the transition u, the part of the tread that still grips passes on (u - 1/2)² / 2 of the stress.
    // The rest adds 2 (3u/4 + 1/4 - u³) of the dynamic friction, along the slip.
    const float u = getTransition(std::sqrt(square(forwardStress) + square(sideStress)),
                                  interaction->getStaticFriction());
    const float grippingShare = 0.5f * square(u - allSliding);
    const float slidingFriction = 2 * interaction->getDynamicFriction() * (0.75f * u + 0.25f - u * u * u);
    const auto coefficient = [&](float stress, float slipComponent) {
        // Next to a standstill the stress may have overflowed.
        const float gripping = grippingShare > 0 ? std::abs(stress) * grippingShare : 0;
        return gripping + (slip > 0 ? slipComponent / slip * slidingFriction : 0);
    };
    lateralCoefficient = coefficient(sideStress, sideSlip);
    longitudinalCoefficient = coefficient(forwardStress, forwardSlip);
}

void VBrushWheelMaterial::serialize(SerializeOutputAdapter* out) {
    VWheelMaterial::serialize(out);
    out->writeReal(m_lateralStiffness);
    out->writeReal(m_longitudinalStiffness);
}

void VBrushWheelMaterial::serialize(SerializeInputAdapter* in) {
    VWheelMaterial::serialize(in);
    m_lateralStiffness = in->readReal();
    m_longitudinalStiffness = in->readReal();
    publish(false);
}

void VBrushWheelMaterial::publish(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Lateral stiffness", m_lateralStiffness);
    VEK_WRITE_PARAMETER(this, first, "Longitudinal stiffness", m_longitudinalStiffness);
}

} // namespace vek
