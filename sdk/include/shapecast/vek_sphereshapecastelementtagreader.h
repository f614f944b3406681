/*
 * Takes a cast sphere's radius from a scene file and builds the element, leaving layer and frame
 * to the base reader.
 */
#pragma once

#include "shapecast/vek_shapecastelementtagreader.h"

namespace vek {

/// Reads "sphereshapecastelement": "radius".
class VEK_API SphereShapeCastElementTagReader : public ShapeCastElementTagReader {
    VEK_TAG_READER(SphereShapeCastElementTagReader, ShapeCastElementTagReader)

public:
    void onAttribute(const String& name, float value) override;

private:
    ShapeCastElement* createElement(const Frame& frame) const override;

    // Stays 0 without the attribute, which makes the sphere a single point.
    float m_radius = 0;
};

} // namespace vek
