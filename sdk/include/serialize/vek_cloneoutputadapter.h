#pragma once

#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

/// Writes one item, with `writeReferenceInline`, for a `CloneInputAdapter` to copy. Reals keep their bits and
/// items are named by address, so the bytes mean something only while those items exist.
class VEK_API CloneOutputAdapter : public SerializeOutputAdapter {
    VEK_ALLOCATED(CloneOutputAdapter)

public:
    explicit CloneOutputAdapter(OutputStream* stream);

    /// These write nothing.
    /// @{
    unsigned writeItem(Item*, bool, const String&) override { return 0; }
    int writeAllItems(const ItemContainer*, bool) override { return 0; }
    /// @}

    /// Returns the low 32 bits of the address.
    unsigned writeReference(Item* item) override;
    void writeReferenceInline(Item* item) override;

protected:
    const SerializedItem* getSerializedItem(const Item*) override { return nullptr; }
};

} // namespace vek
