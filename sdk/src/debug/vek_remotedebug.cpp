#include "vek_remotedebug.h"

#include "platform/vek_byteorder.h"
#include "vek_array.h"
#include "vek_frame.h"
#include "vek_objectid.h"
#include "vek_outputstream.h"
#include "vek_plane.h"
#include "vek_socket.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

namespace vek {
namespace {

enum class RecordType : std::uint8_t {
    CreateObject = 1,
    RemoveObject = 2,
    AddChild = 3,
    RemoveChild = 4,
    Parameter = 5,
};

enum class ValueType : std::uint8_t {
    Float = 1,
    Unsigned = 2,
    Point = 3,
    Vector = 4,
    Plane = 5,
    Frame = 6,
    Matrix = 7,
    Block = 8,
    String = 9,
    Bool = 10,
    Reference = 11,
};

constexpr std::size_t usualRecordSize = 256;

using Bytes = std::span<const std::uint8_t>;

Bytes withTerminator(const char* text) {
    return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text) + 1};
}

/// A value made of 32-bit words, each in little-endian order.
template <typename Value>
std::array<std::uint8_t, sizeof(Value)> encodeWords(const Value& value) {
    const auto words = std::bit_cast<std::array<std::uint32_t, sizeof(Value) / 4>>(value);
    std::array<WordBytes<std::uint32_t>, sizeof(Value) / 4> bytes;
    for (std::size_t i = 0; i < words.size(); ++i)
        bytes[i] = toLittleEndian(words[i]);
    return std::bit_cast<std::array<std::uint8_t, sizeof(Value)>>(bytes);
}

WordBytes<std::uint32_t> encodeId(const void* object) {
    return toLittleEndian(ObjectId::of(object));
}

template <typename Enumeration>
std::array<std::uint8_t, 1> encodeByte(Enumeration value) {
    return {static_cast<std::uint8_t>(value)};
}

void emit(Bytes bytes) {
    const auto size = static_cast<unsigned>(bytes.size());
    if (OutputStream* stream = RemoteDebug::getOutputStream())
        stream->write(bytes.data(), size);
    if (Socket* socket = RemoteDebug::getSocket())
        socket->send(bytes.data(), size);
}

/// A record is its type, the length of its fields, and the fields. The sinks get all of it or nothing.
void writeRecord(RecordType type, std::initializer_list<Bytes> fields) {
    std::size_t length = 0;
    for (Bytes field : fields)
        length += field.size();
    const std::size_t size = sizeof(type) + sizeof(std::uint32_t) + length;

    // Only mesh data and long texts need the heap.
    std::uint8_t onStack[usualRecordSize];
    Array<std::uint8_t> onHeap(noStorage);
    if (size > sizeof(onStack) && !onHeap.grow(size))
        return;
    std::uint8_t* const record = size > sizeof(onStack) ? onHeap.getData() : onStack;

    std::uint8_t* end = record;
    const auto add = [&end](Bytes bytes) { end = std::copy(bytes.begin(), bytes.end(), end); };
    add(encodeByte(type));
    add(toLittleEndian(static_cast<std::uint32_t>(length)));
    for (Bytes field : fields)
        add(field);
    emit({record, size});
}

void writeValue(ValueType type, Bytes value, const void* object, bool first, const char* label) {
    writeRecord(RecordType::Parameter, {encodeId(object), encodeWords(RemoteDebug::hashFunction(label)),
                                        encodeByte(type), value, withTerminator(first ? label : "")});
}

// These travel as they lie in memory.
static_assert(sizeof(Point) == 16 && sizeof(Vector) == 16 && sizeof(Plane) == 16);
static_assert(sizeof(Matrix) == 36 && sizeof(Frame) == 52);

} // namespace

bool RemoteDebug::s_connected = false;
unsigned RemoteDebug::s_eventMask = 1;
OutputStream* RemoteDebug::s_outputStream = nullptr;
Socket* RemoteDebug::s_outputSocket = nullptr;

void RemoteDebug::connect(unsigned mask) {
    s_eventMask = mask;
    s_connected = true;
}

void RemoteDebug::disconnect() {
    flush();
    s_connected = false;
}

void RemoteDebug::flush() {
    if (s_connected && s_outputSocket)
        s_outputSocket->flush();
}

unsigned RemoteDebug::hashFunction(const char* label) {
    unsigned hash = 0;
    for (unsigned i = 0; label[i] != '\0'; ++i)
        hash += static_cast<unsigned>(static_cast<signed char>(label[i])) * (i + 1);
    return hash;
}

void RemoteDebug::writeCreateObject(const void* object, DebugObjectType type, const char* name) {
    writeRecord(RecordType::CreateObject, {encodeByte(type), encodeId(object), withTerminator(name)});
}

void RemoteDebug::writeRemoveObject(const void* object) {
    writeRecord(RecordType::RemoveObject, {encodeId(object)});
}

void RemoteDebug::writeAddChild(const void* parent, const void* child) {
    writeRecord(RecordType::AddChild, {encodeId(parent), encodeId(child)});
}

void RemoteDebug::writeRemoveChild(const void* parent, const void* child) {
    writeRecord(RecordType::RemoveChild, {encodeId(parent), encodeId(child)});
}

void RemoteDebug::writeParameter(float value, const void* object, bool first, const char* label,
                                 unsigned mask) {
    if (wants(mask))
        writeValue(ValueType::Float, encodeWords(value), object, first, label);
}

void RemoteDebug::writeParameter(unsigned value, const void* object, bool first, const char* label,
                                 unsigned mask) {
    if (wants(mask))
        writeValue(ValueType::Unsigned, encodeWords(value), object, first, label);
}

void RemoteDebug::writeParameter(bool value, const void* object, bool first, const char* label,
                                 unsigned mask) {
    if (wants(mask))
        writeValue(ValueType::Bool, encodeByte(value), object, first, label);
}

void RemoteDebug::writeParameter(const Point& value, const void* object, bool first, const char* label,
                                 unsigned mask) {
    if (wants(mask))
        writeValue(ValueType::Point, encodeWords(value), object, first, label);
}

void RemoteDebug::writeParameter(const Vector& value, const void* object, bool first, const char* label,
                                 unsigned mask) {
    if (wants(mask))
        writeValue(ValueType::Vector, encodeWords(value), object, first, label);
}

void RemoteDebug::writeParameter(const Plane& value, const void* object, bool first, const char* label,
                                 unsigned mask) {
    if (wants(mask))
        writeValue(ValueType::Plane, encodeWords(value), object, first, label);
}

void RemoteDebug::writeParameter(const Frame& value, const void* object, bool first, const char* label,
                                 unsigned mask) {
    if (wants(mask))
        writeValue(ValueType::Frame, encodeWords(value), object, first, label);
}

void RemoteDebug::writeParameter(const Matrix& value, const void* object, bool first, const char* label,
                                 unsigned mask) {
    if (wants(mask))
        writeValue(ValueType::Matrix, encodeWords(value), object, first, label);
}

void RemoteDebug::writeParameter(const String& value, const void* object, bool first, const char* label,
                                 unsigned mask) {
    if (wants(mask))
        writeValue(ValueType::String, withTerminator(value.getArray()), object, first, label);
}

void RemoteDebug::writeParameter(const void* reference, const void* object, bool first, const char* label,
                                 unsigned mask) {
    if (wants(mask))
        writeValue(ValueType::Reference, encodeId(reference), object, first, label);
}

void RemoteDebug::writeParameter(const unsigned char* block, const void* object, bool first,
                                 const char* label, unsigned mask) {
    if (!wants(mask))
        return;
    std::uint32_t size;
    std::memcpy(&size, block, sizeof(size));
    writeValue(ValueType::Block, {block, size}, object, first, label);
}

} // namespace vek
