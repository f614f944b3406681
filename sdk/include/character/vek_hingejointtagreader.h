#pragma once

#include "character/vek_characterjointtagreader.h"

namespace vek {

/// Reads a bone's "hingejoint": "hingemin" and "hingemax". The hinge axis is (1, 0, 0) unless it is given,
/// and there is no bone vector unless one is given. See `CharacterFactory::setHingeJoint`.
class VEK_API HingeJointTagReader : public CharacterJointTagReader {
    VEK_TAG_READER(HingeJointTagReader, CharacterJointTagReader)

public:
    explicit HingeJointTagReader(CharacterFactory* factory = nullptr, const String& boneName = {})
        : CharacterJointTagReader(factory, boneName, Direction()) {}

    void onAttribute(const String& name, float value) override;
    void onEnd() override;

private:
    float m_minBend = -pi;
    float m_maxBend = pi;
};

} // namespace vek
