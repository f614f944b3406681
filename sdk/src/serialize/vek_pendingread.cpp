#include "serialize/vek_pendingread.h"

#include "vek_entity.h"

#include <algorithm>
#include <utility>

namespace vek {

PendingRead::PendingRead(BinarySerializeInputAdapter& adapter, TOCItem& entry, ItemContainer* target)
    : m_outer(std::exchange(s_innermost, this)),
      m_waiting(m_outer ? m_outer->m_waiting : m_ownStack.emplace()),
      m_rank(m_waiting.getCount() + 1),
      m_oldestDependency(m_rank),
      m_withinHold(m_outer && (m_outer->m_holds || m_outer->m_withinHold)) {
    m_waiting.append({&adapter, &entry, entry.item, target});
    entry.pendingRank = m_rank;
}

bool PendingRead::succeed() {
    if (m_doomed) {
        fail();
        return false;
    }
    s_innermost = m_outer;
    if (!isIndependent()) {
        joinOuter();
        return true;
    }
    // The held items come first, since this one may refer to them. A cycle has no natural order, but an
    // engine needs entities before the items that act on them.
    const Array<WaitingItem> cycle = takeWaitingItems();
    const Array<WaitingItem> held = std::exchange(m_held, Array<WaitingItem>(noStorage));
    for (const WaitingItem& waiting : held)
        settle(waiting);
    for (const bool entities : {true, false})
        for (const WaitingItem& waiting : cycle)
            if (waiting.item->hasCapability(Entity::classID()) == entities)
                settle(waiting);
    return true;
}

// An item further out that is still waiting reaches this one, and this one reaches it: they lie on one cycle,
// and the cycle goes down with this item. Its items are deleted only once the read of the cycle's first item
// ends, when nothing can refer to them any longer, and they stay on the stack till then, so that a reference
// to one of them also joins the cycle, whichever item of the cycle the reading began with.
void PendingRead::fail() {
    s_innermost = m_outer;
    if (!isIndependent()) {
        m_doomed = true;
        joinOuter();
        return;
    }
    for (const WaitingItem& waiting : takeWaitingItems())
        waiting.adapter->discard(waiting.item, *waiting.entry);
    const Array<WaitingItem> held = std::exchange(m_held, Array<WaitingItem>(noStorage));
    if (m_holds && !m_keepsHeld)
        forget(held);
    else
        for (const WaitingItem& waiting : held)
            settle(waiting);
}

// Items that leave their hold this way wait for a read that does not hold them, and a hold that begins later
// must count them among the items read before it.
void PendingRead::joinOuter() {
    m_outer->m_oldestDependency = std::min(m_outer->m_oldestDependency, m_oldestDependency);
    m_outer->m_doomed = m_outer->m_doomed || m_doomed;
    m_outer->m_keepsHeld = m_outer->m_keepsHeld || m_keepsHeld;
    if (m_holds)
        for (const WaitingItem& waiting : m_held)
            waiting.entry->held = false;
    m_outer->m_held.appendAll(std::exchange(m_held, Array<WaitingItem>(noStorage)));
}

void PendingRead::settle(const WaitingItem& waiting) const {
    waiting.entry->held = m_withinHold;
    if (m_withinHold)
        m_outer->m_held.append(waiting);
    else
        waiting.adapter->deliver(waiting.item, waiting.entry->name, waiting.target);
}

// Items that refer to others settled after them, so they go first; an adopted item goes with its owner.
void PendingRead::forget(const Array<WaitingItem>& items) {
    for (unsigned index = items.getCount(); index-- > 0;)
        items[index].adapter->forget(items[index].item, *items[index].entry);
}

// A hold inside another leaves its items to the outer one: forgetting them on its own, it could delete an
// owner that takes down an item which the outer one still holds.
void PendingRead::holdInnermost() {
    if (s_innermost && !s_innermost->m_withinHold)
        s_innermost->m_holds = true;
}

void PendingRead::noteAdoption(const TOCItem& entry) {
    if (entry.held)
        return;
    for (PendingRead* read = s_innermost; read && (read->m_holds || read->m_withinHold); read = read->m_outer)
        read->m_keepsHeld = true;
}

void PendingRead::noteUse(const TOCItem& entry) {
    if (entry.pendingRank != 0)
        s_innermost->m_oldestDependency = std::min(s_innermost->m_oldestDependency, entry.pendingRank);
}

// The items leave the stack before any handler runs, since a handler may start further reads.
Array<PendingRead::WaitingItem> PendingRead::takeWaitingItems() {
    Array<WaitingItem> items;
    for (unsigned index = m_rank - 1; index < m_waiting.getCount(); ++index) {
        m_waiting[index].entry->pendingRank = 0;
        items.append(m_waiting[index]);
    }
    m_waiting.resize(m_rank - 1);
    return items;
}

} // namespace vek
