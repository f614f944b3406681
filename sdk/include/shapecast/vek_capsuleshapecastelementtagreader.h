/*
 * Collects a capsule's radius and length from single-value attributes, then builds the element
 * from them in `createElement`, which receives the frame as an argument.
 */
#pragma once

#include "shapecast/vek_shapecastelementtagreader.h"

namespace vek {

/// Reads "capsuleshapecastelement": "radius" and "length".
class VEK_API CapsuleShapeCastElementTagReader : public ShapeCastElementTagReader {
    VEK_TAG_READER(CapsuleShapeCastElementTagReader, ShapeCastElementTagReader)

public:
    void onAttribute(const String& name, float value) override;

private:
    ShapeCastElement* createElement(const Frame& frame) const override;

    // Both sizes start at 0, the same values that the element's default constructor uses.
    float m_radius = 0;
    float m_length = 0;
};

} // namespace vek
