#pragma once

#include "reader/vek_tagreader.h"

namespace vek {

class CharacterFactory;

/// Reads a character's "geometry", which is a capsule: "bone1", "bone2", "radius" and "collisiongroupmask".
class VEK_API CharacterGeometryTagReader : public TagReader {
    VEK_TAG_READER(CharacterGeometryTagReader, TagReader)

public:
    /// `element` names the factory's element for the capsule, and is null for the default one.
    explicit CharacterGeometryTagReader(CharacterFactory* factory = nullptr, const char* element = nullptr)
        : m_factory(factory), m_element(element) {}

    void onAttribute(const String& name, int value) override;
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, const String& value) override;
    void onEnd() override;

private:
    CharacterFactory* m_factory;
    const char* m_element;
    String m_bone1;
    String m_bone2;
    float m_radius = 0;
    unsigned m_collisionGroupMask = ~0u;
};

} // namespace vek
