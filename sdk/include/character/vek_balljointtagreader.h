#pragma once

#include "character/vek_characterjointtagreader.h"

namespace vek {

/// Reads a bone's "balljoint": "coneangle", and "mintwist" and "maxtwist" or "twistangle" for both. The cone
/// axis and the bone vector are (1, 0, 0) unless they are given.
class VEK_API BallJointTagReader : public CharacterJointTagReader {
    VEK_TAG_READER(BallJointTagReader, CharacterJointTagReader)

public:
    explicit BallJointTagReader(CharacterFactory* factory = nullptr, const String& boneName = {})
        : CharacterJointTagReader(factory, boneName, Direction(1, 0, 0)) {}

    void onAttribute(const String& name, float value) override;
    void onEnd() override;

private:
    float m_coneAngle = pi;
    float m_minTwist = -pi;
    float m_maxTwist = pi;
};

} // namespace vek
