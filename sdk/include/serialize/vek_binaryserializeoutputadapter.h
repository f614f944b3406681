#pragma once

#include "serialize/vek_serializeadaptertoc.h"
#include "serialize/vek_serializeoutputadapter.h"

namespace vek {

/// Writes a snapshot: a header, one record for each item, and a table of contents.
///
/// Items are told apart by address, so none that has been written may be deleted before the adapter is.
/// With a module, an item that another of its adapters has written is only referred to, and items without a
/// name take the one they have in a share container.
class VEK_API BinarySerializeOutputAdapter : public SerializeOutputAdapter {
    VEK_ALLOCATED(BinarySerializeOutputAdapter)

public:
    /// Writes the header to `stream`, which must stand at its start and be able to seek. The module may be
    /// null. The adapter owns the filter.
    BinarySerializeOutputAdapter(OutputStream* stream, SerializeModule* module,
                                 SerializeFilter* filter = defaultFilter());
    ~BinarySerializeOutputAdapter() override;

    /// Writes the table of contents, without which the snapshot reads as empty. The destructor does this too.
    void close() override;

    unsigned writeItem(Item* item, bool writeReferencedItems = true, const String& name = String()) override;
    /// A character's joints get no records of their own, since their bones hold them.
    int writeAllItems(const ItemContainer* container, bool writeReferencedItems = true) override;
    unsigned writeReference(Item* item) override;
    void writeReferenceInline(Item* item) override;

protected:
    const SerializedItem* getSerializedItem(const Item* item) override;

private:
    using TOCItem = SerializeAdapterTOC::TOCItem;

    bool accepts(const Item* item) const;
    unsigned getPosition() const;
    const SerializedItem* findInOtherAdapters(Item* item);
    const char* findName(Item* item) const;
    void writeRecord(TOCItem& entry);
    unsigned writeReferenceTo(unsigned identifier, const String& name);

    const ItemContainer* m_container = nullptr;
    bool m_writeReferencedItems = true;
    SerializeAdapterTOC m_toc;
};

} // namespace vek
