#include "reader/vek_frametagreader.h"
#include "vehicle/vek_vbrushwheelmaterialtagreader.h"
#include "vehicle/vek_vwheelmaterialtagreader.h"
#include "vehicle/vek_vwheeltagreader.h"
#include "vek_itemcontainer.h"

#include <limits>

namespace vek {
namespace {

/// A number that must not be negative. A negative one becomes one that is not a number, which `readNumber`
/// refuses with its message "Number out of range in '<name>'". The reader base keeps the function that fails
/// with that message to itself, so this borrows its path rather than write the message out a second time.
float refuseNegative(float value) {
    return value < 0 ? std::numeric_limits<float>::quiet_NaN() : value;
}

} // namespace

float* VWheelMaterialTagReader::Attributes::find(const String& name) {
    if (name == "nominalstaticfriction")
        return &staticFriction;
    if (name == "nominaldynamicfriction")
        return &dynamicFriction;
    if (name == "nominalrestitution")
        return &restitution;
    return name == "rollingfriction" ? &rollingFriction : nullptr;
}

void VWheelMaterialTagReader::onAttribute(const String& name, float value) {
    if (float* field = m_attributes.find(name))
        readNumber(name, m_attributes.isFriction(field) ? refuseNegative(value) : value, *field);
}

void VWheelMaterialTagReader::onEnd() {
    insertItem(VEK_NEW VWheelMaterial(m_attributes.staticFriction, m_attributes.dynamicFriction,
                                      m_attributes.restitution, m_attributes.rollingFriction));
    ItemTagReader::onEnd();
}

void VBrushWheelMaterialTagReader::onAttribute(const String& name, float value) {
    if (name == "lateralstiffness")
        readNumber(name, value, m_lateralStiffness);
    else if (name == "longitudinalstiffness")
        readNumber(name, value, m_longitudinalStiffness);
    else if (float* field = m_attributes.find(name))
        readNumber(name, m_attributes.isFriction(field) ? refuseNegative(value) : value, *field);
}

void VBrushWheelMaterialTagReader::onEnd() {
    insertItem(VEK_NEW VBrushWheelMaterial(m_attributes.staticFriction, m_attributes.dynamicFriction,
                                           m_attributes.restitution, m_attributes.rollingFriction,
                                           m_lateralStiffness, m_longitudinalStiffness));
    ItemTagReader::onEnd();
}

void VWheelTagReader::onAttribute(const String& name, float value) {
    if (name == "radius")
        readPositive(name, value, m_radius);
    else if (name == "mass")
        readPositive(name, value, m_mass);
    else if (name == "springstiffness")
        readNumber(name, value, m_springStiffness);
    else if (name == "springdamping")
        readNumber(name, value, m_springDamping);
    else if (name == "nominalspringlength")
        readNumber(name, refuseNegative(value), m_nominalSpringLength);
    else if (name == "minimumspringlength")
        readNumber(name, refuseNegative(value), m_minimumSpringLength);
}

void VWheelTagReader::onAttribute(const String& name, const String& value) {
    if (name == "material")
        m_material = getInput()->find(value.getArray()) ? find<VWheelMaterial>(value) : nullptr;
}

void VWheelTagReader::onChildEnd(const String&, TagReader* child) {
    if (const auto* frame = readerCast<FrameTagReader>(child))
        m_frame = frame->getFrame();
}

void VWheelTagReader::onEnd() {
    VWheel* wheel = holdComponent(VEK_NEW VWheel(m_material, m_frame));
    wheel->setRadius(m_radius);
    wheel->setMass(m_mass);
    wheel->setSpringStiffness(m_springStiffness);
    wheel->setSpringDamping(m_springDamping);
    wheel->setNominalSpringLength(m_nominalSpringLength);
    wheel->setMinimumSpringLength(m_minimumSpringLength);
}

} // namespace vek
