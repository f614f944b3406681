/*
 * Writes items into a binary snapshot: a header, then the records, then the table of contents. The
 * table's position is known only at the end, so close writes it into the header afterwards.
 * References store an identifier and a name, and can queue the item they point to; writeItem
 * drains that queue after its own record, so referenced records follow one another instead of
 * nesting.
 */
#include "serialize/vek_binaryserializeoutputadapter.h"

#include "serialize/vek_serializefilter.h"
#include "serialize/vek_serializemodule.h"
#include "serialize/vek_snapshotformat.h"
#include "vek_itemcontainer.h"
#include "vek_objectid.h"
#include "vek_outputstream.h"

#include <utility>

namespace vek {
namespace {

/// A character's joint is in the engine as an item of its own, but its record is part of its bone's.
constexpr unsigned characterJointClassID = 8013;

} // namespace

BinarySerializeOutputAdapter::BinarySerializeOutputAdapter(OutputStream* stream, SerializeModule* module,
                                                           SerializeFilter* filter)
    : SerializeOutputAdapter(stream, module, filter) {
    // Order and widths must match what readHeader expects.
    writeUInt32(snapshot::magic);
    writeUInt16(snapshot::version);
    writeUInt32(snapshot::noFlags);
    writeUInt32(0); // `close` fills in the position of the table of contents.
}

BinarySerializeOutputAdapter::~BinarySerializeOutputAdapter() {
    BinarySerializeOutputAdapter::close();
}

void BinarySerializeOutputAdapter::close() {
    if (!getStream())
        return;
    // Taken before the table is written, as this is where the reader will start on it.
    const unsigned tocPosition = getPosition();
    m_toc.writeTOC(this);
    getStream()->seek(snapshot::tocPositionOffset);
    writeUInt32(tocPosition);
    SerializeOutputAdapter::close();
}

// Returns the identifier under which the item can be found, or 0 when there is no stream or the
// filter refuses the item. Without a filter, everything is refused.
unsigned BinarySerializeOutputAdapter::writeItem(Item* item, bool writeReferencedItems, const String& name) {
    if (!getStream() || !accepts(item))
        return 0;

    TOCItem* entry = m_toc.getItem(item);
    if (!entry) {
        // Another adapter of the module already has the item, so its identifier is returned and no
        // second record is written.
        if (const SerializedItem* elsewhere = findInOtherAdapters(item))
            return elsewhere->identifier;
        entry = m_toc.addItem(item, name.isEmpty() ? String(findName(item)) : name, false);
    }

    // The setting stays in force while the queue is drained, so it also governs the references of
    // referenced items.
    const bool previous = std::exchange(m_writeReferencedItems, writeReferencedItems);
    writeRecord(*entry);
    // Each record may queue more items, so the loop runs until none is left. A refused item keeps
    // its entry but gets no record.
    while (TOCItem* referenced = m_toc.getQueuedItem())
        if (accepts(referenced->item))
            writeRecord(*referenced);
    m_writeReferencedItems = previous;
    return entry->identifier;
}

int BinarySerializeOutputAdapter::writeAllItems(const ItemContainer* container, bool writeReferencedItems) {
    // Writing an item may take the items it manages out of the container, and delete them.
    const Array<Item*> items = container->getItems();
    // Lets findName look up names in this container before it asks the module.
    m_container = container;
    for (Item* item : items)
        if (container->contains(item) && !item->hasCapability(characterJointClassID))
            writeItem(item, writeReferencedItems);
    m_container = nullptr;
    return 0;
}

// Uses the identifier of an entry here or in another adapter, or else queues the item if
// referenced items are wanted. Failing that, it writes the object's own identifier and name, which
// can be resolved only by whoever supplies the item on reading.
unsigned BinarySerializeOutputAdapter::writeReference(Item* item) {
    const SerializedItem* known = m_toc.getItem(item);
    if (!known)
        known = findInOtherAdapters(item);
    if (!known && m_writeReferencedItems)
        known = m_toc.addItem(item, findName(item), true);
    return known ? writeReferenceTo(known->identifier, known->name)
                 : writeReferenceTo(ObjectId::of(item), findName(item));
}

void BinarySerializeOutputAdapter::writeReferenceInline(Item* item) {
    // A null item is written as nullClassID alone, where createInlineItem stops.
    writeObjectCapability(item ? item->getClassID() : nullClassID);
    if (item)
        item->serialize(this);
}

// An entry that the filter refused has no record, and must not keep other adapters from writing one.
const SerializedItem* BinarySerializeOutputAdapter::getSerializedItem(const Item* item) {
    const TOCItem* entry = m_toc.getItem(item);
    return entry && (entry->serialized || entry->queued) ? entry : nullptr;
}

bool BinarySerializeOutputAdapter::accepts(const Item* item) const {
    return item && getFilter() && getFilter()->serializeItem(item);
}

unsigned BinarySerializeOutputAdapter::getPosition() const {
    return static_cast<unsigned>(getStream()->getCurrentSeekPosition());
}

const SerializedItem* BinarySerializeOutputAdapter::findInOtherAdapters(Item* item) {
    return getModule() ? getModule()->getSerializedItem(item, this) : nullptr;
}

const char* BinarySerializeOutputAdapter::findName(Item* item) const {
    if (const char* name = m_container ? m_container->getName(item) : nullptr)
        return name;
    return getModule() ? getModule()->getItemNameFromContainers(item) : nullptr;
}

void BinarySerializeOutputAdapter::writeRecord(TOCItem& entry) {
    // The flag is set before serializing, so an item written directly and also queued, or reached
    // again from its own record, gets one record only.
    if (std::exchange(entry.serialized, true))
        return;
    entry.position = getPosition();
    entry.item->serialize(this);
    // Inline items count towards the record: one that starts at 120 and ends at 168 has a size of
    // 48. The reader uses this as its byte budget.
    entry.size = getPosition() - entry.position;
}

unsigned BinarySerializeOutputAdapter::writeReferenceTo(unsigned identifier, const String& name) {
    writeSerializedItemIdentifier(identifier);
    writeString(name);
    return identifier;
}

} // namespace vek
