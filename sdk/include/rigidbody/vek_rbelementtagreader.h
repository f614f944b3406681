#pragma once

#include "reader/vek_itemtagreader.h"
#include "vek_frame.h"

namespace vek {

class RBElement;
class RBGeometry;
class RBMaterial;

/// Reads "rbelement": "geometry", "material", "layer" and the child "frame". It takes no name, and leaves its
/// element for the enclosing tag to take.
class VEK_API RBElementTagReader : public ItemTagReader {
    VEK_TAG_READER(RBElementTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, int value) override;
    void onAttribute(const String& name, const String& value) override;
    void onChildEnd(const String& name, TagReader* child) override;
    void onEnd() override;

private:
    RBElement* createElement() const;

    Frame m_frame;
    RBGeometry* m_geometry = nullptr;
    RBMaterial* m_material = nullptr;
    unsigned m_layer = 1;
};

} // namespace vek
