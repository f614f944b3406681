#pragma once

#include "vek_array.h"
#include "vek_proximitydetector.h"
#include "vek_set.h"

namespace vek {

class ElementInteraction;

/// A broad phase for small worlds: it tests each element whose box changed against every element of every
/// other entity. Boxes that touch overlap.
///
/// Whenever an element's box changes, all its pairs are judged afresh. Unlike the `DefaultProximityDetector`,
/// it therefore ends an interaction that layers or blocks have come to forbid, and creates one they now
/// allow.
class VEK_API AABBProximityDetector : public ProximityDetector {
    VEK_ALLOCATED(AABBProximityDetector)

public:
    void onBoundedEntityInserted(BoundedEntity* entity) override;
    void onBoundedEntityRemoved(BoundedEntity* entity) override;
    void onElementRemoved(Element* element) override;
    void update(const Array<Element*>* changed) override;
    void synchronize(const Array<Element*>* elements) override;

private:
    /// An interaction to create or destroy. Doing so runs the host's handlers, which may change the world at
    /// will, so the changes are found first and made afterwards.
    struct Change {
        Element* a = nullptr; ///< Null once either element has been removed.
        Element* b = nullptr;
        bool create = false;
    };

    void findPartners(Element* element);
    void applyChangesFrom(unsigned first);
    void apply(Change change);

    Array<BoundedEntity*> m_entities;
    Set<ElementInteraction*> m_confirmed;
    Set<ElementInteraction*> m_candidates;
    /// A stack: a call made from a handler works above the changes of the call that it interrupts.
    Array<Change> m_pendingChanges;
};

} // namespace vek
