#pragma once

#include "vek_event.h"
#include "vek_notcopied.h"

namespace vek {

class Interaction;

/// What the engine's four events about an interaction share.
///
/// They are queued, so a volatile source may by then be back in its pool, without elements, or serve another
/// pair. It always exists: the events of an interaction that has been deleted are dropped.
class VEK_API InteractionEvent : public Event {
public:
    InteractionEvent(const InteractionEvent&) = default;
    InteractionEvent& operator=(const InteractionEvent&) = default;
    ~InteractionEvent() override { leaveSource(); }

    Interaction* getSource() const { return m_source; }

protected:
    explicit InteractionEvent(Interaction* source) : m_source(source) {}

private:
    friend class Engine;
    friend class Interaction;

    /// A place in the source's list of queued events, which lets its destructor reach them without a search.
    struct Tie {
        InteractionEvent* next = nullptr;
        InteractionEvent** pointerToThis = nullptr;
        bool cancelled = false;
    };

    void joinSource();
    void leaveSource();
    void cancel();

    Interaction* m_source;
    NotCopied<Tie> m_tie;
};

} // namespace vek
