#pragma once

#include "serialize/vek_serializeditem.h"
#include "vek_array.h"
#include "vek_hashmap.h"
#include "vek_queue.h"

namespace vek {

class SerializeInputAdapter;
class SerializeOutputAdapter;

/// A snapshot's table of contents: which items it holds and where their records lie.
///
/// Entries keep their order and their addresses. Look-ups take constant time and give the first entry that
/// matches, or null.
class VEK_API SerializeAdapterTOC {
    VEK_ALLOCATED(SerializeAdapterTOC)

public:
    struct VEK_API TOCItem : SerializedItem {
        VEK_ALLOCATED(TOCItem)

    public:
        /// Of the record, in bytes. Both are 0 for an item that is only referred to.
        unsigned size = 0;
        unsigned position = 0;

        /// While writing: the record waits for its turn, or has been started.
        bool queued = false;
        bool serialized = false;

        /// While reading: the record is missing or has failed, or the item has been adopted by another.
        bool unreadable = false;
        bool adopted = false;
        /// While reading: the item has been read whole and waits for the item whose record holds it back.
        bool held = false;
        /// While reading: the item's place, from 1, among those that may yet be discarded; otherwise 0.
        unsigned pendingRank = 0;
    };

    SerializeAdapterTOC() = default;
    SerializeAdapterTOC(const SerializeAdapterTOC&) = delete;
    SerializeAdapterTOC& operator=(const SerializeAdapterTOC&) = delete;
    ~SerializeAdapterTOC();

    const Array<TOCItem*>& getTOCArray() const { return m_entries; }

    /// The item's entry, which is made, and queued if `queue` is true, unless it exists. The item may be
    /// null.
    TOCItem* addItem(Item* item, const String& name, bool queue);

    TOCItem* getItem(const String& name) const { return m_byName.get(name); }
    TOCItem* getItem(unsigned identifier) const { return m_byIdentifier.get(identifier); }
    TOCItem* getItem(const Item* item) const { return m_byItem.get(item); }
    TOCItem* containsItem(unsigned identifier) const { return getItem(identifier); }
    TOCItem* containsItem(const Item* item) const { return getItem(item); }

    /// An unknown identifier or item changes nothing.
    /// @{
    void setItem(unsigned identifier, Item* item);
    void setItemSizeAndPosition(unsigned identifier, unsigned size, unsigned position);
    void setSerialized(const Item* item);
    /// @}
    void setItem(TOCItem& entry, Item* item);
    bool isSerialized(const Item* item) const;

    /// Makes every entry forget its item.
    void clearItems();

    bool hasQueuedItems() const { return !m_queue.isEmpty(); }
    /// Takes the oldest entry off the queue; null when there is none.
    TOCItem* getQueuedItem();
    bool isQueued(const Item* item) const;

    void writeTOC(SerializeOutputAdapter* out) const;
    /// Replaces all entries. A table that is cut short leaves none.
    void readTOC(SerializeInputAdapter* in);

private:
    void append(TOCItem* entry);
    void deleteEntries();

    Array<TOCItem*> m_entries;
    Queue<TOCItem*> m_queue;
    HashMap<String, TOCItem*> m_byName;
    HashMap<unsigned, TOCItem*> m_byIdentifier;
    HashMap<const Item*, TOCItem*> m_byItem;
};

} // namespace vek
