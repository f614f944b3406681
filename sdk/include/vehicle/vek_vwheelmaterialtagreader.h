#pragma once

#include "reader/vek_itemtagreader.h"
#include "vehicle/vek_vwheelmaterial.h"

namespace vek {

/// Reads "vwheelmaterial": "nominalstaticfriction", "nominaldynamicfriction", "nominalrestitution" and
/// "rollingfriction", with the defaults of a `VWheelMaterial`. The load fails if a friction is negative.
class VEK_API VWheelMaterialTagReader : public ItemTagReader {
    VEK_TAG_READER(VWheelMaterialTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onEnd() override;

private:
    friend class VBrushWheelMaterialTagReader;

    /// What every tyre has.
    struct VEK_API Attributes {
        /// The field that the attribute `name` sets, or null.
        float* find(const String& name);
        /// All but the restitution, which may be negative.
        bool isFriction(const float* field) const { return field != &restitution; }

        float staticFriction = VWheelMaterial::defaultStaticFriction;
        float dynamicFriction = VWheelMaterial::defaultDynamicFriction;
        float restitution = VWheelMaterial::defaultRestitution;
        float rollingFriction = VWheelMaterial::defaultRollingFriction;
    };

    Attributes m_attributes;
};

} // namespace vek
