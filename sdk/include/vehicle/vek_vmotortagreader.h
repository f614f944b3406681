#pragma once

#include "vehicle/vek_vcomponenttagreader.h"
#include "vehicle/vek_vmotor.h"

namespace vek {

/// Reads a car's "motor", with the attributes "momentofinertia", "driveconstant0" to "driveconstant2" and
/// "brakeconstant0" to "brakeconstant2".
class VEK_API VMotorTagReader : public VComponentTagReader {
    VEK_TAG_READER(VMotorTagReader, VComponentTagReader)

public:
    VMotor* getMotor() const { return getComponent<VMotor>(); }

    void onAttribute(const String& name, float value) override;
    void onEnd() override;

private:
    float m_momentOfInertia = 1;
    float m_driveConstants[3] = {1000, 0, 0};
    float m_brakeConstants[3] = {0, 1, 0};
};

} // namespace vek
