#pragma once

#include "serialize/vek_serializeadapter.h"
#include "vek_string.h"

#include <cstdint>
#include <span>

namespace vek {

class EventHandler;
class Frame;
class Item;
class ItemContainer;
class Matrix;
class OBB;
class OutputStream;
class Plane;
class Point;
class SerializeFilter;
class Tuple;
class Vector;
struct SerializedItem;

/// Writes items and the values in their records. Integers are big-endian; so are reals, except in quick mode.
class VEK_API SerializeOutputAdapter : public SerializeAdapter {
    VEK_ALLOCATED(SerializeOutputAdapter)

public:
    /// Given in place of a filter, asks for a new `SerializeFilter`. It points to nothing.
    static SerializeFilter* defaultFilter() { return reinterpret_cast<SerializeFilter*>(~std::uintptr_t{0}); }

    ~SerializeOutputAdapter() override;

    void close() override;
    OutputStream* getStream() const { return m_stream; }

    /// Takes ownership of `filter` and hands the previous one to the caller. A null filter refuses
    /// everything.
    SerializeFilter* setFilter(SerializeFilter* filter = defaultFilter());
    SerializeFilter* getFilter() const { return m_filter; }

    /// Writes the item, unless it has been written already, and returns its identifier; 0 if it is refused.
    /// With `writeReferencedItems`, everything it refers to follows.
    virtual unsigned writeItem(Item* item, bool writeReferencedItems = true,
                               const String& name = String()) = 0;

    /// Writes the container's items under their names. Always returns 0.
    virtual int writeAllItems(const ItemContainer* container, bool writeReferencedItems = true) = 0;

    /// Writes a reference to an item that the record shares with others, or null. Returns its identifier.
    virtual unsigned writeReference(Item* item) = 0;

    /// Writes the class and the whole record of an item that belongs to the record being written, or null.
    virtual void writeReferenceInline(Item* item) = 0;

    void writeBool(bool value) { writeUInt8(value ? 1 : 0); }
    void writeUInt8(std::uint8_t value) { writeData(&value, 1); }
    void writeUInt16(std::uint16_t value);
    void writeUInt32(std::uint32_t value);
    void writeInt8(std::int8_t value) { writeUInt8(static_cast<std::uint8_t>(value)); }
    void writeInt16(std::int16_t value) { writeUInt16(static_cast<std::uint16_t>(value)); }
    void writeInt32(std::int32_t value) { writeUInt32(static_cast<std::uint32_t>(value)); }
    void writeObjectCapability(unsigned classID) { writeUInt32(classID); }
    void writeSerializedItemIdentifier(unsigned identifier) { writeUInt32(identifier); }

    void writeReal(float value) { writeReals({&value, 1}); }
    /// The values alone, without their count.
    void writeReals(std::span<const float> values);

    /// The length, then the text and its terminator unless it is empty.
    void writeString(const String& text);

    /// x, y and z.
    /// @{
    void writeTuple(const Tuple& tuple);
    void writePoint(const Point& point);
    void writeVector(const Vector& vector);
    /// @}

    /// The normal, then the distance.
    void writePlane(const Plane& plane);
    /// Row by row.
    void writeMatrix(const Matrix& matrix);
    /// The origin, then the rotation.
    void writeFrame(const Frame& frame);
    /// The rotation, the extent, then the centre.
    void writeOBB(const OBB& box);

    void writeData(const void* bytes, unsigned count);

    /// One word: the handler if `keepsEventHandlers`, otherwise 0.
    void writeEventHandler(EventHandler* handler) {
        writeEventHandlerInEveryMode(keepsEventHandlers() ? handler : nullptr);
    }
    /// The same word, for records that leave it to the reader's mode whether the handler comes back.
    void writeEventHandlerInEveryMode(EventHandler* handler);

    /// One word for memory that is not saved itself. Only an in-process reader gets the address back.
    void writeAddress(const void* address);

protected:
    SerializeOutputAdapter(OutputStream* stream, SerializeModule* module,
                           SerializeFilter* filter = defaultFilter());

    /// The adapter's record of an item that it has written or is about to write, or null.
    virtual const SerializedItem* getSerializedItem(const Item* item) = 0;

private:
    friend class SerializeModule;

    OutputStream* m_stream;
    SerializeFilter* m_filter = nullptr;
};

} // namespace vek
