/*
 * Captures the remote-debug stream in memory and answers questions about it by decoding it. Each
 * query decodes everything captured since the last clear, keeps the records of one object and
 * scans them in stream order. For names, links and parameters the latest matching record decides.
 * The decoder checks each record's stated length against the bytes that its fields used.
 */
#include "support/debug_recorder.h"

#include "vek_objectid.h"

#include <gtest/gtest.h>

namespace vek::test {
namespace {

using Kind = DebugRecord::Kind;

/// Reading past the end throws, which fails the test.
struct Cursor {
    std::uint8_t byte() { return bytes.at(position++); }

    // The least significant byte comes first: 07 01 00 00 gives 263.
    std::uint32_t word() {
        std::uint32_t word = 0;
        for (int shift = 0; shift < 32; shift += 8)
            word |= std::uint32_t{byte()} << shift;
        return word;
    }

    // The terminating zero is consumed but not stored, so the cursor ends up on the next field.
    std::string text() {
        std::string text;
        while (const std::uint8_t character = byte())
            text += static_cast<char>(character);
        return text;
    }

    const Bytes& bytes;
    std::size_t position = 0;
};

// The cursor is passed by value, so measuring a string does not move the caller, who then reads
// the value from its first byte. "abc" measures 4 with its terminator. A type beyond the table
// throws.
std::size_t valueSize(std::uint8_t type, Cursor value) {
    constexpr std::uint8_t blockType = 8;
    constexpr std::uint8_t stringType = 9;
    static const std::vector<std::size_t> fixedSizes = {0, 4, 4, 16, 16, 16, 52, 36, 0, 0, 1, 4};
    return type == blockType    ? value.word()
           : type == stringType ? value.text().size() + 1
                                : fixedSizes.at(type);
}

// Fields are read strictly in stream order, and the type's place varies: before the object for a
// creation, after the label hash for a parameter.
void decodeFields(Cursor& cursor, DebugRecord& record) {
    if (record.kind == Kind::CreateObject)
        record.type = cursor.byte();
    record.object = cursor.word();
    if (record.kind == Kind::AddChild || record.kind == Kind::RemoveChild)
        record.child = cursor.word();
    if (record.kind == Kind::Parameter) {
        record.labelHash = cursor.word();
        record.type = cursor.byte();
        for (std::size_t left = valueSize(record.type, cursor); left > 0; --left)
            record.value.push_back(cursor.byte());
    }
    if (record.kind == Kind::CreateObject || record.kind == Kind::Parameter)
        record.text = cursor.text();
}

std::vector<DebugRecord> recordsOf(const void* object, const DebugRecorder& recorder) {
    std::vector<DebugRecord> records = recorder.getRecords();
    // A link is filed under its parent, so asking for the child's records does not find it.
    std::erase_if(records,
                  [id = ObjectId::of(object)](const DebugRecord& record) { return record.object != id; });
    return records;
}

} // namespace

std::vector<DebugRecord> decodeDebugRecords(const Bytes& bytes) {
    std::vector<DebugRecord> records;
    for (Cursor cursor{bytes}; cursor.position < bytes.size();) {
        DebugRecord& record = records.emplace_back();
        record.kind = Kind{cursor.byte()};
        // A frame break is a lone byte, with neither length nor fields.
        if (record.kind == Kind::FrameBreak)
            continue;
        const std::size_t length = cursor.word();
        const std::size_t start = cursor.position;
        decodeFields(cursor, record);
        // The length counts the bytes after the length word, so a link with its two ids must state
        // 8. After a mismatch the start of the next record is unknown, so decoding stops, keeping
        // what it has so far.
        if (record.kind > Kind::Parameter || cursor.position - start != length) {
            ADD_FAILURE() << "The debug record before byte " << cursor.position << " is malformed.";
            break;
        }
    }
    return records;
}

DebugRecorder::DebugRecorder(unsigned mask) {
    RemoteDebug::setOutputStream(&m_stream);
    RemoteDebug::connect(mask);
}

DebugRecorder::~DebugRecorder() {
    // The stream is detached here, before the member that holds it is destroyed.
    RemoteDebug::disconnect();
    RemoteDebug::setOutputStream(nullptr);
}

void DebugRecorder::clear() {
    m_stream.bytes.clear();
    // Without the rewind, the next write would land at the old position and fill the gap before it
    // with zeros, each of which decodes as a frame break.
    m_stream.seek(0);
}

std::string DebugRecorder::getName(const void* object) const {
    std::string name;
    // A removal carries no text, so it resets the name to empty.
    for (const DebugRecord& record : recordsOf(object, *this))
        if (record.kind == Kind::CreateObject || record.kind == Kind::RemoveObject)
            name = record.text;
    return name;
}

bool DebugRecorder::isChild(const void* parent, const void* child) const {
    bool linked = false;
    for (const DebugRecord& record : recordsOf(parent, *this))
        if (record.child == ObjectId::of(child))
            linked = record.kind == Kind::AddChild;
    return linked;
}

std::vector<std::string> DebugRecorder::getLabels(const void* object) const {
    std::vector<std::string> labels;
    for (const DebugRecord& record : recordsOf(object, *this))
        if (record.kind == Kind::Parameter && !record.text.empty())
            labels.push_back(record.text);
    return labels;
}

std::optional<DebugRecord> DebugRecorder::findParameter(const void* object, const char* label) const {
    std::optional<DebugRecord> last;
    // Labels are matched by hash because a republished parameter has no text to compare.
    for (const DebugRecord& record : recordsOf(object, *this))
        if (record.kind == Kind::Parameter && record.labelHash == RemoteDebug::hashFunction(label))
            last = record;
    return last;
}

} // namespace vek::test
