#pragma once

#include "serialize/vek_serializeadapter.h"
#include "serialize/vek_serializeinputevent.h"
#include "serialize/vek_storedreference.h"
#include "vek_string.h"

#include <cstdint>
#include <span>

namespace vek {

class EventHandler;
class Frame;
class InputStream;
class ItemContainer;
class Matrix;
class OBB;
class Plane;
class Point;
class Vector;
struct SerializedItem;

/// How a stored reference finds its item.
enum class SerializeItemInputScheme : unsigned {
    ByIdentifier = 0,
    ByName = 1,
    ByNameThenIdentifier = 2,
    /// Every reference reads as null.
    None = 3,
};

/// Reads items and the values in their records; the mirror of `SerializeOutputAdapter`.
///
/// The bytes are untrusted. A record *fails* when it ends too early or when its reader calls `fail`. From
/// then on its values read as zero and its references as null, so a reader need not test after every value.
/// The adapter deletes an item whose record failed and gives null in its place. A reader therefore only has
/// to check counts, indices and classes before it uses them, and leave its item fit to be destroyed:
///
///     void Rope::serialize(SerializeInputAdapter* in) {
///         Entity::serialize(in);
///         m_anchor = in->readRequiredReferenceTo<RigidBody>();
///         m_lengths.resize(in->readCount(sizeof(float)));
///         in->readReals(m_lengths);
///         m_heldLink = in->readUInt32();
///         in->expect(m_heldLink < m_lengths.getCount());
///     }
class VEK_API SerializeInputAdapter : public SerializeAdapter {
    VEK_ALLOCATED(SerializeInputAdapter)

public:
    ~SerializeInputAdapter() override;

    void close() override;
    InputStream* getStream() const { return m_stream; }

    /// The format version of what is being read.
    virtual unsigned short getFileVersion() = 0;

    virtual void setItemSharingScheme(SerializeItemInputScheme scheme) { m_sharingScheme = scheme; }
    virtual SerializeItemInputScheme getItemSharingScheme() const { return m_sharingScheme; }

    /// Receives a `SerializeInputEvent` for every item that has been read whole.
    void setEventHandler(EventHandler* handler) { m_eventHandler = handler; }
    EventHandler* getEventHandler() const { return m_eventHandler; }

    /// Receives a `UserDataEvent` for every text in `UserDataMode::Text`. Its item is still being read, and
    /// is deleted if the rest of the record fails.
    void setUserDataEventHandler(EventHandler* handler) { m_userDataEventHandler = handler; }
    EventHandler* getUserDataEventHandler() const { return m_userDataEventHandler; }

    /// Reads an item, with all that it refers to, into `target`, which may be null. Gives null for an unknown
    /// or damaged item, and the same item when asked again. The caller owns what is created.
    /// @{
    virtual Item* readItem(unsigned identifier, ItemContainer* target) = 0;
    virtual Item* readItem(const String& name, ItemContainer* target) = 0;
    Item* readItem(const char* name, ItemContainer* target) { return readItem(String(name), target); }
    /// @}

    virtual void readAllItems(ItemContainer* target) = 0;

    /// @name Failure
    /// @{
    void fail() { m_record.failed = true; }
    bool hasFailed() const { return m_record.failed; }

    /// Fails the record unless `condition` holds. Returns whether the record is still good.
    bool expect(bool condition) {
        if (!condition)
            fail();
        return !hasFailed();
    }

    /// Expects the rest of the record to have room for `count` values of at least `bytesEach` bytes.
    /// To be asked before allocating for a count that came from the record.
    bool expectRoomFor(std::uint64_t count, unsigned bytesEach) {
        return expect(bytesEach == 0 || count <= m_record.bytesLeft / bytesEach);
    }

    /// A 32-bit count of values that follow, checked with `expectRoomFor`; 0 if that fails.
    unsigned readCount(unsigned bytesEach) {
        const unsigned count = readUInt32();
        return expectRoomFor(count, bytesEach) ? count : 0;
    }
    /// @}

    /// @name Shared items
    /// The reader does not own these. One that leads back to the reader's item may not be complete yet.
    /// @{

    /// The least that a reference takes up in a record.
    static constexpr unsigned minimumReferenceSize = 4;

    /// Of any class; null when the item is absent or damaged, which does not fail this record.
    virtual Item* readReference() = 0;

    /// A `T` or null. An item of another class fails the record.
    template <typename T>
    T* readReferenceTo() {
        Item* item = readReference();
        return expect(!item || item->hasCapability(T::classID())) ? static_cast<T*>(item) : nullptr;
    }

    /// As `readReferenceTo`, and null fails the record too. A clone may lack what its source lacks.
    template <typename T>
    T* readRequiredReferenceTo() {
        T* item = readReferenceTo<T>();
        expect(item || isCloningAdapter());
        return item;
    }

    /// Reads a reference to be followed later, with `follow` and while this adapter exists. A record can so
    /// name an item without having it read first, one record inside another, as `readReference` does.
    virtual StoredReference readStoredReference() { return {this, 0, {}, readReference()}; }

    /// The item that `readReference` would have given in place of `reference`; null when the record has
    /// failed, or when another adapter read the reference and cannot follow it for this one. A snapshot file
    /// hands a reference read by another file of its module, while that one is open, to that file.
    virtual Item* follow(const StoredReference& reference) {
        return reference.reader == this && !hasFailed() ? reference.item : nullptr;
    }

    /// Makes the item being read the owner of one that it read a reference to, and marks that one managed.
    /// False, and the reader must not take ownership, when the record has failed or `item` is null, has an
    /// owner, did not come from a snapshot or is tied up in a reference cycle with the reader.
    ///
    /// Adopt last, when the whole record has been read and checked: others may be using `item` already, and a
    /// reader that failed afterwards would take it down too.
    virtual bool adopt(Item* /*item*/) { return false; }

    /// For an item that comes back whole or not at all: the items that the rest of its record reads by
    /// reference, and all that they read, reach the target and the event handler only with it, and when it
    /// fails they are deleted and forgotten, so that a later read makes them anew. They all stay, as though
    /// they had not been held, when one of them has adopted an item that was read before. Inside an item that
    /// holds them already, they go with that one.
    virtual void holdReferencedItems() {}
    /// @}

    /// @name Inline items
    /// These are part of the record: when one fails, or is of an unknown class, so does the record.
    /// @{

    /// A new item of any class, which the caller owns, or null.
    virtual Item* readReferenceInline();

    /// Reads into an existing item, whatever class was stored.
    virtual void readReferenceInline(Item* item) = 0;

    /// A new `T`, which the caller owns, or null. An item of another class fails the record unread.
    template <typename T>
    T* readInline() {
        return static_cast<T*>(readInlineItem(T::classID()));
    }
    /// @}

    bool readBool() { return readUInt8() != 0; }
    std::uint8_t readUInt8();
    std::uint16_t readUInt16();
    std::uint32_t readUInt32();
    std::int8_t readInt8() { return static_cast<std::int8_t>(readUInt8()); }
    std::int16_t readInt16() { return static_cast<std::int16_t>(readUInt16()); }
    std::int32_t readInt32() { return static_cast<std::int32_t>(readUInt32()); }
    unsigned readObjectCapability() { return readUInt32(); }
    unsigned readSerializedItemIdentifier() { return readUInt32(); }

    float readReal();
    void readReal(float& value) { value = readReal(); }
    void readReals(std::span<float> values);

    String readString();

    Point readPoint();
    void readPoint(Point& point);
    Vector readVector();
    void readVector(Vector& vector);
    Plane readPlane();
    void readPlane(Plane& plane);
    Matrix readMatrix();
    void readMatrix(Matrix& matrix);
    Frame readFrame();
    void readFrame(Frame& frame);
    OBB readOBB();
    void readOBB(OBB& box);

    /// Returns the number of bytes that were there; the rest of the buffer is zeroed.
    int readData(void* buffer, unsigned count);

    /// Consumes a handler word. Gives null unless `keepsEventHandlers` and this process wrote that word for a
    /// handler.
    EventHandler* readEventHandler();

    /// Consumes the word of `writeAddress`. Gives null unless `isInProcess`.
    void* readAddress();

protected:
    /// Where the reading of one record stands. Outside any record, only the stream's end limits reading.
    struct RecordState {
        std::uint64_t bytesLeft = ~std::uint64_t{0};
        unsigned inlineDepth = 0;
        bool failed = false;
    };

    SerializeInputAdapter(InputStream* stream, SerializeModule* module);

    /// The adapter's record of an item that exists, which is first read if need be and `read` is true; else
    /// null. This is how the other adapters of the module find it.
    /// @{
    virtual const SerializedItem* getItem(const String& name, bool read) = 0;
    virtual const SerializedItem* getItem(unsigned identifier, bool read) = 0;
    /// @}

    /// Gives an item that this adapter created to an owner; false if it did not, or has done so before.
    virtual bool handOver(Item* /*item*/) { return false; }

    /// Reads what precedes an inline record and makes a default item of its class; null for a null item.
    virtual Item* createInlineItem() = 0;

    /// Starts on another record, and returns the state to come back to.
    RecordState switchRecord(const RecordState& record);
    bool isReadingInline() const { return m_record.inlineDepth > 0; }

    void setRealsAreDoubles(bool doubles) { m_realsAreDoubles = doubles; }

    /// Tells the event handler, if there is one.
    void announceItem(Item* item, ItemContainer* target);

private:
    friend class SerializeModule;

    static constexpr unsigned anyClassID = 0;

    Item* readInlineItem(unsigned requiredClassID);
    bool growStringBuffer();

    InputStream* m_stream;
    RecordState m_record;
    SerializeItemInputScheme m_sharingScheme = SerializeItemInputScheme::ByNameThenIdentifier;
    unsigned m_stringCapacity = 128;
    char* m_stringBuffer;
    bool m_realsAreDoubles = false;
    EventHandler* m_eventHandler = nullptr;
    EventHandler* m_userDataEventHandler = nullptr;
    SerializeInputEvent m_event;
};

} // namespace vek
