/*
 * Turns the selected gear, its ratio and the clutch into one coupling for each step. Before the
 * solve it hands the base class a ratio and a limit, and each round lets that class correct and
 * then reports the magnitude. The ratios sit in one buffer indexed by gear, and the setters for a
 * gear refuse an index outside it. Changes to the settings are read at the next `beforeSolve`.
 */
#include "vehicle/vek_vgearbox.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_remotedebug.h"
#include "vek_scalar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vek {
namespace {

constexpr const char* ratiosTag = "Gearbox Data";

} // namespace

VGearbox::VGearbox(unsigned numberOfGears, const float* ratios) : m_ratios(numberOfGears, ratiosTag) {
    // The copy is as long as the buffer itself, so `ratios` must hold at least that many values; a
    // null pointer skips it.
    if (ratios)
        std::copy_n(ratios, m_ratios.getCount(), m_ratios.begin());
    RemoteDebug::createObject(this, DebugObjectType::Generic, "VGearbox");
    publishGears(true);
    VEK_PUBLISH(this, "Magnitude", getMagnitude());
    VEK_PUBLISH(this, "Maximum clutch torque", m_maximumClutchTorque);
}

void VGearbox::publishRatio(unsigned gear, bool first) const {
    if (!RemoteDebug::isConnected())
        return;
    char label[32];
    // The longest label fits: 11 characters of text, 10 digits of a 32-bit number and the
    // terminator make 22.
    std::snprintf(label, sizeof label, "Gear ratio %u", gear);
    RemoteDebug::writeParameter(m_ratios[gear], this, first, label);
}

void VGearbox::publishGears(bool first) const {
    // A record may bring gears that the debugger has not seen, so the ratios always carry their labels.
    for (unsigned gear = 0; gear < getNumberOfGears(); ++gear)
        publishRatio(gear, true);
    VEK_WRITE_PARAMETER(this, first, "Gear", m_gear);
    VEK_WRITE_PARAMETER(this, first, "Clutch", m_clutch);
}

bool VGearbox::setGear(unsigned gear) {
    // Gears count from 0, so a box of 5 takes 0 to 4. A refused gear leaves the current one
    // engaged.
    if (gear >= getNumberOfGears())
        return false;
    m_gear = gear;
    VEK_REPUBLISH(this, "Gear", m_gear);
    return true;
}

bool VGearbox::setRatio(unsigned gear, float ratio) {
    if (gear >= getNumberOfGears())
        return false;
    m_ratios[gear] = ratio;
    publishRatio(gear, false);
    return true;
}

void VGearbox::setClutch(float engagement) {
    m_clutch = std::clamp(engagement, 0.0f, 1.0f);
    VEK_REPUBLISH(this, "Clutch", engagement);
}

void VGearbox::setMaximumClutchTorque(float torque) {
    m_maximumClutchTorque = torque;
    VEK_REPUBLISH(this, "Maximum clutch torque", m_maximumClutchTorque);
}

void VGearbox::beforeSolve(float dt) {
    const float ratio = getRatio();
    if (std::abs(ratio) < epsilon) {
        // Neutral acts as an open clutch, which spares the division by the ratio.
        forgetMagnitude();
        prepare(1, 0);
    } else {
        // The limit is torque times time, scaled by the clutch: a torque of 500, a clutch of 0.5
        // and a step of 0.02 give 5.
        prepare(ratio, m_maximumClutchTorque * m_clutch * dt);
    }
}

void VGearbox::onSolve(float) {
    correct();
    VEK_REPUBLISH(this, "Magnitude", getMagnitude());
}

void VGearbox::serialize(SerializeOutputAdapter* out) {
    VCoupling::serialize(out);
    out->writeReal(m_maximumClutchTorque);
    out->writeReal(m_clutch);
    out->writeUInt32(m_gear);
    // The count goes ahead of the ratios because the reader sizes its buffer from it.
    out->writeUInt32(getNumberOfGears());
    out->writeReals({m_ratios.begin(), m_ratios.end()});
}

void VGearbox::serialize(SerializeInputAdapter* in) {
    VCoupling::serialize(in);
    m_maximumClutchTorque = in->readReal();
    m_clutch = in->readReal();
    m_gear = in->readUInt32();
    const unsigned numberOfGears = in->readCount(sizeof(float));
    m_ratios = Buffer<float>(numberOfGears, ratiosTag);
    in->expect(m_ratios.getCount() == numberOfGears);
    in->readReals({m_ratios.begin(), m_ratios.end()});
    publishGears(false);
}

} // namespace vek
