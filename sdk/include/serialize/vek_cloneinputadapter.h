#pragma once

#include "serialize/vek_serializeinputadapter.h"

namespace vek {

/// Reads what a `CloneOutputAdapter` of this process wrote: inline items as new objects, references as the
/// very objects that were referred to. It trusts the addresses in its stream.
class VEK_API CloneInputAdapter : public SerializeInputAdapter {
    VEK_ALLOCATED(CloneInputAdapter)

public:
    explicit CloneInputAdapter(InputStream* stream);

    unsigned short getFileVersion() override;

    /// These read nothing.
    /// @{
    using SerializeInputAdapter::readItem;
    Item* readItem(unsigned, ItemContainer*) override { return nullptr; }
    Item* readItem(const String&, ItemContainer*) override { return nullptr; }
    void readAllItems(ItemContainer*) override {}
    /// @}

    Item* readReference() override;

    using SerializeInputAdapter::readReferenceInline;
    void readReferenceInline(Item* item) override;

protected:
    const SerializedItem* getItem(const String&, bool) override { return nullptr; }
    const SerializedItem* getItem(unsigned, bool) override { return nullptr; }
    Item* createInlineItem() override;

private:
    friend class CloningAdapter;
};

} // namespace vek
