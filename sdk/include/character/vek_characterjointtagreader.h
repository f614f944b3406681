#pragma once

#include "reader/vek_tagreader.h"
#include "vek_direction.h"

namespace vek {

class CharacterFactory;

/// The base of the readers of a bone's joint. It reads "axis", "bonevector" and "damping".
class VEK_API CharacterJointTagReader : public TagReader {
    VEK_ABSTRACT_TAG_READER(CharacterJointTagReader, TagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, int count, const float* values) override;

protected:
    CharacterJointTagReader(CharacterFactory* factory, const String& boneName, const Direction& boneVector)
        : m_factory(factory), m_boneName(boneName), m_boneVector(boneVector) {}

    /// May be null.
    CharacterFactory* m_factory;
    String m_boneName;
    /// (1, 0, 0) unless it is given.
    Direction m_axis{1, 0, 0};
    Direction m_boneVector;
    float m_damping = 0;
};

} // namespace vek
