#pragma once

#include "reader/vek_tagreader.h"

namespace vek {

class CharacterFactory;
class RBMaterial;

/// Reads "characterelement": "layer", "material" and the children "geometry". An unknown material leaves the
/// element with the character's.
class VEK_API CharacterElementTagReader : public TagReader {
    VEK_TAG_READER(CharacterElementTagReader, TagReader)

public:
    /// `number` tells the element from the factory's others.
    explicit CharacterElementTagReader(CharacterFactory* factory = nullptr, unsigned number = 0);

    void onAttribute(const String& name, int value) override;
    void onAttribute(const String& name, const String& value) override;
    TagReader* getTagReader(const String& path) override;
    void onEnd() override;

private:
    CharacterFactory* m_factory;
    RBMaterial* m_material = nullptr;
    unsigned m_layer = 1;
    char m_name[16];
};

} // namespace vek
