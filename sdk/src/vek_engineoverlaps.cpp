// The engine's side of the broad phase: boxes, volatile interactions and their pools, layers and blocks.

#include "vek_engine.h"

#include "vek_elementinteraction.h"
#include "vek_engineinternals.h"
#include "vek_proximitydetector.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace vek {
namespace {

// Stands for a pair without a place in the table, as when an ID is too large.
constexpr unsigned noPool = ~0u;

// The order of the IDs does not matter. With a limit of 10, the pairs 3, 7 and 7, 3 both give 37.
// Testing the higher ID covers the lower one too.
unsigned poolIndex(ElementId id1, ElementId id2) {
    const auto low = static_cast<unsigned>(std::min(id1, id2));
    const auto high = static_cast<unsigned>(std::max(id1, id2));
    return high < elementIdLimit ? low * elementIdLimit + high : noPool;
}

template <typename Visitor>
void forEachLayer(unsigned layers, Visitor visit) {
    // Each turn clears the lowest set bit. For binary 1010 it visits layer 1, goes on with 1000,
    // visits layer 3 and ends. Zero visits nothing.
    for (; layers != 0; layers &= layers - 1)
        visit(std::countr_zero(layers));
}

/// Whether any block can name the feature.
template <typename Blockable>
bool mayBeBlocked(const Blockable* feature) {
    // Spares `isBlocked` a search for a feature that no block counts.
    return feature->getInteractionBlockCount() != 0;
}

// Type 0 cannot be blocked, so entities that have it are not shut out by type.
bool mayBeBlocked(unsigned type) {
    return type != 0;
}

} // namespace

void Engine::onElementInserted(Element* element) {
    // The hooks of its owner's insertion or removal may be what brought the element here.
    Element::Tie& tie = element->m_tie;
    if (tie.phase != Element::Phase::Outside || tie.handedBack || isBeingRemoved(tie.owner))
        return;

    // Set before the hook, so that a nested insertion of the same element returns at the test
    // above.
    tie.phase = Element::Phase::Unplaced;
    if (m_detector)
        m_detector->onElementInserted(element);
    element->m_bounds.setExtent(Vector());
    tie.owner->invalidateBounds();
    // Comes last because the hook may remove or delete the element. Nothing is touched afterwards,
    // so no watch is needed.
    element->onInsert();
}

// The phase keeps the progress of the removal. A nested call carries on from it and finishes, and
// the watch then tells the outer call to stop.
void Engine::onElementRemoved(Element* element) {
    Element::Tie& tie = element->m_tie;
    if (tie.phase == Element::Phase::Outside)
        return;

    // A call from within `onRemove` goes straight to the final steps, so the hook does not run
    // twice for one removal.
    if (tie.phase != Element::Phase::InRemoveHook) {
        const ItemWatch watch(element);
        tie.phase = Element::Phase::EndingInteractions;
        // Takes the first interaction anew each time, since the hooks of one destruction may end
        // others as well.
        while (!tie.interactions.isEmpty()) {
            destroyVolatileInteraction(tie.interactions[0]);
            if (watch.isGone())
                return;
        }
        tie.phase = Element::Phase::InRemoveHook;
        element->onRemove();
        if (watch.isGone())
            return;
    }

    tie.phase = Element::Phase::Outside;
    // Otherwise the next `updateDetector` would hand the detector an element that has left it.
    m_dirtyElements.remove(element);
    reportGone(element);
    if (m_detector)
        m_detector->onElementRemoved(element);
}

void Engine::invalidateBounds(BoundedEntity* entity) {
    // The index is both the entity's place in the list and the sign that it is listed, so a
    // repeated call adds nothing.
    if (entity->m_invalidatedIndex == BoundedEntity::unlisted)
        m_invalidatedEntities.append(entity, &entity->m_invalidatedIndex);
}

void Engine::unlistInvalidated(BoundedEntity* entity) {
    entity->m_boundsInvalid = false;
    const unsigned index = entity->m_invalidatedIndex;
    if (index == BoundedEntity::unlisted)
        return;
    // The last entity takes over the vacated place. Removing A from A, B, C gives C the index 0.
    // If the entity is itself the last, this writes its own index back, which is why `unlisted` is
    // stored only at the end.
    m_invalidatedEntities.getLast()->m_invalidatedIndex = index;
    m_invalidatedEntities.removeAt(index);
    entity->m_invalidatedIndex = BoundedEntity::unlisted;
}

void Engine::makeElementDirty(Element* element) {
    m_dirtyElements.append(element);
}

void Engine::refreshBounds() {
    const ProfilerScope scope(ProfilerTask::Bounds);
    // Computing one entity's boxes may invalidate another's, which lengthens the list.
    for (unsigned index = 0; index < m_invalidatedEntities.getCount(); ++index) {
        BoundedEntity* entity = m_invalidatedEntities[index];
        if (m_detector)
            entity->reportChangedBounds();
        // Cleared after the report, so the entity cannot be listed twice while its boxes are
        // computed. If a later one invalidates it again, it joins the end of the list and this
        // loop still reaches it.
        entity->m_invalidatedIndex = BoundedEntity::unlisted;
    }
    m_invalidatedEntities.clear();
}

// Hooks may call the detector again from within, so each call gets an array of its own.
template <typename Call>
void Engine::withDetectorArgument(Call call) {
    Array<Element*> nestedArgument(noStorage);
    // An array with something in it is taken to be in use by an outer call. Clearing it at the end
    // makes it free again.
    Array<Element*>& argument = m_detectorArgument.isEmpty() ? m_detectorArgument : nestedArgument;
    call(argument);
    argument.clear();
}

void Engine::updateDetector() {
    // From here on the detector is used without a test, so a caller must make sure that there is
    // one, as `commit` and `synchronize` do.
    if (m_dirtyElements.isEmpty())
        return;
    withDetectorArgument([this](Array<Element*>& changed) {
        changed.assign(m_dirtyElements);
        // Emptied before the update, so that elements which hooks make dirty meanwhile are kept
        // for the next one.
        m_dirtyElements.clear();
        m_detector->update(&changed);
    });
}

void Engine::createMissingInteractions(Element* element) {
    if (!m_detector || !element->hasBounds())
        return;
    withDetectorArgument([&](Array<Element*>& elements) {
        elements.append(element);
        m_detector->synchronize(&elements);
    });
}

void Engine::commit(BoundedEntity* entity) {
    if (!entity || !m_detector || entity->getEngine() != this || !entity->areBoundsInvalid())
        return;
    {
        // The inner block ends this measurement before that of the proximity work begins.
        const ProfilerScope scope(ProfilerTask::Bounds);
        entity->reportChangedBounds();
    }
    const ProfilerScope scope(ProfilerTask::Proximity);
    // Handles every dirty element in the engine, not just those of this entity.
    updateDetector();
}

// Finds the entity's pairs afresh: ends the volatile interactions of each placed element, takes it
// out of the detector and puts it back, and marks it dirty for the update at the end.
void Engine::synchronize(BoundedEntity* entity) {
    if (!entity || !m_detector || entity->getEngine() != this)
        return;

    // First, so that a move which a handler makes from here on is not forgotten.
    unlistInvalidated(entity);
    forEachElement(entity, [this](Element* element) {
        if (!element->isInBroadPhase())
            return;
        const ItemWatch watch(element);
        while (!element->getVolatileInteractions().isEmpty()) {
            destroyVolatileInteraction(element->getVolatileInteractions().getLast());
            if (watch.isGone())
                return;
        }
        // Only the detector sees the element leave and return. Its phase stays as it is, and
        // neither `onRemove` nor `onInsert` is called.
        m_detector->onElementRemoved(element);
        m_detector->onElementInserted(element);
        element->updateBounds();
        makeElementDirty(element);
    });
    // The entity may be gone by now, but the update works on the dirty set and does not touch it.
    updateDetector();
}

void Engine::synchronize(BoundedEntity* entity1, BoundedEntity* entity2) {
    if (!entity1 || !entity2 || entity1 == entity2 || entity1->getEngine() != this ||
        entity2->getEngine() != this)
        return;

    const ItemWatch entity2Watch(entity2);
    forEachElement(entity1, [&](Element* element1) {
        // The outer walk goes on when only the second entity is gone, so each further visit has to
        // ask before using it.
        if (entity2Watch.isGone())
            return;
        const ItemWatch element1Watch(element1);
        forEachElement(entity2, [&](Element* element2) {
            if (!element1Watch.isGone())
                synchronize(element1, element2);
        });
    });
}

// Brings one pair in line with its present state. It acts only if what exists differs from what is
// wanted, so the walks above may repeat a visit.
void Engine::synchronize(Element* element1, Element* element2) {
    ElementInteraction* existing = findVolatileInteractionBetween(element1, element2);
    // Without a detector the elements' boxes decide.
    const bool overlapping = m_detector ? m_detector->overlaps(element1, element2)
                                        : element1->getBounds().intersects(element2->getBounds());
    const bool wanted = element1->canInteractWith(element2) && overlapping;
    if (existing && !wanted)
        destroyVolatileInteraction(existing);
    else if (!existing && wanted && element1->hasBounds() && element2->hasBounds())
        createVolatileInteractionBetween(element1, element2);
}

void Engine::registerVolatileInteraction(ElementId id1, ElementId id2, const ElementInteraction& prototype) {
    const unsigned index = poolIndex(id1, id2);
    if (index == noPool)
        return;
    if (m_pools[index])
        deletePool(index);

    m_pools[index].reset(VEK_NEW InteractionPool);
    InteractionPool* pool = getPool(index);
    if (RemoteDebug::isConnected()) {
        const String name = String(prototype.getClassName()) + " Pool";
        RemoteDebug::createObject(pool, DebugObjectType::Generic, name.getArray());
        RemoteDebug::addChild(m_pools, pool);
    }

    // A pool holds at least one instance from the start, as `createVolatileInteractionBetween`
    // makes new ones from its first. If the prototype yields none, the pool is dropped and the
    // pair counts as unregistered.
    if (auto* first = static_cast<ElementInteraction*>(prototype.createNewInstance())) {
        pool->append(first);
        RemoteDebug::addChild(pool, first);
    } else {
        deletePool(index);
    }
}

void Engine::unregisterVolatileInteraction(ElementId id1, ElementId id2) {
    if (const unsigned index = poolIndex(id1, id2); index != noPool)
        deletePool(index);
}

void Engine::deletePool(unsigned index) {
    // Only the resting instances are deleted. Those in use stay with their elements, and
    // `releaseVolatileInteraction` deletes them later if there is still no pool at the index.
    const std::unique_ptr<InteractionPool> pool = std::move(m_pools[index]);
    // `reduceInteractionPool` uses the pool of each listed index without a test, so the index must
    // go along with the pool.
    m_poolsToReduce.remove(index);
    if (pool)
        for (const ElementInteraction* interaction : *pool)
            delete interaction;
    RemoteDebug::removeObject(pool.get());
}

// Deletes at most one spare from each listed pool per call. A pool of three goes to two, then to
// one, and the third call takes it off the list.
void Engine::reduceInteractionPool() {
    for (unsigned position = 0; position < m_poolsToReduce.getCount();) {
        InteractionPool* pool = getPool(m_poolsToReduce[position]);
        if (pool->getCount() > 1) {
            const ElementInteraction* spare = pool->removeLast();
            RemoteDebug::removeChild(pool, spare);
            delete spare;
            ++position;
        } else {
            // The position stays, because another index may now stand there.
            m_poolsToReduce.removeAt(position);
        }
    }
}

// Returns null if the pair is turned down, and also if a hook has ended the new interaction before
// the call returns.
ElementInteraction* Engine::createVolatileInteractionBetween(Element* element1, Element* element2) {
    for (const Element* element : {element1, element2})
        if (!element->isInBroadPhase() || element->getEngine() != this)
            return nullptr;
    // With `m_createInteractions`, a pair that sleeps on both sides can wait:
    // `updateVolatileInteractions` looks for missing ones when an entity wakes.
    if (m_createInteractions && !element1->getBoundedEntity()->isActive() &&
        !element2->getBoundedEntity()->isActive())
        return nullptr;
    const unsigned index = poolIndex(element1->getElementId(), element2->getElementId());
    InteractionPool* pool = getPool(index);
    if (!pool)
        return nullptr;

    // Leaves one instance behind. A pool of three gives up its last, while a pool of one stays as
    // it is and its instance makes a new one.
    ElementInteraction* interaction = pool->getCount() > 1
                                          ? pool->removeLast()
                                          : static_cast<ElementInteraction*>((*pool)[0]->createNewInstance());
    // The tie and both elements are in place before the first hook, which may already destroy the
    // interaction. `destroyVolatileInteraction` needs the engine, and the release needs the pool
    // index and the elements.
    interaction->m_tie.engine = this;
    interaction->m_tie.pool = static_cast<std::uint16_t>(index);
    interaction->m_tie.phase = Interaction::Phase::Live;
    element1->m_tie.interactions.insert(interaction);
    element2->m_tie.interactions.insert(interaction);
    interaction->setElement1(element1);
    interaction->setElement2(element2);

    const ItemWatch watch(interaction);
    interaction->onInsert();
    if (!watch.isGone())
        onInteractionCreated(interaction);
    if (watch.isGone())
        return nullptr;
    // The pool is looked up again because the hooks may have replaced or deleted it.
    RemoteDebug::removeChild(getPool(index), interaction);
    return interaction;
}

void Engine::destroyVolatileInteraction(ElementInteraction* interaction) {
    // The engine is null once the interaction has been released, so destroying it again does
    // nothing.
    if (interaction->m_tie.engine != this)
        return;

    // A nested call from `onInteractionDestroyed` goes through it again and completes the notices
    // still under way. One from `onRemove` skips to the release.
    if (interaction->m_tie.phase != Interaction::Phase::InRemoveHook) {
        const ItemWatch watch(interaction);
        onInteractionDestroyed(interaction);
        if (watch.isGone())
            return;
        interaction->m_tie.phase = Interaction::Phase::InRemoveHook;
        interaction->onRemove();
        if (watch.isGone())
            return;
    }
    releaseVolatileInteraction(interaction);
}

void Engine::releaseVolatileInteraction(ElementInteraction* interaction) {
    reportGone(interaction);
    cancelNotification(interaction);
    // Both sets have to let go before the elements are cleared, as the interaction is the only way
    // to them here.
    interaction->getElement1()->m_tie.interactions.remove(interaction);
    interaction->getElement2()->m_tie.interactions.remove(interaction);
    interaction->setElement1(nullptr);
    interaction->setElement2(nullptr);
    interaction->m_tie.phase = Interaction::Phase::Outside;
    interaction->m_tie.engine = nullptr;

    const unsigned index = interaction->m_tie.pool;
    if (InteractionPool* pool = getPool(index)) {
        pool->append(interaction);
        m_poolsToReduce.insert(index);
        RemoteDebug::addChild(pool, interaction);
    } else {
        delete interaction;
    }
}

// One that is being destroyed no longer counts: its handlers may have brought the pair together again.
ElementInteraction* Engine::findVolatileInteractionBetween(const Element* element1,
                                                           const Element* element2) const {
    // Searches the smaller of the two sets. An interaction is in both, so either will do.
    if (element1->getVolatileInteractions().getCount() >= element2->getVolatileInteractions().getCount())
        std::swap(element1, element2);
    for (ElementInteraction* interaction : element1->getVolatileInteractions())
        if (interaction->getOtherElement(element1) == element2 &&
            interaction->m_tie.phase == Interaction::Phase::Live)
            return interaction;
    return nullptr;
}

// Writes both directions, so the masks stay symmetric. With 1 and 6, layer 0 gains 6, and layers 1
// and 2 each gain 1.
void Engine::enableInteractionLayer(unsigned layers1, unsigned layers2) {
    forEachLayer(layers1, [&](int layer) { m_layerMasks[layer] |= layers2; });
    forEachLayer(layers2, [&](int layer) { m_layerMasks[layer] |= layers1; });
}

void Engine::disableInteractionLayer(unsigned layers1, unsigned layers2) {
    forEachLayer(layers1, [&](int layer) { m_layerMasks[layer] &= ~layers2; });
    forEachLayer(layers2, [&](int layer) { m_layerMasks[layer] &= ~layers1; });
}

// One enabled pair of layers is enough. After enabling 1 with 6, asking for 1 and 4 collects 6,
// and 6 & 4 is not zero. An element without a layer meets nothing.
bool Engine::layersMeet(unsigned layers1, unsigned layers2) const {
    unsigned met = 0;
    forEachLayer(layers1, [&](int layer) { met |= m_layerMasks[layer]; });
    return (met & layers2) != 0;
}

template <typename Feature1, typename Feature2>
bool Engine::isBlocked(Feature1 feature1, Feature2 feature2) const {
    if (!mayBeBlocked(feature1) || !mayBeBlocked(feature2))
        return false;
    // The probe stands in for the pair, so a block is found by what it names and not by its
    // address.
    InteractionBlock probe(feature1, feature2);
    return m_blocks->find(&probe, [](InteractionBlock* a, InteractionBlock* b) { return a->equals(b); }) !=
           nullptr;
}

bool Engine::canInteract(Element* element1, Element* element2) const {
    BoundedEntity* owner1 = element1->getBoundedEntity();
    BoundedEntity* owner2 = element2->getBoundedEntity();
    // Elements of one entity do not interact, nor does one with a second element that has no
    // owner.
    if (!layersMeet(element1->getInteractionLayer(), element2->getInteractionLayer()) || owner1 == owner2 ||
        !owner2)
        return false;
    if (m_blocks->isEmpty())
        return true;
    // Goes from the narrowest block to the widest: the two elements, each element with the other's
    // owner and its type, then the owners.
    return !isBlocked(element1, element2) && !isBlocked(element1, owner2) &&
           !isBlocked(element1, owner2->getType()) && !isBlocked(element2, owner1) &&
           !isBlocked(element2, owner1->getType()) && canInteract(owner1, owner2);
}

// Tries the entities with each other, each with the other's type, and the two types. With type 0
// on one side, the tests that use that type find nothing.
bool Engine::canInteract(BoundedEntity* entity1, BoundedEntity* entity2) const {
    return !isBlocked(entity1, entity2) && !isBlocked(entity1, entity2->getType()) &&
           !isBlocked(entity2, entity1->getType()) && !isBlocked(entity1->getType(), entity2->getType());
}

} // namespace vek
