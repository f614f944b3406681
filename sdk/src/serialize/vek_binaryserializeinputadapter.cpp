/*
 * Reads items back from a binary snapshot. The constructor checks the header and loads the table
 * of contents; records are then read on demand, by identifier or by name, and a reference inside
 * one record can lead to the reading of another. The entries of the table hold the state of each
 * item, which lookups, adoption and disposal share. PendingRead decides when an item that has been
 * read is delivered to its container or deleted, since items on a reference cycle must succeed or
 * fail together.
 */
#include "serialize/vek_binaryserializeinputadapter.h"

#include "serialize/vek_pendingread.h"
#include "serialize/vek_recordnesting.h"
#include "serialize/vek_serializemodule.h"
#include "serialize/vek_snapshotformat.h"
#include "vek_engine.h"
#include "vek_inputstream.h"
#include "vek_interaction.h"
#include "vek_interactionblock.h"

#include <type_traits>
#include <utility>

namespace vek {
namespace {

bool moveTo(InputStream* stream, unsigned long position) {
    // The seek is skipped when the stream is already in place; otherwise a result of 0 means
    // success. A null stream counts as a failure.
    return stream && (stream->getCurrentSeekPosition() == position || stream->seek(position) == 0);
}

void insertInto(ItemContainer* target, Item* item, const String& name) {
    // An item may already have been delivered to this container during its read, so a second
    // insertion is skipped.
    if (target && item && !target->contains(item))
        target->insertNamedItem(item, name.getArray());
}

/// Joints make their own blocks when they enter an engine, and characters their own joints.
bool isRemadeByItsOwner(const Item& item) {
    return item.isManaged() &&
           (item.hasCapability(InteractionBlock::classID()) || item.hasCapability(Interaction::classID()));
}

} // namespace

BinarySerializeInputAdapter::BinarySerializeInputAdapter(InputStream* stream, SerializeModule* module)
    : SerializeInputAdapter(stream, module) {
    readHeader();
}

// Takes the fields in the order in which the output adapter's constructor writes them: magic
// number, version, flags, position of the table. A failed check returns before the table is read.
void BinarySerializeInputAdapter::readHeader() {
    if (!expect(readUInt32() == snapshot::magic))
        return;
    m_fileVersion = readUInt16();
    // The exclusive or leaves a bit set wherever the two versions differ, and the mask keeps the
    // major part, so a different minor version is still accepted.
    if (!expect(((m_fileVersion ^ snapshot::version) & snapshot::majorVersionMask) == 0))
        return;
    setRealsAreDoubles((readUInt32() & snapshot::realsAreDoublesFlag) != 0);
    const unsigned tocPosition = readUInt32();
    if (!expect(tocPosition >= snapshot::headerSize && moveTo(getStream(), tocPosition)))
        return;
    m_toc.readTOC(this);
    markUnreadableEntries(tocPosition);
}

// Readers allocate by the size of their record, so it must consist of bytes that exist, and the records
// together must not claim more than there are.
void BinarySerializeInputAdapter::markUnreadableEntries(unsigned tocPosition) {
    // With 100 bytes between header and table, an entry of 60 bytes leaves 40 unclaimed, and a
    // following one of 50 is marked unreadable even if its position is valid.
    unsigned unclaimed = tocPosition - snapshot::headerSize;
    for (TOCItem* entry : m_toc.getTOCArray()) {
        // The size is tested before the last comparison: once it is no larger than unclaimed, it
        // is also no larger than tocPosition, so the subtraction cannot wrap around.
        entry->unreadable = entry->position < snapshot::headerSize || entry->size > unclaimed ||
                            entry->position > tocPosition - entry->size;
        if (!entry->unreadable)
            unclaimed -= entry->size;
    }
}

Item* BinarySerializeInputAdapter::createItem(unsigned classID) const {
    Engine* engine = m_engine;
    // An engine set on the adapter takes precedence over that of the module. Without either, no
    // item can be created and the result is null.
    if (!engine && getModule())
        engine = getModule()->getEngine();
    return engine ? engine->createInstanceOf(classID) : nullptr;
}

Item* BinarySerializeInputAdapter::readItem(unsigned identifier, ItemContainer* target) {
    return readInto(target, identifier);
}

Item* BinarySerializeInputAdapter::readItem(const String& name, ItemContainer* target) {
    return readInto(target, name);
}

void BinarySerializeInputAdapter::readAllItems(ItemContainer* target) {
    // Items settle into m_target while the loop runs, including those reached only by reference.
    // The insertion below also covers items that were found rather than read, and ignores null
    // results.
    ItemContainer* const outerTarget = std::exchange(m_target, target);
    for (const TOCItem* entry : m_toc.getTOCArray())
        insertInto(target, findItem(entry->identifier, Request::AllItems), entry->name);
    m_target = outerTarget;
}

template <typename Key>
Item* BinarySerializeInputAdapter::readInto(ItemContainer* target, const Key& key) {
    // A null target keeps the one already in force, so a nested read delivers to the same
    // container as the read around it.
    ItemContainer* const outerTarget = std::exchange(m_target, target ? target : m_target);
    Item* item = findItem(key, Request::Host);
    m_target = outerTarget;
    return item;
}

// An item that exists anywhere is preferred to reading one, and reading our own to reading another file's.
template <typename Key>
Item* BinarySerializeInputAdapter::findItem(const Key& key, Request request) {
    TOCItem* entry = m_toc.getItem(key);
    // This is a lookup only, without reading. It also finds an item whose record is still being
    // read, which is how a reference cycle closes.
    if (const SerializedItem* existing = shareEntry(entry, false))
        return existing->item;

    const bool hasRecord = entry && !entry->unreadable;
    if (const SerializeModule* module = getModule()) {
        // Containers know items by name, so a lookup by identifier skips this step.
        if constexpr (std::is_same_v<Key, String>)
            if (Item* shared = module->readItemFromContainers(key))
                return shared;
        if (const SerializedItem* elsewhere = module->readItem(key, this, !hasRecord))
            return elsewhere->item;
    }
    return hasRecord ? unSerializeItem(*entry, request) : nullptr;
}

Item* BinarySerializeInputAdapter::readReference() {
    return follow(readStoredReference());
}

StoredReference BinarySerializeInputAdapter::readStoredReference() {
    StoredReference reference;
    // The reader is stored along with identifier and name, because both have meaning only within
    // its file; follow uses it to find the right adapter.
    reference.reader = this;
    reference.identifier = readSerializedItemIdentifier();
    reference.name = readString();
    return reference;
}

// A record read through another file of the module names items as that file does, so that file follows
// its references, as long as it is still open.
Item* BinarySerializeInputAdapter::follow(const StoredReference& reference) {
    if (hasFailed())
        return nullptr;
    if (reference.reader != this) {
        const SerializeModule* module = getModule();
        if (!module)
            return nullptr;
        // The stored pointer is only compared, and is not dereferenced until it is found among the
        // module's adapters, since that reader may be gone.
        for (SerializeInputAdapter* reader : module->m_inputAdapters)
            if (reader == reference.reader)
                return reader->follow(reference);
        return nullptr;
    }
    // Following a reference can move the stream to other records. The current record can continue
    // only from the old position, so failing to return there fails the record.
    const unsigned long position = getStream()->getCurrentSeekPosition();
    Item* item = followReference(reference.identifier, reference.name);
    return expect(moveTo(getStream(), position)) ? item : nullptr;
}

Item* BinarySerializeInputAdapter::followReference(unsigned identifier, const String& name) {
    using enum SerializeItemInputScheme;
    const SerializeItemInputScheme scheme = getItemSharingScheme();
    Item* item = nullptr;
    if ((scheme == ByName || scheme == ByNameThenIdentifier) && !name.isEmpty())
        item = findItem(name, Request::Reference);
    // The identifier is a fallback when names come first: it is tried if the name is empty or
    // leads to no item.
    if ((scheme == ByIdentifier || scheme == ByNameThenIdentifier) && !item)
        item = findItem(identifier, Request::Reference);
    return item;
}

const SerializedItem* BinarySerializeInputAdapter::getItem(const String& name, bool read) {
    return shareEntry(m_toc.getItem(name), read);
}

const SerializedItem* BinarySerializeInputAdapter::getItem(unsigned identifier, bool read) {
    return shareEntry(m_toc.getItem(identifier), read);
}

const SerializedItem* BinarySerializeInputAdapter::shareEntry(TOCItem* entry, bool read) {
    if (!entry)
        return nullptr;
    // When identifiers are duplicated, a lookup finds just one of the entries. Any other entry is
    // not read here, because findItem would read the wrong record.
    if (read && !entry->item && !entry->unreadable && m_toc.getItem(entry->identifier) == entry)
        findItem(entry->identifier, Request::Reference);
    if (!entry->item)
        return nullptr;
    // A failed item waits for the end of its cycle, to which the reader joins; it is never handed out.
    PendingRead::noteUse(*entry);
    return entry->unreadable ? nullptr : entry;
}

Item* BinarySerializeInputAdapter::unSerializeItem(TOCItem& entry, Request request) {
    // The limit is checked before anything is created, so there is nothing to undo; the record
    // that holds the reference fails instead.
    if (RecordNesting::isAtLimit()) {
        fail();
        return nullptr;
    }
    Item* item = createItem(entry.classID);
    if (!item)
        return nullptr;

    // The entry has its item before the record is read, so that a reference cycle ends here.
    m_toc.setItem(entry, item);
    const RecordNesting nesting;
    // PendingRead copies the item pointer from the entry, so it must be constructed after setItem.
    PendingRead pending(*this, entry, m_target);
    const bool sound = readRecord(entry);
    // When everything is read, an item that its owner will remake is dropped, but only if no
    // waiting item is tied to it. One read for a reference is kept.
    if (!sound || (request == Request::AllItems && isRemadeByItsOwner(*item) && pending.standsAlone())) {
        pending.fail();
        // Deletion marks the entry unreadable, which is undone here for a sound record so that a
        // later reference can still read it. For a bad record on an unfinished cycle, the mark
        // keeps the item from being handed out until it is deleted.
        entry.unreadable = !sound;
        return nullptr;
    }
    // An item not requested by the host starts unmanaged; handOver sets the flag again once an
    // owner adopts it.
    if (request != Request::Host && item->isManaged())
        item->setManaged(false);
    return pending.succeed() ? item : nullptr;
}

bool BinarySerializeInputAdapter::readRecord(const TOCItem& entry) {
    // The record gets its own byte budget and failure flag, and the outer state is put back
    // afterwards. A failure inside therefore shows in the result without failing the outer record.
    const RecordState outer = switchRecord({.bytesLeft = entry.size});
    if (expect(moveTo(getStream(), entry.position)))
        entry.item->serialize(this);
    return !switchRecord(outer).failed;
}

void BinarySerializeInputAdapter::deliver(Item* item, const String& name, ItemContainer* target) {
    announceItem(item, target);
    insertInto(target, item, name);
}

void BinarySerializeInputAdapter::discard(Item* item, TOCItem& entry) {
    // The entry lets go of the item before the deletion, so no lookup can return a dangling
    // pointer.
    m_toc.setItem(entry, nullptr);
    entry.unreadable = true;
    delete item;
}

// An adopted item belongs to an item that is being forgotten too.
void BinarySerializeInputAdapter::forget(Item* item, TOCItem& entry) {
    const bool owned = entry.adopted;
    m_toc.setItem(entry, nullptr);
    entry.held = false;
    if (!owned)
        delete item;
}

void BinarySerializeInputAdapter::holdReferencedItems() {
    if (!isReadingInline())
        PendingRead::holdInnermost();
}

// The owner must be past failing, since deleting it would delete `item` as well.
bool BinarySerializeInputAdapter::adopt(Item* item) {
    if (!item || hasFailed() || isReadingInline() || !PendingRead::isInnermostIndependent())
        return false;
    // The item may come from another file of the module, so the module is asked when this table
    // does not know it.
    return handOver(item) || (getModule() && getModule()->handOver(item));
}

bool BinarySerializeInputAdapter::handOver(Item* item) {
    TOCItem* entry = m_toc.getItem(item);
    // An item still waiting has a nonzero rank and might yet be deleted, so it cannot be adopted.
    // The exchange comes last and lets only the first adoption through.
    if (!entry || entry->pendingRank != 0 || std::exchange(entry->adopted, true))
        return false;
    PendingRead::noteAdoption(*entry);
    item->setManaged(true);
    return true;
}

Item* BinarySerializeInputAdapter::createInlineItem() {
    const unsigned classID = readObjectCapability();
    // A null class stands for a null item and is no failure, unlike a class that cannot be
    // created.
    if (hasFailed() || classID == nullClassID)
        return nullptr;
    // Only the item knows how long its record is, so an unknown class cannot be skipped.
    Item* item = createItem(classID);
    expect(item != nullptr);
    return item;
}

void BinarySerializeInputAdapter::readReferenceInline(Item* item) {
    // The item exists already, so its class is not needed, but it must be consumed to reach the
    // record.
    readObjectCapability();
    item->serialize(this);
}

} // namespace vek
