#include "serialize/vek_serializeinputadapter.h"

#include "platform/vek_byteorder.h"
#include "serialize/vek_recordnesting.h"
#include "serialize/vek_serializemodule.h"
#include "vek_eventhandler.h"
#include "vek_frame.h"
#include "vek_inputstream.h"
#include "vek_obb.h"
#include "vek_objectid.h"
#include "vek_plane.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>

namespace vek {
namespace {

char* allocateStringBuffer(std::uint64_t capacity) {
    return static_cast<char*>(
        MemoryManager::allocate(capacity, __FILE__, __LINE__, "SerializeInputAdapterData"));
}

template <typename Word>
Word readWord(SerializeInputAdapter& in) {
    WordBytes<Word> bytes;
    in.readData(bytes.data(), sizeof(Word));
    return in.hasFailed() ? 0 : fromBigEndian<Word>(bytes.data());
}

template <std::size_t count>
std::array<float, count> readRealArray(SerializeInputAdapter& in) {
    std::array<float, count> values;
    in.readReals(values);
    return values;
}

} // namespace

SerializeInputAdapter::SerializeInputAdapter(InputStream* stream, SerializeModule* module)
    : SerializeAdapter(module), m_stream(stream), m_stringBuffer(allocateStringBuffer(m_stringCapacity)) {
    if (module)
        module->addInputAdapter(this);
}

SerializeInputAdapter::~SerializeInputAdapter() {
    MemoryManager::deallocate(m_stringBuffer);
    if (getModule())
        getModule()->removeInputAdapter(this);
}

void SerializeInputAdapter::close() {
    m_stream = nullptr;
}

Item* SerializeInputAdapter::readReferenceInline() {
    return readInlineItem(anyClassID);
}

Item* SerializeInputAdapter::readInlineItem(unsigned requiredClassID) {
    std::unique_ptr<Item> item(createInlineItem());
    if (!item)
        return nullptr;
    const bool rightClass = requiredClassID == anyClassID || item->hasCapability(requiredClassID);
    if (!expect(rightClass && !RecordNesting::isAtLimit()))
        return nullptr;

    const RecordNesting nesting;
    ++m_record.inlineDepth;
    item->serialize(this);
    --m_record.inlineDepth;
    return hasFailed() ? nullptr : item.release();
}

int SerializeInputAdapter::readData(void* buffer, unsigned count) {
    const auto allowed = static_cast<unsigned>(std::min<std::uint64_t>(count, m_record.bytesLeft));
    unsigned received = 0;
    if (m_stream && !hasFailed() && allowed > 0)
        received = static_cast<unsigned>(std::max(m_stream->read(buffer, allowed), 0));
    m_record.bytesLeft -= received;
    if (received < count) {
        std::fill_n(static_cast<char*>(buffer) + received, count - received, 0);
        fail();
    }
    return static_cast<int>(received);
}

std::uint8_t SerializeInputAdapter::readUInt8() {
    return readWord<std::uint8_t>(*this);
}

std::uint16_t SerializeInputAdapter::readUInt16() {
    return readWord<std::uint16_t>(*this);
}

std::uint32_t SerializeInputAdapter::readUInt32() {
    return readWord<std::uint32_t>(*this);
}

float SerializeInputAdapter::readReal() {
    return readRealArray<1>(*this)[0];
}

void SerializeInputAdapter::readReals(std::span<float> values) {
    if (isQuickMode()) {
        readData(values.data(), static_cast<unsigned>(values.size_bytes()));
        return;
    }
    for (float& value : values)
        value = m_realsAreDoubles ? static_cast<float>(std::bit_cast<double>(readWord<std::uint64_t>(*this)))
                                  : std::bit_cast<float>(readUInt32());
}

String SerializeInputAdapter::readString() {
    const std::uint32_t length = readCount(1);
    if (length == 0)
        return {};

    // Outside a record nothing vouches for the length, so the buffer grows only once it has been filled.
    const std::uint64_t size = std::uint64_t{length} + 1;
    for (unsigned filled = 0; filled < size;) {
        if (filled == m_stringCapacity && !expect(growStringBuffer()))
            return {};
        const auto end = static_cast<unsigned>(std::min<std::uint64_t>(size, m_stringCapacity));
        readData(m_stringBuffer + filled, end - filled);
        if (hasFailed())
            return {};
        filled = end;
    }
    m_stringBuffer[length] = '\0';
    return m_stringBuffer;
}

bool SerializeInputAdapter::growStringBuffer() {
    char* buffer = allocateStringBuffer(2 * std::uint64_t{m_stringCapacity});
    if (!buffer)
        return false;
    std::copy_n(m_stringBuffer, m_stringCapacity, buffer);
    MemoryManager::deallocate(std::exchange(m_stringBuffer, buffer));
    m_stringCapacity *= 2;
    return true;
}

Point SerializeInputAdapter::readPoint() {
    return Point(readRealArray<3>(*this).data());
}

Vector SerializeInputAdapter::readVector() {
    return Vector(readRealArray<3>(*this).data());
}

// A plane's constructors normalize, which would change the last bits of what was stored.
Plane SerializeInputAdapter::readPlane() {
    return std::bit_cast<Plane>(readRealArray<4>(*this));
}

Matrix SerializeInputAdapter::readMatrix() {
    return std::bit_cast<Matrix>(readRealArray<9>(*this));
}

Frame SerializeInputAdapter::readFrame() {
    const Point origin = readPoint();
    return Frame(readMatrix(), origin);
}

OBB SerializeInputAdapter::readOBB() {
    const Matrix base = readMatrix();
    const Vector extent = readVector();
    return OBB(base, readPoint(), extent);
}

void SerializeInputAdapter::readPoint(Point& point) {
    point = readPoint();
}

void SerializeInputAdapter::readVector(Vector& vector) {
    vector = readVector();
}

void SerializeInputAdapter::readPlane(Plane& plane) {
    plane = readPlane();
}

void SerializeInputAdapter::readMatrix(Matrix& matrix) {
    matrix = readMatrix();
}

void SerializeInputAdapter::readFrame(Frame& frame) {
    frame = readFrame();
}

void SerializeInputAdapter::readOBB(OBB& box) {
    box = readOBB();
}

EventHandler* SerializeInputAdapter::readEventHandler() {
    EventHandler* handler =
        isInProcess() ? static_cast<EventHandler*>(readAddress()) : ObjectId::findHandler(readUInt32());
    return keepsEventHandlers() ? handler : nullptr;
}

void* SerializeInputAdapter::readAddress() {
    void* address = nullptr;
    if (isInProcess())
        readData(&address, sizeof(address));
    else
        readUInt32();
    return hasFailed() ? nullptr : address;
}

SerializeInputAdapter::RecordState SerializeInputAdapter::switchRecord(const RecordState& record) {
    return std::exchange(m_record, record);
}

void SerializeInputAdapter::announceItem(Item* item, ItemContainer* target) {
    if (!m_eventHandler)
        return;
    m_event.initialize(item, this, target, nullptr);
    m_eventHandler->handleEvent(&m_event);
}

} // namespace vek
