#pragma once

#include "vek_memorymanager.h"

namespace vek {

class Engine;
class Frame;
class Item;
class Matrix;
class OutputStream;
class Plane;
class Point;
class Socket;
class String;
class Vector;

/// How a remote debugger shows an object.
enum class DebugObjectType : unsigned char {
    Generic = 0,
    Box = 1,
    Sphere = 2,
    TriangleMesh = 3,
    Constraint = 4,
    AxisAlignedBox = 6,
    Capsule = 7,
    ConvexPolyhedron = 8,
    Line = 10,
    Joint = 12,
    Wheel = 13,
    Interaction = 14,
    Character = 15,
};

/// Lets an external debugger mirror the simulation.
///
/// Objects announce themselves, their children and their parameters here. Once the host has called `connect`,
/// each announcement becomes a record on the output stream and in the socket's send buffer; until then it
/// costs one test of a flag. The host owns both sinks, and each receives a record in one piece.
class VEK_API RemoteDebug {
    VEK_ALLOCATED(RemoteDebug)

public:
    /// An announcement carries one of these masks, and is sent if it shares a bit with that of `connect`.
    static constexpr unsigned generalMask = 0xFFFFFF;
    static constexpr unsigned detailMask = 1;

    RemoteDebug() = delete;

    static void connect(unsigned mask);
    /// Flushes the socket and stops producing records.
    static void disconnect();
    static bool isConnected() { return s_connected; }
    static unsigned getMask() { return s_eventMask; }

    /// Sends the records that wait in the socket's buffer.
    static void flush();

    static void setOutputStream(OutputStream* stream) { s_outputStream = stream; }
    static OutputStream* getOutputStream() { return s_outputStream; }
    static void setSocket(Socket* socket) { s_outputSocket = socket; }
    static Socket* getSocket() { return s_outputSocket; }

    static void createObject(const void* object, DebugObjectType type, const char* name,
                             unsigned mask = generalMask) {
        if (wants(mask)) [[unlikely]]
            writeCreateObject(object, type, name);
    }
    static void removeObject(const void* object, unsigned mask = generalMask) {
        if (wants(mask)) [[unlikely]]
            writeRemoveObject(object);
    }
    static void addChild(const void* parent, const void* child, unsigned mask = generalMask) {
        if (wants(mask)) [[unlikely]]
            writeAddChild(parent, child);
    }
    static void removeChild(const void* parent, const void* child, unsigned mask = generalMask) {
        if (wants(mask)) [[unlikely]]
            writeRemoveChild(parent, child);
    }

    /// Publishes a parameter of `object`. The label's text is sent when `first` is true, its hash always.
    /// `VEK_PUBLISH` and `VEK_REPUBLISH` call these, and evaluate the value only for a connected debugger.
    /// @{
    static void writeParameter(float value, const void* object, bool first, const char* label,
                               unsigned mask = generalMask);
    static void writeParameter(unsigned value, const void* object, bool first, const char* label,
                               unsigned mask = generalMask);
    static void writeParameter(bool value, const void* object, bool first, const char* label,
                               unsigned mask = generalMask);
    static void writeParameter(const Point& value, const void* object, bool first, const char* label,
                               unsigned mask = generalMask);
    static void writeParameter(const Vector& value, const void* object, bool first, const char* label,
                               unsigned mask = generalMask);
    static void writeParameter(const Plane& value, const void* object, bool first, const char* label,
                               unsigned mask = generalMask);
    static void writeParameter(const Frame& value, const void* object, bool first, const char* label,
                               unsigned mask = generalMask);
    static void writeParameter(const Matrix& value, const void* object, bool first, const char* label,
                               unsigned mask = generalMask);
    static void writeParameter(const String& value, const void* object, bool first, const char* label,
                               unsigned mask = generalMask);
    /// `block` starts with its own size in bytes, as a 32-bit number.
    static void writeParameter(const unsigned char* block, const void* object, bool first, const char* label,
                               unsigned mask = generalMask);
    /// `reference` is another published object, or null.
    static void writeParameter(const void* reference, const void* object, bool first, const char* label,
                               unsigned mask = generalMask);
    /// @}

    /// The hash by which the debugger matches a republished parameter to its label.
    static unsigned hashFunction(const char* label);

    /// Marks the middle of a step, where a connected debugger may hold the step and drag a body.
    static void frameBreak(Engine* engine);

private:
    friend class Engine;

    /// Ends the debugger's drag if the item is part of it.
    static void onItemRemoved(const Item* item);
    /// Forgets a drag in that engine. Its items are the host's, like all that an engine leaves behind.
    static void onEngineDestroyed(const Engine* engine);

    static bool wants(unsigned mask) { return s_connected && (mask & s_eventMask) != 0; }

    static void writeCreateObject(const void* object, DebugObjectType type, const char* name);
    static void writeRemoveObject(const void* object);
    static void writeAddChild(const void* parent, const void* child);
    static void writeRemoveChild(const void* parent, const void* child);

    static bool s_connected;
    static unsigned s_eventMask;
    static OutputStream* s_outputStream;
    static Socket* s_outputSocket;
};

} // namespace vek

/// Publishes a parameter for the first time, with its label: `VEK_PUBLISH(this, "Mass", m_mass)`.
/// A mask may follow the value.
#define VEK_PUBLISH(object, label, ...) VEK_WRITE_PARAMETER(object, true, label, __VA_ARGS__)

/// Publishes the new value of a parameter.
#define VEK_REPUBLISH(object, label, ...) VEK_WRITE_PARAMETER(object, false, label, __VA_ARGS__)

/// Either of the two, for code that serves both a constructor (`first`) and a reader.
#define VEK_WRITE_PARAMETER(object, first, label, value, ...)                                                \
    do {                                                                                                     \
        if (::vek::RemoteDebug::isConnected()) [[unlikely]]                                                  \
            ::vek::RemoteDebug::writeParameter(value, object, first, label __VA_OPT__(, ) __VA_ARGS__);      \
    } while (false)
