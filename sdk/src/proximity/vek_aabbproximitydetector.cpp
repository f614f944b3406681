#include "vek_aabbproximitydetector.h"

#include "vek_boundedentity.h"
#include "vek_element.h"
#include "vek_elementinteraction.h"
#include "vek_engine.h"

namespace vek {
namespace {

bool shouldInteract(Element* a, Element* b) {
    return a->getBounds().intersects(b->getBounds()) && a->hasBounds() && b->hasBounds() &&
           a->canInteractWith(b);
}

} // namespace

void AABBProximityDetector::onBoundedEntityInserted(BoundedEntity* entity) {
    m_entities.append(entity);
}

void AABBProximityDetector::onBoundedEntityRemoved(BoundedEntity* entity) {
    m_entities.remove(entity);
}

void AABBProximityDetector::onElementRemoved(Element* element) {
    for (Change& change : m_pendingChanges)
        if (change.a == element || change.b == element)
            change = {};
}

void AABBProximityDetector::update(const Array<Element*>* changed) {
    const unsigned first = m_pendingChanges.getCount();
    m_confirmed.clear();
    m_candidates.clear();
    for (Element* element : *changed) {
        for (ElementInteraction* interaction : element->getVolatileInteractions())
            m_candidates.insert(interaction);
        findPartners(element);
    }
    for (ElementInteraction* interaction : m_candidates)
        if (!m_confirmed.contains(interaction))
            m_pendingChanges.append({interaction->getElement1(), interaction->getElement2(), false});
    applyChangesFrom(first);
}

void AABBProximityDetector::synchronize(const Array<Element*>* elements) {
    const unsigned first = m_pendingChanges.getCount();
    m_confirmed.clear();
    for (Element* element : *elements)
        findPartners(element);
    applyChangesFrom(first);
}

void AABBProximityDetector::findPartners(Element* element) {
    for (BoundedEntity* entity : m_entities) {
        if (entity == element->getBoundedEntity())
            continue;
        for (Element* other : entity->getElements()) {
            if (!shouldInteract(element, other))
                continue;
            if (ElementInteraction* interaction = getEngine()->findVolatileInteractionBetween(element, other))
                m_confirmed.insert(interaction);
            else
                m_pendingChanges.append({element, other, true});
        }
    }
}

void AABBProximityDetector::applyChangesFrom(unsigned first) {
    for (unsigned index = first; index < m_pendingChanges.getCount(); ++index)
        apply(m_pendingChanges[index]);
    m_pendingChanges.resize(first);
}

// The pair is tested again, since a handler may have moved or blocked it meanwhile.
void AABBProximityDetector::apply(Change change) {
    const auto [a, b, create] = change;
    if (!a)
        return;

    ElementInteraction* interaction = getEngine()->findVolatileInteractionBetween(a, b);
    if (create) {
        if (!interaction && shouldInteract(a, b))
            getEngine()->createVolatileInteractionBetween(a, b);
    } else if (interaction && !(shouldInteract(a, b) && shouldInteract(b, a))) {
        getEngine()->destroyVolatileInteraction(interaction);
    }
}

} // namespace vek
