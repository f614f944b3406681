#include "vehicle/vek_vaxletagreader.h"
#include "vehicle/vek_vcomponenttagreader.h"
#include "vehicle/vek_vdifferentialtagreader.h"
#include "vehicle/vek_vgearboxtagreader.h"
#include "vehicle/vek_vmotortagreader.h"

#include <cmath>

namespace vek {

void VComponentTagReader::readPositive(const String& name, float value, float& result) {
    if (value > 0 && std::isfinite(value))
        result = value;
    else
        fail("Attribute '", name, "' must be positive");
}

void VAxleTagReader::onAttribute(const String& name, float value) {
    if (name == "momentofinertia")
        readPositive(name, value, m_momentOfInertia);
}

void VAxleTagReader::onEnd() {
    holdComponent(VEK_NEW VAxle(m_momentOfInertia));
}

void VMotorTagReader::onAttribute(const String& name, float value) {
    if (name == "momentofinertia")
        readPositive(name, value, m_momentOfInertia);
    else if (name == "driveconstant0")
        m_driveConstants[0] = value;
    else if (name == "driveconstant1")
        m_driveConstants[1] = value;
    else if (name == "driveconstant2")
        m_driveConstants[2] = value;
    else if (name == "brakeconstant0")
        m_brakeConstants[0] = value;
    else if (name == "brakeconstant1")
        m_brakeConstants[1] = value;
    else if (name == "brakeconstant2")
        m_brakeConstants[2] = value;
}

void VMotorTagReader::onEnd() {
    VMotor* motor = holdComponent(VEK_NEW VMotor(m_momentOfInertia));
    motor->setDriveConstant0(m_driveConstants[0]);
    motor->setDriveConstant1(m_driveConstants[1]);
    motor->setDriveConstant2(m_driveConstants[2]);
    motor->setBrakeConstant0(m_brakeConstants[0]);
    motor->setBrakeConstant1(m_brakeConstants[1]);
    motor->setBrakeConstant2(m_brakeConstants[2]);
}

void VGearboxTagReader::onAttribute(const String& name, float value) {
    if (name == "maxclutchtorque")
        m_maximumClutchTorque = value;
}

void VGearboxTagReader::onContents(float value) {
    m_ratios.append(value);
}

void VGearboxTagReader::onEnd() {
    holdComponent(VEK_NEW VGearbox(m_ratios))->setMaximumClutchTorque(m_maximumClutchTorque);
}

void VDifferentialTagReader::onAttribute(const String& name, float value) {
    if (name == "ratio")
        m_ratio = value;
    else if (name == "lock")
        m_lock = value;
}

void VDifferentialTagReader::onEnd() {
    VDifferential* differential = holdComponent(VEK_NEW VDifferential());
    differential->setRatio(m_ratio);
    differential->setLock(m_lock);
}

} // namespace vek
