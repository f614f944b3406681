#pragma once

#include "reader/vek_itemtagreader.h"
#include "vek_buffer.h"

namespace vek {

/// Reads "rbheightfieldgeometry": "xresolution", "zresolution", "xsize" and "zsize", whose sizes must be
/// positive. Its text is the heights, row by row with x fastest, and must fill the grid exactly.
class VEK_API RBHeightFieldGeometryTagReader : public ItemTagReader {
    VEK_TAG_READER(RBHeightFieldGeometryTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onContents(float value) override;
    void onEnd() override;

private:
    std::uint64_t getGridSize() const { return std::uint64_t{m_xResolution} * m_zResolution; }

    float m_xSize = 0;
    float m_zSize = 0;
    unsigned m_xResolution = 0;
    unsigned m_zResolution = 0;
    Buffer<double> m_heights;
    unsigned m_heightCount = 0;
};

} // namespace vek
