#pragma once

#include "reader/vek_itemtagreader.h"

namespace vek {

class RBMaterial;

/// Reads "rbmaterial": "nominalstaticfriction", "nominaldynamicfriction" and "nominalrestitution", all 0 by
/// default.
class VEK_API RBMaterialTagReader : public ItemTagReader {
    VEK_TAG_READER(RBMaterialTagReader, ItemTagReader)

public:
    void onBegin() override;
    void onAttribute(const String& name, float value) override;
    void onEnd() override;

private:
    RBMaterial* m_material = nullptr;
};

} // namespace vek
