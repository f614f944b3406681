#pragma once

#include "vek_array.h"
#include "vek_proximitydetector.h"

namespace vek {

namespace SweepAndPrune {
struct Context;
struct PairRecord;
} // namespace SweepAndPrune

/// The broad phase of choice: a sweep and prune over the elements' boxes, in which elements at rest cost
/// nothing. Boxes that only touch do not overlap, and a box that is nowhere (see `SweepAndPrune::setBox`)
/// overlaps nothing.
///
/// A pair is offered an interaction once, when it starts to overlap. If it is forbidden then, or no
/// interaction is registered for it, it gets none until it overlaps anew or the host calls
/// `Engine::synchronize`.
class VEK_API DefaultProximityDetector : public ProximityDetector {
    VEK_ALLOCATED(DefaultProximityDetector)

public:
    DefaultProximityDetector();
    DefaultProximityDetector(const DefaultProximityDetector&) = delete;
    DefaultProximityDetector& operator=(const DefaultProximityDetector&) = delete;
    ~DefaultProximityDetector() override;

    void onElementInserted(Element* element) override;
    void onElementRemoved(Element* element) override;
    void update(const Array<Element*>* changed) override;
    void synchronize(const Array<Element*>* elements) override;
    /// Whether the pair stood at the last processing: boxes that only touch do not overlap.
    bool overlaps(const Element* a, const Element* b) const override;

private:
    /// Two bounds ids.
    struct Pair {
        int a;
        int b;
    };

    void queuePairs(const SweepAndPrune::PairRecord* first);
    void settlePairsFrom(unsigned first);
    void settle(Pair pair);

    SweepAndPrune::Context* m_context;
    /// A stack: a call made from a handler works above the pairs of the call that it interrupts.
    Array<Pair> m_pendingPairs;
};

} // namespace vek
