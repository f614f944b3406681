#include "vek_defaultproximitydetector.h"

#include "vek_element.h"
#include "vek_engine.h"
#include "vek_sweepandprune.h"

#include <cstdint>

namespace vek {
namespace {

void* allocateLowLevel(std::uint64_t size) {
    return MemoryManager::allocate(size, "Low level");
}

/// Null once the element has been removed.
Element* findElement(int boundsId) {
    return static_cast<Element*>(SweepAndPrune::getUserData(boundsId));
}

/// A removed element keeps its bounds id, which may since have gone to another.
bool isTracked(const Element* element) {
    return findElement(element->getBoundsId()) == element;
}

} // namespace

DefaultProximityDetector::DefaultProximityDetector() {
    SweepAndPrune::setAllocator(allocateLowLevel, MemoryManager::deallocate, MemoryManager::reallocate);
    m_context = SweepAndPrune::createContext();
}

DefaultProximityDetector::~DefaultProximityDetector() {
    SweepAndPrune::destroyContext(m_context);
}

void DefaultProximityDetector::onElementInserted(Element* element) {
    SweepAndPrune::selectContext(m_context);
    if (isTracked(element))
        return;
    const int id = SweepAndPrune::createObject();
    SweepAndPrune::setUserData(id, element);
    SweepAndPrune::setGroup(id, reinterpret_cast<std::uintptr_t>(element->getBoundedEntity()));
    element->setBoundsId(id);
}

void DefaultProximityDetector::onElementRemoved(Element* element) {
    SweepAndPrune::selectContext(m_context);
    if (!isTracked(element))
        return;
    // The object stays among its partners' overlaps until the next processing, and may outlive the element.
    SweepAndPrune::setUserData(element->getBoundsId(), nullptr);
    SweepAndPrune::removeObject(element->getBoundsId());
}

void DefaultProximityDetector::update(const Array<Element*>* changed) {
    SweepAndPrune::selectContext(m_context);
    for (const Element* element : *changed) {
        const AABB& bounds = element->getBounds();
        if (isTracked(element))
            SweepAndPrune::setBox(element->getBoundsId(), bounds.getOrigin(), bounds.getExtent());
    }
    SweepAndPrune::process();

    const unsigned first = m_pendingPairs.getCount();
    queuePairs(SweepAndPrune::getFirstAddedPair());
    queuePairs(SweepAndPrune::getFirstRemovedPair());
    settlePairsFrom(first);
}

void DefaultProximityDetector::synchronize(const Array<Element*>* elements) {
    SweepAndPrune::selectContext(m_context);
    const unsigned first = m_pendingPairs.getCount();
    for (const Element* element : *elements)
        if (isTracked(element))
            queuePairs(SweepAndPrune::getOverlaps(element->getBoundsId()));
    settlePairsFrom(first);
}

bool DefaultProximityDetector::overlaps(const Element* a, const Element* b) const {
    SweepAndPrune::selectContext(m_context);
    return isTracked(a) && isTracked(b) && SweepAndPrune::hasPair(a->getBoundsId(), b->getBoundsId());
}

void DefaultProximityDetector::queuePairs(const SweepAndPrune::PairRecord* first) {
    for (const SweepAndPrune::PairRecord* record = first; record; record = record->next)
        m_pendingPairs.append({record->a, record->b});
}

void DefaultProximityDetector::settlePairsFrom(unsigned first) {
    for (unsigned index = first; index < m_pendingPairs.getCount(); ++index)
        settle(m_pendingPairs[index]);
    m_pendingPairs.resize(first);
}

// Creating or destroying an interaction runs the host's handlers. They may delete elements, start another
// processing that moves boxes and reuses ids, or select another engine's context. So nothing is remembered of
// a pair but its ids, and its interaction is made to agree with whatever is true of those ids now.
void DefaultProximityDetector::settle(Pair pair) {
    SweepAndPrune::selectContext(m_context);
    Element* a = findElement(pair.a);
    Element* b = findElement(pair.b);
    if (!a || !b)
        return;

    Engine& engine = *getEngine();
    if (SweepAndPrune::hasPair(pair.a, pair.b)) {
        if (a->canInteractWith(b) && !engine.findVolatileInteractionBetween(a, b))
            engine.createVolatileInteractionBetween(a, b);
    } else if (ElementInteraction* interaction = engine.findVolatileInteractionBetween(a, b)) {
        engine.destroyVolatileInteraction(interaction);
    }
}

} // namespace vek
