#pragma once

#include "support/bytes.h"
#include "vek_remotedebug.h"

#include <cstring>
#include <optional>

namespace vek::test {

/// One record of the remote-debug stream.
struct DebugRecord {
    enum class Kind : std::uint8_t {
        FrameBreak,
        CreateObject,
        RemoveObject,
        AddChild,
        RemoveChild,
        Parameter
    };

    /// The value of a parameter of a fixed size: a `float`, `unsigned`, `bool`, `Point`, `Frame` and so on.
    template <typename T>
    T as() const {
        T result{};
        std::memcpy(static_cast<void*>(&result), value.data(), std::min(sizeof(T), value.size()));
        return result;
    }

    Kind kind = Kind::FrameBreak;
    /// The object's `ObjectId`; of the parent, for a link.
    std::uint32_t object = 0;
    std::uint32_t child = 0;
    /// The type of a new object, or of a parameter's value.
    std::uint8_t type = 0;
    std::uint32_t labelHash = 0;
    /// An object's name, or a parameter's label, which is empty when it is republished.
    std::string text;
    Bytes value;
};

/// Decodes a whole stream, and fails the test if it is malformed.
std::vector<DebugRecord> decodeDebugRecords(const Bytes& bytes);

/// Is a connected remote debugger for a scope, and answers what such a debugger would know.
class DebugRecorder {
public:
    explicit DebugRecorder(unsigned mask = RemoteDebug::generalMask);
    DebugRecorder(const DebugRecorder&) = delete;
    DebugRecorder& operator=(const DebugRecorder&) = delete;
    ~DebugRecorder();

    const Bytes& getBytes() const { return m_stream.bytes; }
    std::vector<DebugRecord> getRecords() const { return decodeDebugRecords(getBytes()); }
    void clear();

    /// The name that the object was last created under; empty if it never was, or has been removed.
    std::string getName(const void* object) const;
    bool isChild(const void* parent, const void* child) const;

    /// The labels sent for the object, in order. Republications carry none.
    std::vector<std::string> getLabels(const void* object) const;

    /// The last publication of a parameter, first or not.
    std::optional<DebugRecord> findParameter(const void* object, const char* label) const;

    template <typename T>
    std::optional<T> getValue(const void* object, const char* label) const {
        const std::optional<DebugRecord> record = findParameter(object, label);
        return record ? std::optional(record->as<T>()) : std::nullopt;
    }

private:
    BytesOutputStream m_stream;
};

} // namespace vek::test
