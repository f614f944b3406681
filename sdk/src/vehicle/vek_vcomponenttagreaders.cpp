/*
 * Reads the parts of a car other than its wheels. Attributes are collected in members, and onEnd
 * builds the component from them, because some values are needed by its constructor. An attribute
 * that is absent leaves the member's initial value in force. holdComponent keeps the result until
 * the car's reader takes it.
 */
#include "vehicle/vek_vaxletagreader.h"
#include "vehicle/vek_vcomponenttagreader.h"
#include "vehicle/vek_vdifferentialtagreader.h"
#include "vehicle/vek_vgearboxtagreader.h"
#include "vehicle/vek_vmotortagreader.h"

namespace vek {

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
        readNumber(name, value, m_driveConstants[0]);
    else if (name == "driveconstant1")
        readNumber(name, value, m_driveConstants[1]);
    else if (name == "driveconstant2")
        readNumber(name, value, m_driveConstants[2]);
    else if (name == "brakeconstant0")
        readNumber(name, value, m_brakeConstants[0]);
    else if (name == "brakeconstant1")
        readNumber(name, value, m_brakeConstants[1]);
    else if (name == "brakeconstant2")
        readNumber(name, value, m_brakeConstants[2]);
}

// The moment of inertia goes through the constructor, the six constants through setters on the
// pointer that holdComponent returns.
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
        readNumber(name, value, m_maximumClutchTorque);
}

// Values are appended in the order of their arrival, which becomes the order of the gearbox's
// ratios. One that requireNumbers refuses is left out.
void VGearboxTagReader::onContents(float value) {
    if (requireNumbers("gearbox", 1, &value, 1))
        m_ratios.append(value);
}

void VGearboxTagReader::onEnd() {
    holdComponent(VEK_NEW VGearbox(m_ratios))->setMaximumClutchTorque(m_maximumClutchTorque);
}

void VDifferentialTagReader::onAttribute(const String& name, float value) {
    if (name == "ratio")
        readNumber(name, value, m_ratio);
    else if (name == "lock")
        readNumber(name, value, m_lock);
}

// The setters clamp both values to the range 0 to 1, so a "ratio" read as 1.4 is stored as 1.
void VDifferentialTagReader::onEnd() {
    VDifferential* differential = holdComponent(VEK_NEW VDifferential());
    differential->setRatio(m_ratio);
    differential->setLock(m_lock);
}

} // namespace vek
