#include "serialize/vek_serializeoutputadapter.h"

#include "platform/vek_byteorder.h"
#include "serialize/vek_serializefilter.h"
#include "serialize/vek_serializemodule.h"
#include "vek_frame.h"
#include "vek_obb.h"
#include "vek_objectid.h"
#include "vek_outputstream.h"
#include "vek_plane.h"

#include <bit>
#include <utility>

namespace vek {

SerializeOutputAdapter::SerializeOutputAdapter(OutputStream* stream, SerializeModule* module,
                                               SerializeFilter* filter)
    : SerializeAdapter(module), m_stream(stream) {
    setFilter(filter);
    if (module)
        module->addOutputAdapter(this);
}

SerializeOutputAdapter::~SerializeOutputAdapter() {
    delete m_filter;
    if (getModule())
        getModule()->removeOutputAdapter(this);
}

void SerializeOutputAdapter::close() {
    m_stream = nullptr;
}

SerializeFilter* SerializeOutputAdapter::setFilter(SerializeFilter* filter) {
    return std::exchange(m_filter, filter == defaultFilter() ? VEK_NEW SerializeFilter() : filter);
}

void SerializeOutputAdapter::writeUInt16(std::uint16_t value) {
    writeData(toBigEndian(value).data(), sizeof(value));
}

void SerializeOutputAdapter::writeUInt32(std::uint32_t value) {
    writeData(toBigEndian(value).data(), sizeof(value));
}

void SerializeOutputAdapter::writeReals(std::span<const float> values) {
    if (isQuickMode()) {
        writeData(values.data(), static_cast<unsigned>(values.size_bytes()));
        return;
    }
    for (const float value : values)
        writeUInt32(std::bit_cast<std::uint32_t>(value));
}

void SerializeOutputAdapter::writeString(const String& text) {
    const auto length = static_cast<unsigned>(text.getLength());
    writeUInt32(length);
    if (length > 0)
        writeData(text.getArray(), length + 1);
}

void SerializeOutputAdapter::writeTuple(const Tuple& tuple) {
    writeReals({tuple.getData(), 3});
}

void SerializeOutputAdapter::writePoint(const Point& point) {
    writeTuple(point);
}

void SerializeOutputAdapter::writeVector(const Vector& vector) {
    writeTuple(vector);
}

void SerializeOutputAdapter::writePlane(const Plane& plane) {
    writeReals(std::bit_cast<std::array<float, 4>>(plane));
}

void SerializeOutputAdapter::writeMatrix(const Matrix& matrix) {
    writeReals(std::bit_cast<std::array<float, 9>>(matrix));
}

void SerializeOutputAdapter::writeFrame(const Frame& frame) {
    writePoint(frame.getOrigin());
    writeMatrix(frame.getBase());
}

void SerializeOutputAdapter::writeOBB(const OBB& box) {
    writeMatrix(box.getBase());
    writeVector(box.getExtent());
    writePoint(box.getOrigin());
}

void SerializeOutputAdapter::writeData(const void* bytes, unsigned count) {
    if (m_stream && count > 0)
        m_stream->write(bytes, count);
}

void SerializeOutputAdapter::writeEventHandlerInEveryMode(EventHandler* handler) {
    if (isInProcess())
        writeAddress(handler);
    else
        writeUInt32(ObjectId::ofHandler(handler));
}

void SerializeOutputAdapter::writeAddress(const void* address) {
    if (isInProcess())
        writeData(&address, sizeof(address));
    else
        writeUInt32(ObjectId::of(address));
}

} // namespace vek
