#pragma once

#include "reader/vek_itemtagreader.h"
#include "vek_vector.h"

namespace vek {

/// Reads "rbcapsulegeometry": "radius", which must not be negative, and "extent", which is half the axis.
class VEK_API RBCapsuleGeometryTagReader : public ItemTagReader {
    VEK_TAG_READER(RBCapsuleGeometryTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;
    void onEnd() override;

private:
    float m_radius = 0;
    Vector m_extent;
};

} // namespace vek
