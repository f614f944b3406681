/*
 * Builds a point element from the frame passed to `createElement`; it declares no fields or
 * attribute handlers of its own.
 */
#pragma once

#include "shapecast/vek_shapecastelementtagreader.h"

namespace vek {

/// Reads "pointshapecastelement".
class VEK_API PointShapeCastElementTagReader : public ShapeCastElementTagReader {
    VEK_TAG_READER(PointShapeCastElementTagReader, ShapeCastElementTagReader)

private:
    ShapeCastElement* createElement(const Frame& frame) const override;
};

} // namespace vek
