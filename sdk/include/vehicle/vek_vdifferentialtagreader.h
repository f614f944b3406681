#pragma once

#include "vehicle/vek_vcomponenttagreader.h"
#include "vehicle/vek_vdifferential.h"

namespace vek {

/// Reads a car's "frontdifferential", "middledifferential" and "reardifferential", with the attributes
/// "ratio" and "lock".
class VEK_API VDifferentialTagReader : public VComponentTagReader {
    VEK_TAG_READER(VDifferentialTagReader, VComponentTagReader)

public:
    VDifferential* getDifferential() const { return getComponent<VDifferential>(); }

    void onAttribute(const String& name, float value) override;
    void onEnd() override;

private:
    float m_ratio = 0.5f;
    float m_lock = 0;
};

} // namespace vek
