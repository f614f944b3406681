#pragma once

#include "reader/vek_tagreader.h"

namespace vek {

/// Reads "rbmaterialinteraction", which gives "material1" against "material2" a "staticfriction", a
/// "dynamicfriction" and a "restitution" of their own. Note that the restitution defaults to 1.
class VEK_API RBMaterialInteractionTagReader : public TagReader {
    VEK_TAG_READER(RBMaterialInteractionTagReader, TagReader)

public:
    void onAttribute(const String& name, float value) override;
    void onAttribute(const String& name, const String& value) override;
    void onEnd() override;

private:
    String m_material1Name;
    String m_material2Name;
    float m_staticFriction = 0;
    float m_dynamicFriction = 0;
    float m_restitution = 1;
};

} // namespace vek
