#include "serialize/vek_serializeadaptertoc.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_objectid.h"

namespace vek {

SerializeAdapterTOC::~SerializeAdapterTOC() {
    deleteEntries();
}

SerializeAdapterTOC::TOCItem* SerializeAdapterTOC::addItem(Item* item, const String& name, bool queue) {
    if (TOCItem* existing = getItem(item))
        return existing;

    auto* entry = VEK_NEW TOCItem();
    entry->name = name;
    entry->classID = item ? item->getClassID() : SerializeAdapter::nullClassID;
    entry->identifier = ObjectId::of(item);
    entry->item = item;
    entry->queued = queue;
    append(entry);
    m_byItem.insert(item, entry);
    if (queue)
        m_queue.push(entry);
    return entry;
}

void SerializeAdapterTOC::setItem(unsigned identifier, Item* item) {
    if (TOCItem* entry = getItem(identifier))
        setItem(*entry, item);
}

void SerializeAdapterTOC::setItem(TOCItem& entry, Item* item) {
    if (getItem(entry.item) == &entry)
        m_byItem.remove(entry.item);
    entry.item = item;
    entry.adopted = false;
    if (item)
        m_byItem.set(item, &entry);
}

void SerializeAdapterTOC::setItemSizeAndPosition(unsigned identifier, unsigned size, unsigned position) {
    if (TOCItem* entry = getItem(identifier)) {
        entry->size = size;
        entry->position = position;
    }
}

void SerializeAdapterTOC::setSerialized(const Item* item) {
    if (TOCItem* entry = getItem(item))
        entry->serialized = true;
}

bool SerializeAdapterTOC::isSerialized(const Item* item) const {
    const TOCItem* entry = getItem(item);
    return entry && entry->serialized;
}

void SerializeAdapterTOC::clearItems() {
    for (TOCItem* entry : m_entries)
        setItem(*entry, nullptr);
}

SerializeAdapterTOC::TOCItem* SerializeAdapterTOC::getQueuedItem() {
    if (!hasQueuedItems())
        return nullptr;
    TOCItem* entry = m_queue.pop();
    entry->queued = false;
    return entry;
}

bool SerializeAdapterTOC::isQueued(const Item* item) const {
    const TOCItem* entry = getItem(item);
    return entry && entry->queued;
}

void SerializeAdapterTOC::writeTOC(SerializeOutputAdapter* out) const {
    out->writeUInt32(m_entries.getCount());
    for (const TOCItem* entry : m_entries) {
        out->writeSerializedItemIdentifier(entry->identifier);
        out->writeString(entry->name);
        out->writeUInt32(entry->size);
        out->writeObjectCapability(entry->classID);
        out->writeUInt32(entry->position);
    }
}

void SerializeAdapterTOC::readTOC(SerializeInputAdapter* in) {
    deleteEntries();
    for (unsigned left = in->readUInt32(); left > 0 && !in->hasFailed(); --left) {
        auto* entry = VEK_NEW TOCItem();
        entry->identifier = in->readSerializedItemIdentifier();
        entry->name = in->readString();
        entry->size = in->readUInt32();
        entry->classID = in->readObjectCapability();
        entry->position = in->readUInt32();
        append(entry);
    }
    if (in->hasFailed())
        deleteEntries();
}

void SerializeAdapterTOC::append(TOCItem* entry) {
    m_entries.append(entry);
    m_byName.insert(entry->name, entry);
    m_byIdentifier.insert(entry->identifier, entry);
}

void SerializeAdapterTOC::deleteEntries() {
    for (TOCItem* entry : m_entries)
        delete entry;
    m_entries.clear();
    m_queue.clear();
    m_byName.clear();
    m_byIdentifier.clear();
    m_byItem.clear();
}

} // namespace vek
