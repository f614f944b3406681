// The stages of the simulation step.

#include "vek_engine.h"

#include "platform/vek_floatmode.h"
#include "vek_action.h"
#include "vek_agent.h"
#include "vek_debug.h"
#include "vek_elementinteraction.h"
#include "vek_engineinternals.h"
#include "vek_entityinteraction.h"
#include "vek_eventhandler.h"
#include "vek_flushableobjectagent.h"
#include "vek_livewalk.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace vek {

// A step of 0 is accepted, while NaN fails the comparison and is refused along with negative and
// infinite values. An accepted step runs in two halves with the debugger's frame break between
// them: interactions have run by then, but actions and entities have not been updated.
void Engine::simulate(float dt) {
    // Bodies would integrate backwards or into NaN, and stay so: such a step is refused as a whole.
    if (!(dt >= 0 && dt <= maxFloat)) {
        Debug::error("Engine::simulate: a step of ", dt, " s is refused; it must be finite and not negative");
        return;
    }
    // Lives until the function returns, so both halves of the step run within its scope.
    const SimulationFloatMode floatMode;
    // Cleared before the first half, so that the profile published below covers this step alone.
    Profiler::reset();

    beginStep(dt);
    RemoteDebug::frameBreak(this);
    finishStep(dt);

    if (Profiler::isEnabled())
        publishProfile();
    if (Agent::isConnected()) {
        Agent::pollInput();
        Agent::sendPerformanceStatistics();
        Agent::sendMemoryProfile();
    }
}

void Engine::beginStep(float dt) {
    const ProfilerScope scope(ProfilerTask::Simulate);
    m_timeStep = dt;
    VEK_REPUBLISH(this, "Time Step (ms)", dt * millisecondsPerSecond);
    // This hook runs before the clock moves: modules see the new time step but still the old
    // simulation time.
    forEachModule(&Module::beforeSimulate, dt);
    m_simulationTime += dt;
    VEK_REPUBLISH(this, "Simulation Time (ms)", m_simulationTime * millisecondsPerSecond);

    // The order matters. Notification hooks and fresh bounds come first, activation requests made
    // by those hooks are then applied in the same step, and interactions run last, on the
    // resulting set of active ones.
    commit();
    applyActivationRequests();
    forEachModule(&Module::beforeInteract, dt);
    interact(dt);
}

void Engine::finishStep(float dt) {
    const ProfilerScope scope(ProfilerTask::Simulate, false);
    forEachModule(&Module::afterInteract, dt);
    forEachModule(&Module::beforeUpdate, dt);
    update(dt);
    forEachModule(&Module::afterUpdate, dt);
    forEachModule(&Module::afterSimulate, dt);

    // Sleep is decided after the updates, on the state this step ends with. Events come after
    // that, so their handlers see which entities have gone to sleep.
    handleDeactivation();
    deliverEvents();
    reduceInteractionPool();
}

void Engine::forEachModule(void (Module::*hook)(float), float dt) {
    forEachLive(m_modules, [&](Module* module) { (module->*hook)(dt); });
}

// A request is withdrawn only after its hook, which therefore cannot keep itself going by asking again.
template <typename T>
void Engine::notifyAll(Set<T*>& requests) {
    // Takes the first request afresh each time, as a hook may add or withdraw requests. If the
    // hook of A asks for A again and for C, A is not run twice, but C still runs in this loop.
    while (!requests.isEmpty()) {
        T* item = requests[0];
        // The hook may delete its own item; the pointer must then not be used again.
        const ItemWatch watch(item);
        item->onNotify();
        if (!watch.isGone())
            cancelNotification(item);
    }
}

// Each set is drained once, in this order. A request for an entity made by an action's hook
// therefore waits for the next commit. Bounds come last, since the hooks may change them.
void Engine::commit() {
    notifyAll(m_entitiesToNotify);
    notifyAll(m_interactionsToNotify);
    notifyAll(m_actionsToNotify);
    commitBounds();
}

void Engine::commitBounds() {
    refreshBounds();
    if (!m_dirtyElements.isEmpty()) {
        const ProfilerScope scope(ProfilerTask::Proximity);
        const Batch batch(*this);
        updateDetector();
    }
}

void Engine::applyActivationRequests() {
    const Batch batch(*this);
    // Both loops end only because setActive takes the entity off its pending list; nothing else
    // here does.
    while (!m_pendingActivations.isEmpty())
        setActive(m_pendingActivations.getLast(), true);
    while (!m_pendingDeactivations.isEmpty())
        setActive(m_pendingDeactivations.getLast(), false);
}

// Contacts wake sleeping entities, whose other interactions then get a round of their own, and so on
// outwards.
void Engine::interact(float dt) {
    const ProfilerScope scope(ProfilerTask::Interact);
    static Scratch<Array<Pass::Entry>> dueScratch, knownScratch, wakingScratch;
    Pass due(*this, dueScratch.take());
    Pass known(*this, knownScratch.take());
    Pass waking(*this, wakingScratch.take());

    // Say A is awake and touches sleeping B, which touches sleeping C. The first round runs A-B
    // and wakes B, the second runs B-C and wakes C, and the third runs what C brings in. The loop
    // ends when a round adds no active interaction.
    for (due.assign(getActiveInteractions()); due.getCount() > 0;
         due.assignNew(getActiveInteractions(), known)) {
        // Taken before anything in this round runs or wakes, so that whatever becomes active
        // during the round counts as new afterwards and nothing is run twice.
        known.assign(getActiveInteractions());
        for (unsigned index = 0; index < due.getCount(); ++index) {
            if (auto* interaction = due.get<Interaction>(index))
                interaction->onInteract(dt);
            // Looked up again because onInteract may have deleted the interaction. Contact is
            // asked for only now, after the interaction has run.
            if (auto* survivor = due.get<Interaction>(index); survivor && survivor->hasContact())
                markSleepingPartners(survivor, waking);
        }

        // Waking waits until the round is over, because it changes the list of active
        // interactions. An entity deleted since it was marked comes back as null and is skipped.
        const Batch batch(*this);
        for (unsigned index = 0; index < waking.getCount(); ++index)
            if (auto* entity = waking.get<Entity>(index))
                setActive(entity, true);
        waking.clear();
    }
}

// Either entity may be null or belong to no engine or another one. Actions and persistent
// interactions can keep an entity asleep through canActivate.
void Engine::markSleepingPartners(const Interaction* interaction, Pass& waking) {
    for (const Entity* entity : {interaction->getEntity1(), interaction->getEntity2()})
        if (entity && !entity->isActive() && entity->getEngine() == this && entity->canActivate())
            waking.insert(entity);
}

void Engine::update(float dt) {
    // All actions run before the first entity is updated, so what an action applies takes effect
    // in this step, and no action sees some entities updated and others not.
    forEachLive(getActiveEntities(), [dt](Entity* entity) {
        if (entity->getActions().isEmpty())
            return;
        // An action may delete the entity whose action list is being walked; returning false then
        // ends the inner walk.
        const ItemWatch watch(entity);
        forEachLive(entity->getActions(), [&](Action* action) {
            action->onUpdate(dt);
            return !watch.isGone();
        });
    });

    const ProfilerScope scope(ProfilerTask::Update);
    forEachLive(getActiveEntities(), [dt](Entity* entity) { entity->onUpdate(dt); });
}

/// Gathers the active entities that contacts join. Each island gets a new number, with which it marks its
/// members.
class Engine::IslandFinder {
public:
    IslandFinder(Engine& engine, Pass& members, Array<Entity*>& frontier)
        : m_engine(engine), m_members(members), m_frontier(frontier), m_lastOldIsland(engine.m_islandCount) {}

    // Numbers only grow, so marks of earlier steps need no clearing. If the count was 40 when the
    // finder was made, a mark of 37 is old and 41 means found in this pass.
    bool wasFound(const Entity* entity) const { return entity->m_tie.island > m_lastOldIsland; }

    /// Makes the members those of the seed's island, unsorted, and returns whether they may all sleep.
    bool gather(Entity* seed) {
        ++m_engine.m_islandCount;
        m_members.clear();
        add(seed);

        // One refusal does not stop the search: the whole island has to be marked, so that its
        // other members are skipped as seeds.
        bool maySleep = true;
        while (!m_frontier.isEmpty()) {
            std::pop_heap(m_frontier.begin(), m_frontier.end(), std::less<>());
            const Entity* entity = m_frontier.removeLast();
            maySleep &= entity->canDeactivate();
            addPartners(entity);
        }
        return maySleep;
    }

private:
    void add(Entity* entity) {
        // Marked on entry rather than when taken from the heap, so an entity reached through two
        // contacts is added once.
        entity->m_tie.island = m_engine.m_islandCount;
        m_members.append(entity);
        m_frontier.append(entity);
        std::push_heap(m_frontier.begin(), m_frontier.end(), std::less<>());
    }

    void addPartners(const Entity* entity) {
        // Only bounded entities have elements, and the cast is valid for them alone.
        if (entity->m_tie.bounded)
            for (const Element* element : static_cast<const BoundedEntity*>(entity)->getElements())
                for (const ElementInteraction* interaction : element->getVolatileInteractions())
                    addPartner(interaction, interaction->getOtherElement(element)->getBoundedEntity());
        for (const EntityInteraction* interaction : entity->getPersistentInteractions())
            addPartner(interaction, interaction->getOtherEntity(entity));
    }

    // A sleeping partner does not join, so the search does not pass through it to entities beyond.
    void addPartner(const Interaction* interaction, Entity* partner) {
        if (partner && partner->isActive() && partner->m_tie.island != m_engine.m_islandCount &&
            partner->getEngine() == &m_engine && interaction->hasContact())
            add(partner);
    }

    Engine& m_engine;
    Pass& m_members;
    /// A heap with the highest address on top.
    Array<Entity*>& m_frontier;
    std::uint64_t m_lastOldIsland;
};

void Engine::handleDeactivation() {
    const ProfilerScope scope(ProfilerTask::Activation);
    static Scratch<Array<Pass::Entry>> seedScratch, islandScratch;
    static Scratch<Array<Entity*>> frontierScratch;
    Pass seeds(*this, seedScratch.take());
    Pass island(*this, islandScratch.take());
    IslandFinder finder(*this, island, frontierScratch.take());

    // A copy, because putting members to sleep changes the list of active entities.
    seeds.assign(getActiveEntities());
    const Batch batch(*this);
    // Stays set until the loop is done; a return in between would leave it set.
    m_inDeactivationPass = true;
    for (unsigned left = seeds.getCount(); left > 0; --left) {
        auto* seed = seeds.get<Entity>(left - 1);
        // The seed may have been deleted, put to sleep with an earlier island, or found in an
        // island that must stay awake.
        if (!seed || !seed->isActive() || finder.wasFound(seed))
            continue;
        // An island that sleeps is found from its first member, so a restless seed's need not be gathered.
        if (!seed->canDeactivate() || !finder.gather(seed))
            continue;
        island.sort();
        for (unsigned index = 0; index < island.getCount(); ++index)
            if (auto* member = island.get<Entity>(index))
                setActive(member, false);
    }
    m_inDeactivationPass = false;
}

void Engine::deliverEvents() {
    while (!m_eventQueue.isEmpty()) {
        EventHandler* handler = m_eventQueue[0].getHandler();
        // Owns the event from here on, so a cancelled one is deleted too, just not delivered.
        const std::unique_ptr<Event> event(m_eventQueue[0].getEvent());
        // Removed before the handler runs, so that the handler finds a consistent queue. Events it
        // adds are delivered by this same loop.
        m_eventQueue.removeAt(0);
        const InteractionEvent* interactionEvent = asInteractionEvent(event.get());
        if (!interactionEvent || !interactionEvent->m_tie.cancelled)
            handler->handleEvent(event.get());
    }
    ++m_delivery;
}

} // namespace vek
