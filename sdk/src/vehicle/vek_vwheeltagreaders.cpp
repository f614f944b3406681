#include "reader/vek_frametagreader.h"
#include "vehicle/vek_vbrushwheelmaterialtagreader.h"
#include "vehicle/vek_vwheelmaterialtagreader.h"
#include "vehicle/vek_vwheeltagreader.h"
#include "vek_itemcontainer.h"

namespace vek {

void VWheelMaterialTagReader::Attributes::read(const String& name, float value) {
    if (name == "nominalstaticfriction")
        staticFriction = value;
    else if (name == "nominaldynamicfriction")
        dynamicFriction = value;
    else if (name == "nominalrestitution")
        restitution = value;
    else if (name == "rollingfriction")
        rollingFriction = value;
}

void VWheelMaterialTagReader::onEnd() {
    insertItem(VEK_NEW VWheelMaterial(m_attributes.staticFriction, m_attributes.dynamicFriction,
                                      m_attributes.restitution, m_attributes.rollingFriction));
    ItemTagReader::onEnd();
}

void VBrushWheelMaterialTagReader::onAttribute(const String& name, float value) {
    if (name == "lateralstiffness")
        m_lateralStiffness = value;
    else if (name == "longitudinalstiffness")
        m_longitudinalStiffness = value;
    else
        m_attributes.read(name, value);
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
        m_springStiffness = value;
    else if (name == "springdamping")
        m_springDamping = value;
    else if (name == "nominalspringlength")
        m_nominalSpringLength = value;
    else if (name == "minimumspringlength")
        m_minimumSpringLength = value;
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
