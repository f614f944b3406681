// Waking and sleeping, the notifications, and the queueing of their events.

#include "vek_engine.h"

#include "vek_action.h"
#include "vek_elementinteraction.h"
#include "vek_engineinternals.h"
#include "vek_entityactivatedevent.h"
#include "vek_entitydeactivatedevent.h"
#include "vek_entityinteraction.h"
#include "vek_interactionactivatedevent.h"
#include "vek_interactioncreatedevent.h"
#include "vek_interactiondeactivatedevent.h"
#include "vek_interactiondestroyedevent.h"
#include "vek_livewalk.h"

#include <utility>

namespace vek {
namespace {

// Compares class IDs exactly, so an event class that is not in the list gives null even if it
// derives from `Base`. A new event class of the engine has to be added to the list in
// `asEntityEvent` or `asInteractionEvent`, or `queueEvent` will not prepare its source.
template <typename Base, typename... Classes>
Base* asOneOf(Event* event) {
    const unsigned classID = event->getClassID();
    return ((classID == Classes::classID()) || ...) ? static_cast<Base*>(event) : nullptr;
}

} // namespace

EntityEvent* asEntityEvent(Event* event) {
    return asOneOf<EntityEvent, EntityActivatedEvent, EntityDeactivatedEvent>(event);
}

InteractionEvent* asInteractionEvent(Event* event) {
    return asOneOf<InteractionEvent, InteractionActivatedEvent, InteractionDeactivatedEvent,
                   InteractionCreatedEvent, InteractionDestroyedEvent>(event);
}

// The latest request wins: a wake followed by a sleep leaves the entity in the deactivations
// alone, since each request takes it out of the opposite set.
void Engine::requestActivation(Entity* entity) {
    m_pendingDeactivations.remove(entity);
    m_pendingActivations.insert(entity);
}

void Engine::requestDeactivation(Entity* entity) {
    m_pendingActivations.remove(entity);
    m_pendingDeactivations.insert(entity);
}

void Engine::requestNotification(Entity* entity) {
    m_entitiesToNotify.insert(entity);
}

// An interaction or an action can ask without being inserted, so its destructor has to withdraw the request.
void Engine::requestNotification(Interaction* interaction) {
    // The earlier request may be with another engine. Withdrawing it first keeps `notifier` naming
    // the one engine whose set holds the interaction.
    cancelNotification(interaction);
    interaction->m_tie.notifier = this;
    m_interactionsToNotify.insert(interaction);
}

void Engine::requestNotification(Action* action) {
    cancelNotification(action);
    action->m_tie.notifier = this;
    m_actionsToNotify.insert(action);
}

// Goes by the engine that the tie names, not by this one. Without a request the notifier is null
// and the call does nothing.
void Engine::cancelNotification(Interaction* interaction) {
    if (Engine* notifier = std::exchange(interaction->m_tie.notifier, nullptr))
        notifier->m_interactionsToNotify.remove(interaction);
}

void Engine::cancelNotification(Action* action) {
    if (Engine* notifier = std::exchange(action->m_tie.notifier, nullptr))
        notifier->m_actionsToNotify.remove(action);
}

// Drops both pending requests even when the state stays as it is. Otherwise it completes older
// notices, stores the state, and carries the change on to the persistent interactions and then to
// the elements' volatile ones.
void Engine::setActive(Entity* entity, bool active) {
    m_pendingActivations.remove(entity);
    m_pendingDeactivations.remove(entity);
    if (entity->isActive() == active || isBeingRemoved(entity))
        return;
    // Completing the notices runs module hooks. They may delete the entity or set the same state
    // themselves, so both questions are asked again.
    if (!finishNotices(entity) || entity->isActive() == active)
        return;

    const ItemWatch watch(entity);
    // Has to come before `updateActivity`, which compares the stored state with the announced one.
    // With true stored and false announced, it announces an activation.
    entity->storeActive(active);
    updateActivity(entity);
    if (watch.isGone())
        return;

    forEachLive(entity->getPersistentInteractions(), [&](EntityInteraction* interaction) {
        updateActivity(interaction);
        return !watch.isGone();
    });
    // The flag guards the cast below, since only a bounded entity has elements to walk.
    if (watch.isGone() || !entity->m_tie.bounded)
        return;

    auto* bounded = static_cast<BoundedEntity*>(entity);
    // Without `m_createInteractions`, `updateVolatileInteractions` does not look for missing
    // pairs, so the bounds are invalidated here instead.
    if (active && !m_createInteractions)
        bounded->invalidateBounds();
    forEachElement(bounded, [&](Element* element) { updateVolatileInteractions(element, active); });
}

void Engine::updateVolatileInteractions(Element* element, bool waking) {
    const ItemWatch elementWatch(element);
    // Comes before the walk, so that the walk also meets the new interactions.
    // `onInteractionCreated` has brought their activity up to date by then, and `updateActivity`
    // passes over them unless it has changed since.
    if (waking && m_createInteractions) {
        createMissingInteractions(element);
        if (elementWatch.isGone())
            return;
    }

    forEachLive(element->getVolatileInteractions(), [&](ElementInteraction* interaction) {
        const ItemWatch watch(interaction);
        updateActivity(interaction);
        // The watch is asked before `isActive`, because the hooks of the deactivation may already
        // have ended the interaction. One that still reports itself active stays.
        if (!waking && !m_keepInteractions && !watch.isGone() && !interaction->isActive())
            destroyVolatileInteraction(interaction);
        return !elementWatch.isGone();
    });
}

// The two `updateActivity` announce the difference between what is true and what was last announced. So they
// stay right whatever hooks have done meanwhile, and nothing is announced twice.
void Engine::updateActivity(Entity* entity) {
    // Unlike its counterpart for interactions, this does not complete older notices. `setActive`
    // does so before it stores the new state.
    if (entity->isActive() == entity->m_tie.announcedActive)
        return;
    if (entity->isActive())
        onEntityActivated(entity);
    else
        onEntityDeactivated(entity);
}

void Engine::updateActivity(Interaction* interaction) {
    const Interaction::Tie& tie = interaction->m_tie;
    const auto isOutOfDate = [&] {
        // Only a live interaction counts as active. Once `onInteractionDestroyed` has set the
        // phase to `Ending`, one that was announced active is out of date whatever `isActive`
        // says, and so gets its deactivation.
        return tie.announcedActive != (tie.phase == Interaction::Phase::Live && interaction->isActive());
    };
    if (tie.engine != this || !isOutOfDate())
        return;
    // The hooks run by the older notices may end the interaction or announce the change
    // themselves, hence the second look.
    if (m_notices && (!finishNotices(interaction) || !isOutOfDate()))
        return;

    if (tie.announcedActive)
        onInteractionDeactivated(interaction);
    else
        onInteractionActivated(interaction);
}

void Engine::onEntityActivated(Entity* entity) {
    // Set before the hooks run, so that one which comes back to `updateActivity` finds nothing new
    // to announce.
    entity->m_tie.announcedActive = true;
    announce(News::EntityActivated, entity);
}

void Engine::onEntityDeactivated(Entity* entity) {
    entity->m_tie.announcedActive = false;
    announce(News::EntityDeactivated, entity);
}

void Engine::onInteractionActivated(Interaction* interaction) {
    interaction->m_tie.announcedActive = true;
    announce(News::InteractionActivated, interaction);
}

void Engine::onInteractionDeactivated(Interaction* interaction) {
    interaction->m_tie.announcedActive = false;
    announce(News::InteractionDeactivated, interaction);
}

void Engine::onInteractionCreated(Interaction* interaction) {
    const ItemWatch watch(interaction);
    updateActivity(interaction);
    if (watch.isGone())
        return;
    // Only an interaction whose creation was announced has its destruction announced. One that the
    // activation hooks end does not get this far and has neither.
    interaction->m_tie.announcedCreated = true;
    announce(News::InteractionCreated, interaction);
}

void Engine::onInteractionDestroyed(Interaction* interaction) {
    const ItemWatch watch(interaction);
    // Leaving the live phase first makes `updateActivity` treat the interaction as inactive and
    // hides it from `findVolatileInteractionBetween`. A nested call gets false here, so the
    // entities are not asked to wake a second time.
    const bool wasLive =
        std::exchange(interaction->m_tie.phase, Interaction::Phase::Ending) == Interaction::Phase::Live;

    // What rested on the contact may have to fall, unless the contact ends only because its island sleeps.
    if (wasLive && (m_keepInteractions || !m_inDeactivationPass) && interaction->hasContact()) {
        for (Entity* entity : {interaction->getEntity1(), interaction->getEntity2()})
            if (!watch.isGone() && entity->canActivate())
                entity->requestActivation();
    }

    if (watch.isGone() || !finishNotices(interaction))
        return;
    updateActivity(interaction);
    // The exchange lets a nested call announce the destruction and leaves the outer one nothing to
    // say.
    if (!watch.isGone() && std::exchange(interaction->m_tie.announcedCreated, false))
        announce(News::InteractionDestroyed, interaction);
}

void Engine::announce(News news, Item* subject) {
    // The constructor links the notice into `m_notices`, where `finishNotices` can find it while a
    // hook is running. A nested call can thus complete it before this one goes on.
    Notice notice(*this, news, subject);
    callOwnHook(notice);
    finishNotice(notice);
}

// If a hook comes back to finish the same notice, this call finds nothing left to do.
void Engine::finishNotice(Notice& notice) {
    // Marked before the call because `record` toggles membership of the active sets, so a second
    // run would undo the first.
    if (!std::exchange(notice.recorded, true))
        record(notice);
    // The index moves on before the module is called. With three modules, if module 0 comes back,
    // the inner call tells 1 and 2, and the outer loop then finds `finished` and ends.
    while (notice.nextModule < m_modules.getCount())
        tell(m_modules[notice.nextModule++], notice);
    // The largest unsigned value, so a module added later is not told of an old notice.
    notice.nextModule = Notice::finished;
}

/// Returns whether the subject is still there afterwards.
bool Engine::finishNotices(Item* subject) {
    if (!m_notices)
        return true;
    const ItemWatch watch(subject);
    // Goes from the innermost notice outwards. Each lives in a scope that has not been left yet,
    // so the links hold while the hooks run.
    for (Notice* notice = m_notices; notice; notice = notice->link.getOuter())
        if (notice->subject == subject)
            finishNotice(*notice);
    return !watch.isGone();
}

void Engine::callOwnHook(const Notice& notice) {
    switch (notice.news) {
    case News::EntityActivated:
        return notice.getEntity()->onActivate();
    case News::EntityDeactivated:
        return notice.getEntity()->onDeactivate();
    case News::InteractionActivated:
        return notice.getInteraction()->onActivate();
    case News::InteractionDeactivated:
        return notice.getInteraction()->onDeactivate();
    // The other news has no hook of the subject here. For a volatile interaction, `onInsert` and
    // `onRemove` are called where it is created and destroyed.
    default:
        return;
    }
}

void Engine::record(const Notice& notice) {
    switch (notice.news) {
    case News::EntityActivated:
        // Activation and deactivation can both toggle because they alternate: `updateActivity`
        // announces only a change from what was announced last.
        m_activeEntities.toggle(notice.getEntity());
        return queueEvents<EntityActivatedEvent>(notice.getEntity());
    case News::EntityDeactivated:
        m_activeEntities.toggle(notice.getEntity());
        return queueEvents<EntityDeactivatedEvent>(notice.getEntity());
    case News::InteractionActivated:
        m_activeInteractions.toggle(notice.getInteraction());
        return queueEvents<InteractionActivatedEvent>(notice.getInteraction());
    case News::InteractionDeactivated:
        m_activeInteractions.toggle(notice.getInteraction());
        return queueEvents<InteractionDeactivatedEvent>(notice.getInteraction());
    case News::InteractionCreated:
        return queueEvents<InteractionCreatedEvent>(notice.getInteraction());
    case News::InteractionDestroyed:
        return queueEvents<InteractionDestroyedEvent>(notice.getInteraction());
    default:
        return;
    }
}

void Engine::tell(Module* module, const Notice& notice) {
    switch (notice.news) {
    case News::ItemInserted:
        return module->onItemInserted(notice.subject);
    case News::ItemRemoved:
        return module->onItemRemoved(notice.subject);
    case News::EntityActivated:
        return module->onEntityActivated(notice.getEntity());
    case News::EntityDeactivated:
        return module->onEntityDeactivated(notice.getEntity());
    case News::InteractionActivated:
        return module->onInteractionActivated(notice.getInteraction());
    case News::InteractionDeactivated:
        return module->onInteractionDeactivated(notice.getInteraction());
    case News::InteractionCreated:
        return module->onInteractionCreated(notice.getInteraction());
    case News::InteractionDestroyed:
        return module->onInteractionDestroyed(notice.getInteraction());
    }
}

// Each handler gets an event of its own, the engine's handler first. One that is set in both
// places gets two.
template <typename EventClass>
void Engine::queueEvents(Entity* source) {
    for (EventHandler* handler : {m_entityEventHandler, source->getEntityEventHandler()})
        if (handler && !isBeingRemoved(source))
            queueEvent(VEK_NEW EventClass(source), handler);
}

template <typename EventClass>
void Engine::queueEvents(Interaction* source) {
    for (EventHandler* handler : {m_interactionEventHandler, source->getInteractionEventHandler()})
        if (handler)
            queueEvent(VEK_NEW EventClass(source), handler);
}

void Engine::queueEvent(Event* event, EventHandler* handler) {
    // An event that belongs to neither family is queued without touching its source.
    if (const EntityEvent* entityEvent = asEntityEvent(event); entityEvent && entityEvent->getSource())
        entityEvent->getSource()->m_tie.delivery = m_delivery;
    else if (InteractionEvent* interactionEvent = asInteractionEvent(event))
        interactionEvent->joinSource();
    m_eventQueue.append({handler, event});
}

} // namespace vek
