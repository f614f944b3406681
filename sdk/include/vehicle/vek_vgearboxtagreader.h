#pragma once

#include "vehicle/vek_vcomponenttagreader.h"
#include "vehicle/vek_vgearbox.h"

namespace vek {

/// Reads a car's "gearbox", with the attribute "maxclutchtorque". Its text lists the ratios of the gears.
class VEK_API VGearboxTagReader : public VComponentTagReader {
    VEK_TAG_READER(VGearboxTagReader, VComponentTagReader)

public:
    VGearbox* getGearbox() const { return getComponent<VGearbox>(); }

    void onAttribute(const String& name, float value) override;
    void onContents(float value) override;
    void onEnd() override;

private:
    float m_maximumClutchTorque = VGearbox::defaultMaximumClutchTorque;
    Array<float> m_ratios;
};

} // namespace vek
