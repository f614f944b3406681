#pragma once

#include "serialize/vek_binaryserializeinputadapter.h"

#include <optional>

namespace vek {

/// The reading of one item from a snapshot, which ends in its delivery or its deletion.
///
/// An item that has been read well may still hold a pointer to one that is further out on the call stack and
/// can yet fail. It must not be delivered before that one, and must go down with it. Such items form the
/// strongly connected components of the reference graph, which are found as in Tarjan's algorithm: items wait
/// on a stack, and each read remembers the oldest waiting item that it depends on. A read that depends on
/// nothing older than itself settles itself and all that wait above it.
///
/// A read can also hold back the items that settle inside it, for a record that comes back whole or not at
/// all: they are delivered just before it, and forgotten when it fails, unless one of them has adopted an
/// item that was delivered before, which deleting its owner would delete as well.
///
/// Cycles can pass through several files, so the stack is common to all adapters.
class PendingRead {
public:
    using TOCItem = SerializeAdapterTOC::TOCItem;

    /// Starts the read of `entry`, whose item has been created.
    PendingRead(BinarySerializeInputAdapter& adapter, TOCItem& entry, ItemContainer* target);
    PendingRead(const PendingRead&) = delete;
    PendingRead& operator=(const PendingRead&) = delete;

    /// One of these ends the read. `succeed` fails instead, and returns false, when an item that this one
    /// reaches and that reaches this one has failed.
    /// @{
    bool succeed();
    void fail();
    /// @}

    /// Whether no item that is still waiting refers to this one, nor this one to any of them.
    bool standsAlone() const { return isIndependent() && m_waiting.getCount() == m_rank; }

    /// Notes that the innermost read has been given the entry's item.
    static void noteUse(const TOCItem& entry);

    /// Makes the innermost read hold back the items that settle inside it from now on, unless a read further
    /// out holds them already.
    static void holdInnermost();

    /// Notes that the innermost read has adopted the entry's item, which has settled.
    static void noteAdoption(const TOCItem& entry);

    /// Whether there is an innermost read, and only its own record can still make it fail.
    static bool isInnermostIndependent() {
        return s_innermost && s_innermost->isIndependent() && !s_innermost->m_doomed;
    }

private:
    struct WaitingItem {
        BinarySerializeInputAdapter* adapter;
        TOCItem* entry;
        Item* item;
        ItemContainer* target;
    };

    bool isIndependent() const { return m_oldestDependency == m_rank; }
    /// Passes what this read depends on, and the items that it holds, to the read that it is part of.
    void joinOuter();
    Array<WaitingItem> takeWaitingItems();
    /// Delivers a settled item, or hands it to the read further out when that one holds it back.
    void settle(const WaitingItem& waiting) const;
    static void forget(const Array<WaitingItem>& items);

    static inline PendingRead* s_innermost = nullptr;

    PendingRead* m_outer;
    /// The outermost read holds the stack, and the others share it.
    std::optional<Array<WaitingItem>> m_ownStack;
    Array<WaitingItem>& m_waiting;
    unsigned m_rank;
    unsigned m_oldestDependency;
    /// An item on a cycle with this one has failed.
    bool m_doomed = false;

    /// This read holds back what settles inside it, or one further out does.
    bool m_holds = false;
    bool m_withinHold;
    /// Settled items that wait for this read, in the order in which they would have been delivered.
    Array<WaitingItem> m_held{noStorage};
    /// An item that this read holds has adopted one that it does not hold, so they cannot be forgotten.
    bool m_keepsHeld = false;
};

} // namespace vek
