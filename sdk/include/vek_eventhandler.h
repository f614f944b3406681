#pragma once

#include "vek_api.h"

namespace vek {

class Event;

/// What a host derives from to receive events. The library never owns a handler.
class VEK_API EventHandler {
public:
    /// The event lives only for this call. The handler may insert, remove and delete items, within the rules
    /// stated at `Engine`, but must not start a step.
    virtual void handleEvent(Event* event) = 0;

protected:
    ~EventHandler() = default;
};

} // namespace vek
