#pragma once

#include "vehicle/vek_vbrushwheelmaterial.h"
#include "vehicle/vek_vwheelmaterialtagreader.h"

namespace vek {

/// Reads "vbrushwheelmaterial": the attributes of "vwheelmaterial", "lateralstiffness" and
/// "longitudinalstiffness", with the defaults of a `VBrushWheelMaterial`. The load fails if a friction is
/// negative.
class VEK_API VBrushWheelMaterialTagReader : public ItemTagReader {
    VEK_TAG_READER(VBrushWheelMaterialTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onEnd() override;

private:
    VWheelMaterialTagReader::Attributes m_attributes;
    float m_lateralStiffness = VBrushWheelMaterial::defaultLateralStiffness;
    float m_longitudinalStiffness = VBrushWheelMaterial::defaultLongitudinalStiffness;
};

} // namespace vek
