#pragma once

#include "reader/vek_itemtagreader.h"
#include "vek_frame.h"

namespace vek {

class ShapeCastElement;

/// The base of the readers of cast elements. It reads "layer" and the child "frame", and leaves its element
/// for the enclosing tag to take.
class VEK_API ShapeCastElementTagReader : public ItemTagReader {
    VEK_ABSTRACT_TAG_READER(ShapeCastElementTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, int value) override;
    void onChildEnd(const String& name, TagReader* child) override;
    void onEnd() override;

protected:
    virtual ShapeCastElement* createElement(const Frame& frame) const = 0;

private:
    unsigned m_layer = 1;
    Frame m_frame;
};

} // namespace vek
