// The engine's settings, and the insertion and removal of items.

#include "vek_engine.h"

#include "vek_action.h"
#include "vek_agent.h"
#include "vek_engineinternals.h"
#include "vek_entityinteraction.h"
#include "vek_itempin.h"
#include "vek_proximitydetector.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <cstdio>

namespace vek {
namespace {

/// The class ids of the framework, which modules are never asked for.
constexpr unsigned firstFrameworkClassID = 1000;
constexpr unsigned lastFrameworkClassID = 1999;
constexpr unsigned noClassID = 0xFFFFFFFF;

template <typename T>
bool is(const Item* item) {
    return item->hasCapability(T::classID());
}

/// What depends on others goes before them.
constexpr bool (*destructionOrder[])(const Item*) = {
    is<InteractionBlock>,
    is<Action>,
    is<Interaction>,
    is<Entity>,
    [](const Item* item) { return !is<Module>(item); },
    is<Module>,
    [](const Item*) { return true; },
};

template <typename Visitor>
void forEachNamedTask(Visitor visit) {
    for (unsigned task = 0; task < Profiler::taskCount; ++task)
        if (*Profiler::getTaskName(task) != '\0')
            visit(task);
}

String versionText() {
    char text[48];
    std::snprintf(text, sizeof text, "%i.%i.%i", Engine::getVersionMajor(), Engine::getVersionMinor(),
                  Engine::getVersionBuild());
    return text;
}

} // namespace

Engine::Engine(ProximityDetector* detector) : m_detector(detector), m_blocks(VEK_NEW BlockTable) {
    if (detector)
        detector->setEngine(this);
    for (unsigned layer = 0; layer < layerCount; ++layer)
        m_layerMasks[layer] = 1u << layer;
    createDebugObjects();
}

Engine::~Engine() {
    RemoteDebug::onEngineDestroyed(this);
    purgeEvents([](Event*) { return true; });
    while (!m_interactionsToNotify.isEmpty())
        cancelNotification(m_interactionsToNotify.getLast());
    while (!m_actionsToNotify.isEmpty())
        cancelNotification(m_actionsToNotify.getLast());

    for (unsigned index = 0; index < poolCount; ++index)
        if (m_pools[index])
            deletePool(index);
    m_detector.reset();
    removeDebugObjects();
    Agent::flush();
}

void Engine::setGravity(const Vector& gravity) {
    m_gravity = gravity;
    VEK_REPUBLISH(this, "Gravity", m_gravity);
}

void Engine::setBoundsEnlargementFactor(float factor) {
    m_boundsEnlargementFactor = factor;
    VEK_REPUBLISH(this, "Bounds Enlargment Factor", m_boundsEnlargementFactor);
}

void Engine::setInteractionMode(InteractionMode mode) {
    m_keepInteractions = mode != InteractionMode::ActiveOnly;
    m_createInteractions = mode != InteractionMode::Always;
    publishInteractionMode(false);
}

Engine::InteractionMode Engine::getInteractionMode() const {
    if (!m_keepInteractions)
        return InteractionMode::ActiveOnly;
    return m_createInteractions ? InteractionMode::KeepAsleep : InteractionMode::Always;
}

void Engine::insert(Item* item) {
    if (!item || isBeingRemoved(item) || !finishNotices(item))
        return;
    ItemContainer::insert(item);

    const ItemWatch watch(item);
    if (auto* block = itemCast<InteractionBlock>(item))
        insertBlock(block);
    else if (auto* entity = itemCast<Entity>(item))
        insertEntity(entity);
    else if (auto* interaction = itemCast<EntityInteraction>(item))
        insertPersistentInteraction(interaction);
    else if (auto* action = itemCast<Action>(item))
        insertAction(action);
    else if (auto* module = itemCast<Module>(item))
        insertModule(module);

    if (!watch.isGone())
        announce(News::ItemInserted, item);
}

bool Engine::remove(Item* item) {
    if (!contains(item) || isBeingRemoved(item) || ItemPin::isPinned(item))
        return false;
    {
        const Removal removal(*this, item);
        finishNotices(item);
        if (auto* entity = itemCast<Entity>(item))
            removeEntity(entity);
        else if (auto* action = itemCast<Action>(item))
            removeAction(action);
        else if (auto* interaction = itemCast<EntityInteraction>(item))
            removePersistentInteraction(interaction);
        else if (auto* block = itemCast<InteractionBlock>(item))
            removeBlock(block);
        else if (auto* module = itemCast<Module>(item))
            removeModule(module);
    }
    ItemContainer::remove(item);
    reportGone(item);
    RemoteDebug::onItemRemoved(item);
    announce(News::ItemRemoved, item);
    return true;
}

bool Engine::isBeingRemoved(const Item* item) const {
    for (const Removal* removal = m_removals; removal; removal = removal->link.getOuter())
        if (removal->item == item)
            return true;
    return false;
}

void Engine::reportGone(const Item* item) {
    ItemWatch::reportGone(item, false);
    for (Pass* pass = m_passes; pass; pass = pass->getOuter())
        pass->strike(item);
}

void Engine::insertEntity(Entity* entity) {
    auto* bounded = itemCast<BoundedEntity>(entity);
    entity->m_tie.engine = this;
    entity->m_tie.bounded = bounded != nullptr;
    entity->m_tie.island = 0;

    const ItemWatch watch(entity);
    entity->onInsert();
    if (!watch.isGone())
        updateActivity(entity);
    if (watch.isGone() || !bounded)
        return;

    if (m_detector)
        m_detector->onBoundedEntityInserted(bounded);
    forEachElement(bounded, [this](Element* element) { onElementInserted(element); });
    if (!watch.isGone())
        bounded->invalidateBounds();
}

void Engine::removeEntity(Entity* entity) {
    if (entity->m_tie.announcedActive)
        onEntityDeactivated(entity);
    entity->onRemove();

    if (auto* bounded = itemCast<BoundedEntity>(entity)) {
        if (m_detector)
            m_detector->onBoundedEntityRemoved(bounded);
        forEachElement(bounded, [this](Element* element) { onElementRemoved(element); });
        unlistInvalidated(bounded);
    }

    entity->m_tie.engine = nullptr;
    cancelNotification(entity);
    m_pendingActivations.remove(entity);
    m_pendingDeactivations.remove(entity);
    if (entity->m_tie.delivery == m_delivery) {
        purgeEvents([entity](Event* event) {
            const EntityEvent* entityEvent = asEntityEvent(event);
            return entityEvent && entityEvent->getSource() == entity;
        });
    }
}

void Engine::insertPersistentInteraction(EntityInteraction* interaction) {
    interaction->m_tie.engine = this;
    interaction->m_tie.phase = Interaction::Phase::Live;
    interaction->joinEntities();

    const ItemWatch watch(interaction);
    interaction->onInsert();
    if (!watch.isGone())
        updateActivity(interaction);
}

void Engine::removePersistentInteraction(EntityInteraction* interaction) {
    interaction->m_tie.phase = Interaction::Phase::Ending;
    updateActivity(interaction);
    interaction->onRemove();

    cancelNotification(interaction);
    interaction->leaveEntities();
    interaction->m_tie.phase = Interaction::Phase::Outside;
    interaction->m_tie.engine = nullptr;
}

void Engine::insertAction(Action* action) {
    if (!action->getEntity())
        return;
    action->getEntity()->insertAction(action);

    const ItemWatch watch(action);
    action->onInsert();
    if (!watch.isGone() && action->isActive())
        action->onActivate();
}

void Engine::removeAction(Action* action) {
    if (!action->getEntity())
        return;
    if (action->isActive())
        action->onDeactivate();
    action->onRemove();
    cancelNotification(action);
    action->getEntity()->removeAction(action);
}

void Engine::insertBlock(InteractionBlock* block) {
    if (m_blocks->insert(block))
        block->countInFeatures(true);
    synchronize(block->getOwner(0), block->getOwner(1));
}

void Engine::removeBlock(InteractionBlock* block) {
    if (m_blocks->remove(block))
        block->countInFeatures(false);
    synchronize(block->getOwner(0), block->getOwner(1));
}

void Engine::insertModule(Module* module) {
    module->setEngine(this);
    m_modules.append(module);
    module->onInsert();
}

void Engine::removeModule(Module* module) {
    // A notification that has just reached this module goes on with the one that takes its place.
    const auto index = static_cast<unsigned>(m_modules.find(module));
    for (Notice* notice = m_notices; notice; notice = notice->link.getOuter())
        if (notice->nextModule == index + 1)
            notice->nextModule = index;

    m_modules.remove(module);
    module->onRemove();
    module->setEngine(nullptr);
}

void Engine::destroyAll() {
    purgeEventsOfUnmanagedEntities();
    Array<Item*> removed;
    {
        const Batch batch(*this);
        for (const auto matches : destructionOrder)
            removeUnmanaged(matches, removed);
    }
    for (const Item* item : removed)
        delete item;
}

// One sweep of the queue saves one for each entity.
void Engine::purgeEventsOfUnmanagedEntities() {
    purgeEvents([this](Event* event) {
        const EntityEvent* entityEvent = asEntityEvent(event);
        Entity* source = entityEvent ? entityEvent->getSource() : nullptr;
        if (!contains(source) || source->isManaged())
            return false;
        source->m_tie.delivery = 0;
        return true;
    });
}

// Always takes the first match. What lies before the cursor did not match, unless a removal has refilled it.
void Engine::removeUnmanaged(bool (*matches)(const Item*), Array<Item*>& removed) {
    takeFirstChangedIndex();
    for (unsigned cursor = 0; cursor < getItems().getCount();) {
        Item* item = getItems()[cursor];
        if (!item->isManaged() && matches(item) && remove(item)) {
            removed.append(item);
            cursor = std::min(cursor, takeFirstChangedIndex());
        } else {
            ++cursor;
        }
    }
}

Module* Engine::findModule(unsigned classID) const {
    for (Module* module : m_modules)
        if (module->hasCapability(classID))
            return module;
    return nullptr;
}

Item* Engine::createInstanceOf(unsigned classID) {
    if (classID == noClassID)
        return nullptr;
    if (classID >= firstFrameworkClassID && classID <= lastFrameworkClassID)
        return createOneOf<InteractionBlock>(classID);
    for (Module* module : m_modules)
        if (Item* item = module->createInstanceOf(classID))
            return item;
    return nullptr;
}

void Engine::createDebugObjects() const {
    if (!RemoteDebug::isConnected())
        return;
    const auto createChild = [](const void* parent, const void* child, const char* name) {
        RemoteDebug::createObject(child, DebugObjectType::Generic, name);
        RemoteDebug::addChild(parent, child);
    };

    RemoteDebug::createObject(this, DebugObjectType::Generic, "Engine");
    VEK_PUBLISH(this, "Time Step (ms)", 0.0f);
    VEK_PUBLISH(this, "Simulation Time (ms)", 0.0f);
    createChild(this, m_pools, "Interaction Pools");
    createChild(this, &m_profilerObject, "Profiler");
    forEachNamedTask([&](unsigned task) {
        createChild(&m_profilerObject, &m_profilerTaskObjects[task], Profiler::getTaskName(task));
        VEK_PUBLISH(&m_profilerTaskObjects[task], "Time (ms)", 0.0f);
        VEK_PUBLISH(&m_profilerTaskObjects[task], "Calls", 0u);
    });
    VEK_PUBLISH(this, "Version", versionText());
    publishInteractionMode(true);
    VEK_PUBLISH(this, "Bounds Enlargment Factor", m_boundsEnlargementFactor);
    VEK_PUBLISH(this, "Gravity", m_gravity);
}

void Engine::removeDebugObjects() const {
    RemoteDebug::removeObject(m_pools);
    forEachNamedTask([this](unsigned task) { RemoteDebug::removeObject(&m_profilerTaskObjects[task]); });
    RemoteDebug::removeObject(&m_profilerObject);
}

void Engine::publishInteractionMode(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Keep Interactions", m_keepInteractions);
    VEK_WRITE_PARAMETER(this, first, "Create Interactions", m_createInteractions);
}

void Engine::publishProfile() const {
    forEachNamedTask([this](unsigned task) {
        VEK_REPUBLISH(&m_profilerTaskObjects[task], "Time (ms)",
                      Profiler::getTime(task) * millisecondsPerSecond);
        VEK_REPUBLISH(&m_profilerTaskObjects[task], "Calls", Profiler::getCount(task));
    });
}

} // namespace vek
