#pragma once

#include "vehicle/vek_vaxle.h"
#include "vehicle/vek_vcomponenttagreader.h"

namespace vek {

/// Reads a car's "driveshaft", "frontshaft" and "rearshaft", with the attribute "momentofinertia".
class VEK_API VAxleTagReader : public VComponentTagReader {
    VEK_TAG_READER(VAxleTagReader, VComponentTagReader)

public:
    VAxle* getAxle() const { return getComponent<VAxle>(); }

    void onAttribute(const String& name, float value) override;
    void onEnd() override;

private:
    float m_momentOfInertia = 1;
};

} // namespace vek
