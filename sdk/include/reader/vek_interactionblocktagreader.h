#pragma once

#include "reader/vek_itemtagreader.h"

#include <optional>

namespace vek {

class InteractionBlock;

/// Reads "interactionblock", which takes two objects, two entity types, or the first of each: "object1" (or
/// "object"), "object2", "type1" (or "type") and "type2". An object is the name of an element or a bounded
/// entity.
///
/// Any other set of attributes, and an item of any other class, gives no block. An unknown name fails the
/// load.
class VEK_API InteractionBlockTagReader : public ItemTagReader {
    VEK_TAG_READER(InteractionBlockTagReader, ItemTagReader)

public:
    void onAttribute(const String& name, const String& value) override;
    void onAttribute(const String& name, float value) override;
    void onEnd() override;

private:
    InteractionBlock* makeBlock();

    std::optional<String> m_object1;
    std::optional<String> m_object2;
    std::optional<unsigned> m_type1;
    std::optional<unsigned> m_type2;
};

} // namespace vek
