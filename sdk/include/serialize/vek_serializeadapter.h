#pragma once

#include "vek_memorymanager.h"

namespace vek {

class SerializeModule;

/// What the adapters that write items and those that read them have in common.
///
/// An adapter hides from an item's `serialize` whether the bytes belong to a snapshot or to a clone. It works
/// on a stream that the host owns, and must be destroyed before its module.
class VEK_API SerializeAdapter {
    VEK_ALLOCATED(SerializeAdapter)

public:
    enum class UserDataMode : unsigned {
        /// An item's user data is a number, of which a file holds the low 32 bits.
        Number = 0,
        /// An item's user data points to a `String`. Its text is written, and comes back in a
        /// `UserDataEvent`.
        Text = 1,
    };

    enum class EventHandlerMode : unsigned {
        /// Items come back without their event handlers.
        Discard = 0,
        /// Items come back with their event handlers, which must still exist, when the process that wrote
        /// them reads them. Any other process reads null.
        Keep = 1,
    };

    /// Stands where the class id of a null item would.
    static constexpr unsigned nullClassID = 0xFFFFFFFF;

    SerializeAdapter(const SerializeAdapter&) = delete;
    SerializeAdapter& operator=(const SerializeAdapter&) = delete;
    virtual ~SerializeAdapter();

    /// Finishes and forgets the stream, which stays open.
    virtual void close() = 0;

    /// May be null.
    SerializeModule* getModule() const { return m_module; }

    void setUserDataMode(UserDataMode mode) { m_userDataMode = mode; }
    UserDataMode getUserDataMode() const { return m_userDataMode; }

    void setEventHandlerMode(EventHandlerMode mode) { m_eventHandlerMode = mode; }
    EventHandlerMode getEventHandlerMode() const { return m_eventHandlerMode; }

    /// True in `EventHandlerMode::Keep` and while cloning.
    bool keepsEventHandlers() const { return m_cloning || m_eventHandlerMode == EventHandlerMode::Keep; }

    /// Whether reals are in the machine's byte order rather than big-endian.
    bool isQuickMode() const { return m_cloning; }
    bool isCloningAdapter() const { return m_cloning; }

    /// Declares, on the writer and on the reader alike, that the bytes never leave this process. Addresses,
    /// user data and handlers then travel as whole pointers and are trusted. Cloning adapters always do this.
    void setInProcess(bool inProcess) { m_inProcess = inProcess; }
    bool isInProcess() const { return m_inProcess || m_cloning; }

protected:
    explicit SerializeAdapter(SerializeModule* module) : m_module(module) {}

    void makeCloningAdapter() { m_cloning = true; }

private:
    SerializeModule* m_module;
    UserDataMode m_userDataMode = UserDataMode::Number;
    EventHandlerMode m_eventHandlerMode = EventHandlerMode::Discard;
    bool m_cloning = false;
    bool m_inProcess = false;
};

} // namespace vek
