#pragma once

#include "vehicle/vek_vcomponenttagreader.h"
#include "vehicle/vek_vwheel.h"

namespace vek {

/// Reads "vwheel" and the four wheels of a "vcar": "radius", "mass", "springstiffness", "springdamping",
/// "nominalspringlength" and "minimumspringlength", with the defaults of a `VWheel`, the name of a
/// "material", and the attachment's "frame" as a child.
///
/// An unknown name gives the default tyre. The load fails if the name is of an item that is no tyre, if the
/// radius or the mass is not positive, or if either spring length is negative.
class VEK_API VWheelTagReader : public VComponentTagReader {
    VEK_TAG_READER(VWheelTagReader, VComponentTagReader)

public:
    VWheel* getWheel() const { return getComponent<VWheel>(); }

    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, const String& value) override;
    void onChildEnd(const String& name, TagReader* child) override;
    void onEnd() override;

private:
    Frame m_frame;
    VWheelMaterial* m_material = nullptr;
    float m_radius = VWheel::defaultRadius;
    float m_mass = VWheel::defaultMass;
    float m_springStiffness = VWheel::defaultSpringStiffness;
    float m_springDamping = VWheel::defaultSpringDamping;
    float m_nominalSpringLength = VWheel::defaultSpringLength;
    float m_minimumSpringLength = 0;
};

} // namespace vek
