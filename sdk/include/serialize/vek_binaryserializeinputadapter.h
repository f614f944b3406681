#pragma once

#include "serialize/vek_serializeadaptertoc.h"
#include "serialize/vek_serializeinputadapter.h"

namespace vek {

class Engine;

/// Reads the items of a snapshot on demand, and with each the items that it refers to.
///
/// Items are created by the engine of the module, which must hold the modules of their classes. References
/// are also looked for in the module's other input adapters and share containers.
///
/// A damaged item reads as null, and so do the items that lie on a reference cycle with it, whichever of them
/// is asked for first. Only sound items reach the event handler and the target, each after those it refers
/// to. A chain of more than 512 references that are all still unread counts as damage. What a record holds
/// back with `holdReferencedItems` comes only with its item.
///
/// A managed item needs an owner, or nothing would ever delete it. So, except for the very item that
/// `readItem` is asked for, items come back unmanaged until an owner's record adopts them.
class VEK_API BinarySerializeInputAdapter : public SerializeInputAdapter {
    VEK_ALLOCATED(BinarySerializeInputAdapter)

public:
    /// Reads the header and the table of contents from `stream`, which must stand at its start. If it is no
    /// complete snapshot of a version 0x15xx, `hasFailed` is true and it reads as empty.
    BinarySerializeInputAdapter(InputStream* stream, SerializeModule* module);

    /// Creates the items with this engine rather than the module's, so that no module is needed.
    void setEngine(Engine* engine) { m_engine = engine; }

    /// 0 when the stream is no snapshot at all.
    unsigned short getFileVersion() override { return m_fileVersion; }

    using SerializeInputAdapter::readItem;
    Item* readItem(unsigned identifier, ItemContainer* target) override;
    Item* readItem(const String& name, ItemContainer* target) override;

    /// Also inserts the items that were read earlier. Managed interaction blocks and interactions that no
    /// item refers to are left out: their owners make them anew.
    void readAllItems(ItemContainer* target) override;

    /// Forgets the items created so far, so that reading creates new ones. Call it before reading on after
    /// any of them has been deleted.
    void clearReadItems() { m_toc.clearItems(); }

    Item* readReference() override;
    StoredReference readStoredReference() override;
    Item* follow(const StoredReference& reference) override;
    bool adopt(Item* item) override;
    void holdReferencedItems() override;

    using SerializeInputAdapter::readReferenceInline;
    void readReferenceInline(Item* item) override;

protected:
    const SerializedItem* getItem(const String& name, bool read) override;
    const SerializedItem* getItem(unsigned identifier, bool read) override;
    bool handOver(Item* item) override;
    Item* createInlineItem() override;

private:
    friend class PendingRead;

    using TOCItem = SerializeAdapterTOC::TOCItem;

    /// On whose behalf an item is read.
    enum class Request { Host, AllItems, Reference };

    void readHeader();
    void markUnreadableEntries(unsigned tocPosition);
    Item* createItem(unsigned classID) const;

    template <typename Key>
    Item* readInto(ItemContainer* target, const Key& key);
    template <typename Key>
    Item* findItem(const Key& key, Request request);
    Item* followReference(unsigned identifier, const String& name);
    const SerializedItem* shareEntry(TOCItem* entry, bool read);

    Item* unSerializeItem(TOCItem& entry, Request request);
    bool readRecord(const TOCItem& entry);
    void deliver(Item* item, const String& name, ItemContainer* target);
    void discard(Item* item, TOCItem& entry);
    void forget(Item* item, TOCItem& entry);

    Engine* m_engine = nullptr;
    ItemContainer* m_target = nullptr;
    SerializeAdapterTOC m_toc;
    unsigned short m_fileVersion = 0;
};

} // namespace vek
