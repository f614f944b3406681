#pragma once

#include "rigidbody/vek_rbjoint.h"
#include "rigidbody/vek_rbjointtagreader.h"

namespace vek {

/// The common part of the spring-damper readers: "k", "d", and "mode", which is stable unless it is "fast".
class VEK_API RBSpringTagReader : public RBJointTagReader {
    VEK_ABSTRACT_TAG_READER(RBSpringTagReader, RBJointTagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, const String& value) override;

protected:
    float m_k = 0;
    float m_d = 0;
    RBJoint::SimulationMode m_mode = RBJoint::SimulationMode::Stable;
};

} // namespace vek
