#pragma once

#include "reader/vek_tagreader.h"
#include "vehicle/vek_vwheel.h"

#include <memory>

namespace vek {

/// Reads "vwheel" and the four wheels of a "vcar": "radius", "mass", "springstiffness", "springdamping",
/// "nominalspringlength" and "minimumspringlength", with the defaults of a `VWheel`, the name of a
/// "material", and the attachment's "frame" as a child.
///
/// An unknown name gives the default tyre. The load fails if the name is of an item that is no tyre, or if
/// the radius or the mass is not positive.
class VEK_API VWheelTagReader : public TagReader {
    VEK_TAG_READER(VWheelTagReader, TagReader)

public:
    /// Null before the end of the tag. The reader deletes the wheel, unless its parent takes it.
    VWheel* getWheel() const { return m_wheel.get(); }
    std::unique_ptr<VWheel> takeWheel() { return std::move(m_wheel); }

    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, const String& value) override;
    void onChildEnd(const String& name, TagReader* child) override;
    void onEnd() override;

private:
    float requirePositive(const String& name, float value);

    std::unique_ptr<VWheel> m_wheel;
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
