#pragma once

#include "shapecast/vek_shapecastelementtagreader.h"

namespace vek {

/// Reads "boxshapecastelement": "corner", which is the half extents.
class VEK_API BoxShapeCastElementTagReader : public ShapeCastElementTagReader {
    VEK_TAG_READER(BoxShapeCastElementTagReader, ShapeCastElementTagReader)

public:
    void onAttribute(const String& name, int count, const float* values) override;

private:
    ShapeCastElement* createElement(const Frame& frame) const override;

    Point m_corner;
};

} // namespace vek
