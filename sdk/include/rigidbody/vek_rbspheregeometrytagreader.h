#pragma once

#include "reader/vek_itemtagreader.h"

namespace vek {

/// Reads "rbspheregeometry": "radius", which must not be negative.
class VEK_API RBSphereGeometryTagReader : public ItemTagReader {
    VEK_TAG_READER(RBSphereGeometryTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onEnd() override;

private:
    float m_radius = 0;
};

} // namespace vek
