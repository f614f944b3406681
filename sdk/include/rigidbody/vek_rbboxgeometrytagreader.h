#pragma once

#include "reader/vek_itemtagreader.h"
#include "vek_point.h"

namespace vek {

/// Reads "rbboxgeometry": "corner", or its components "xsize", "ysize" and "zsize" (also "width", "height"
/// and "length"). Despite their names, these are half extents too. None may be negative.
class VEK_API RBBoxGeometryTagReader : public ItemTagReader {
    VEK_TAG_READER(RBBoxGeometryTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;
    void onEnd() override;

private:
    Point m_corner;
};

} // namespace vek
