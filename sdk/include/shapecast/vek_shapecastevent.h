#pragma once

#include "vek_event.h"

namespace vek {

class ShapeCast;

/// A cast has hit something in this step. The cast holds the result.
class VEK_API ShapeCastEvent : public Event {
    VEK_ITEM(ShapeCastEvent, Event, 11003)

public:
    explicit ShapeCastEvent(ShapeCast* source = nullptr);

    ShapeCast* getSource() const { return m_source; }

private:
    ShapeCast* m_source;
};

} // namespace vek
