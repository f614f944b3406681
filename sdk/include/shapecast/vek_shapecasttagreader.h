#pragma once

#include "reader/vek_itemtagreader.h"
#include "vek_direction.h"

namespace vek {

class ShapeCast;

/// Reads "shapecast": "type", "maximumlength" and "direction", with the children "frame" and any number of
/// cast elements. The cast looks for the nearest hit, and takes no notice of enclosing frames.
class VEK_API ShapeCastTagReader : public ItemTagReader {
    VEK_TAG_READER(ShapeCastTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, int value) override;
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;
    void onChildBegin(const String& name, TagReader* child) override;
    void onChildEnd(const String& name, TagReader* child) override;
    void onEnd() override;

private:
    ShapeCast& getCast();

    unsigned m_type = 0;
    float m_maximumLength = maxFloat;
    Direction m_direction{1, 0, 0, true};
    ShapeCast* m_cast = nullptr;
};

} // namespace vek
