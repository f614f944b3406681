#pragma once

#include "vek_item.h"

namespace vek {

/// A surface. The `RigidBodyModule` mixes the nominal values of two touching materials into those of their
/// contacts. Any number of elements may share a material, and none owns it. Values are not checked.
class VEK_API RBMaterial : public Item {
    VEK_ITEM(RBMaterial, Item, 2005)

public:
    RBMaterial() : RBMaterial(0, 0, 0) {}
    RBMaterial(float staticFriction, float dynamicFriction, float restitution);

    /// The coefficient up to the module's rest velocity.
    void setNominalStaticFriction(float friction);
    float getNominalStaticFriction() const { return m_staticFriction; }

    /// The coefficient above it.
    void setNominalDynamicFriction(float friction);
    float getNominalDynamicFriction() const { return m_dynamicFriction; }

    void setNominalRestitution(float restitution);
    float getNominalRestitution() const { return m_restitution; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    void publish(bool first) const;

    float m_staticFriction;
    float m_dynamicFriction;
    float m_restitution;
};

} // namespace vek
