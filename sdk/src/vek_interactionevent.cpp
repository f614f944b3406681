/*
 * Links events into a list that starts in their source interaction. Each event stores the address
 * of the pointer leading to it, so it can leave without a search, even from the front.
 */
#include "vek_interactionevent.h"

#include "vek_interaction.h"

namespace vek {

void InteractionEvent::joinSource() {
    if (!m_source)
        return;
    InteractionEvent*& first = m_source->m_tie.events;
    if (first)
        first->m_tie.pointerToThis = &m_tie.next;
    m_tie.next = first;
    m_tie.pointerToThis = &first;
    first = this;
}

void InteractionEvent::leaveSource() {
    // Null means not linked, so leaving twice does nothing.
    if (!m_tie.pointerToThis)
        return;
    if (m_tie.next)
        m_tie.next->m_tie.pointerToThis = m_tie.pointerToThis;
    *m_tie.pointerToThis = m_tie.next;
    m_tie.pointerToThis = nullptr;
}

void InteractionEvent::cancel() {
    leaveSource();
    m_source = nullptr;
    m_tie.cancelled = true;
}

} // namespace vek
