#pragma once

#include "vek_api.h"

namespace vek {

class EventHandler;

/// The kinds of handler that a pass of the step looks for on every item it visits.
enum class CountedHandlerKind { Contact, Constraint };

/// The number of handlers of a kind that items hold, in every engine.
/// @{
VEK_API void countHandlers(CountedHandlerKind kind, int change);
VEK_API bool isAnyHandlerHeld(CountedHandlerKind kind);
/// @}

/// An event handler that an item holds. Each one that is set counts among those of its kind, so that a pass
/// that visits items only to find their handlers can tell beforehand that there is none.
template <CountedHandlerKind kind>
class CountedHandler {
public:
    CountedHandler() = default;
    CountedHandler(const CountedHandler& other) { *this = other.m_handler; }
    CountedHandler& operator=(const CountedHandler& other) { return *this = other.m_handler; }
    ~CountedHandler() { *this = nullptr; }

    CountedHandler& operator=(EventHandler* handler) {
        if (const int change = (handler != nullptr) - (m_handler != nullptr))
            countHandlers(kind, change);
        m_handler = handler;
        return *this;
    }

    operator EventHandler*() const { return m_handler; }

private:
    EventHandler* m_handler = nullptr;
};

} // namespace vek
