#pragma once

#include "vek_batchedset.h"
#include "vek_elementid.h"
#include "vek_event.h"
#include "vek_eventqueueitem.h"
#include "vek_hashtable.h"
#include "vek_interactionblock.h"
#include "vek_itemcontainer.h"
#include "vek_module.h"
#include "vek_profiler.h"
#include "vek_vector.h"

#include <cstdint>
#include <memory>

namespace vek {

class Action;
class BoundedEntity;
class Element;
class ElementInteraction;
class Entity;
class EntityInteraction;
class EventHandler;
class Interaction;
class ProximityDetector;

/// The simulation world: a container of items that it advances step by step.
///
/// The engine owns its proximity detector, the volatile interactions and the queued events, but no inserted
/// item. Call `destroyAll`, or remove the items, before deleting it. Wherever it runs through entities or
/// interactions, it does so in the order of their addresses.
///
/// Positions are single floats, and the step rounds toward zero, so an awake body far from the origin can
/// creep toward it: a box resting 1 km out moves about 2 cm in 10 s, 10 km out about 30 cm, and 100 km out a
/// body that moves at 1 m/s covers 0.94 m in a second. Every pair of elements whose boxes overlap holds an
/// interaction, so bodies spawned in one place take memory in proportion to the square of their number.
///
/// Hooks and event handlers may insert, remove and delete items at any time, the one they are told about
/// included. Three things are ruled out:
/// - An item whose removal is under way belongs to whoever began it. `remove` and `destroy` return false for
///   it, `insert` and `Entity::setActive` do nothing, and it must not be deleted.
/// - An item that is inserting or removing parts of its own, as a character does with its bodies and joints,
///   stays until it has finished: `remove` and `destroy` return false for it too, and its parts must not be
///   added, replaced or taken away meanwhile. `ItemPin::isPinned` tells.
/// - Queries, such as `hasContact`, `canDeactivate`, `canInteractWith` and `computeBounds`, must not
///   insert, remove or delete anything.
class VEK_API Engine : public ItemContainer {
    VEK_ALLOCATED(Engine)

public:
    /// What becomes of the volatile interactions between sleeping entities.
    enum class InteractionMode : unsigned {
        /// They are not created, and are destroyed when the second entity falls asleep.
        ActiveOnly = 0,
        /// They are created and kept. The default.
        Always = 1,
        /// They are not created until one entity wakes, but are kept.
        KeepAsleep = 2,
    };

    /// Takes ownership of the detector. With null, no boxes are computed and no overlaps found.
    explicit Engine(ProximityDetector* detector);
    ~Engine() override;

    static constexpr int getVersionMajor() { return 1; }
    static constexpr int getVersionMinor() { return 5; }
    static constexpr int getVersionBuild() { return 4; }

    /// @name The step
    /// @{

    /// Advances the world by `dt` seconds. For that time the processor rounds toward zero, except while the
    /// `VLTModule` moves its particles, and flushes denormals. No step may begin within another, of whichever
    /// engine. A `dt` that is negative or not finite changes nothing, and says so in a line on the error
    /// stream.
    virtual void simulate(float dt);

    /// The length of the current or last step, and of all steps so far, in seconds.
    float getTimeStep() const { return m_timeStep; }
    float getSimulationTime() const { return m_simulationTime; }

    /// Both references stay up to date; walk them with `forEachLive` if the walk may change them.
    const Set<Entity*>& getActiveEntities() const { return m_activeEntities.get(); }
    const Set<Interaction*>& getActiveInteractions() const { return m_activeInteractions.get(); }
    /// @}

    /// @name Items
    /// @{

    /// Entities, persistent interactions, actions, blocks and modules take effect; anything else is only
    /// held. An item must not be inserted twice.
    void insert(Item* item) override;

    /// An entity goes without a deactivation event, and leaves its actions and persistent interactions
    /// behind.
    bool remove(Item* item) override;

    /// Removes every item that is not managed, then deletes them: blocks, actions, interactions, entities,
    /// other items, modules. Managed items are left to their owners.
    void destroyAll() override;

    /// In the order of insertion, except that a removal moves the last module into the gap.
    const Array<Module*>& getModules() const { return m_modules; }

    /// The first module that is of the class or derives from it, or null.
    Module* findModule(unsigned classID) const;
    template <typename T>
    T* findModule() const {
        return static_cast<T*>(findModule(T::classID()));
    }

    /// A default-constructed item, which the caller owns; null if neither the engine nor a module makes it.
    Item* createInstanceOf(unsigned classID);
    /// @}

    /// @name Settings
    /// @{

    /// The acceleration that the modules apply, in world space; (0, -10, 0) at first.
    void setGravity(const Vector& gravity);
    void setGravity(float x, float y, float z) { setGravity(Vector(x, y, z)); }
    /// Straight down the y axis.
    void setGravity(float strength) { setGravity(0, -strength, 0); }
    const Vector& getGravity() const { return m_gravity; }

    /// How much larger than its tight box an element's fat box is made; 1.1 at first. With 0 the tight box is
    /// used, and reaches the proximity detector after every move.
    void setBoundsEnlargementFactor(float factor);
    float getBoundsEnlargementFactor() const { return m_boundsEnlargementFactor; }

    void setInteractionMode(InteractionMode mode);
    InteractionMode getInteractionMode() const;

    /// Lets every layer of one bit mask meet every layer of the other, or stops it. At first each layer meets
    /// only itself. Existing interactions stay.
    void enableInteractionLayer(unsigned layers1, unsigned layers2);
    void disableInteractionLayer(unsigned layers1, unsigned layers2);

    /// A flag for the host, which the library never reads.
    void lock() { m_locked = true; }
    void unlock() { m_locked = false; }
    bool isLocked() const { return m_locked; }
    /// @}

    /// @name Overlaps
    /// @{
    ProximityDetector* getProximityDetector() const { return m_detector.get(); }

    /// From now on, elements with these ids get an interaction of the prototype's class when they start to
    /// overlap. Nothing but the class is kept. It replaces an earlier registration for the pair.
    void registerVolatileInteraction(ElementId id1, ElementId id2, const ElementInteraction& prototype);
    /// Interactions in use live on until their elements part.
    void unregisterVolatileInteraction(ElementId id1, ElementId id2);

    /// For proximity detectors. Null if no class is registered for the pair, the interaction mode rules it
    /// out, an element is not in the engine, or a hook has ended the interaction again.
    ElementInteraction* createVolatileInteractionBetween(Element* element1, Element* element2);
    void destroyVolatileInteraction(ElementInteraction* interaction);
    ElementInteraction* findVolatileInteractionBetween(const Element* element1,
                                                       const Element* element2) const;

    /// If the entity has moved, brings its boxes and overlaps up to date now rather than in the next step.
    void commit(BoundedEntity* entity);

    /// Ends all the entity's volatile interactions, and creates those that its place, its layers and the
    /// blocks now call for.
    void synchronize(BoundedEntity* entity);

    /// Creates and destroys interactions between the two entities to match their fat boxes as they are, their
    /// layers and the blocks. Boxes overlap by the rule of the proximity detector
    /// (`ProximityDetector::overlaps`); without one, boxes that touch overlap.
    void synchronize(BoundedEntity* entity1, BoundedEntity* entity2);
    /// @}

    /// @name Events
    /// Queued events are delivered at the end of the step: the first, then from the last backwards.
    /// @{

    /// Takes ownership of the event. Neither argument may be null.
    void queueEvent(Event* event, EventHandler* handler);
    const Array<EventQueueItem>& getEventQueue() const { return m_eventQueue; }

    /// Deletes, undelivered, every queued event for which `matches(Event*)` holds. The last moves into each
    /// gap.
    template <typename Predicate>
    void purgeEvents(Predicate matches) {
        for (unsigned index = 0; index < m_eventQueue.getCount();) {
            if (Event* event = m_eventQueue[index].getEvent(); matches(event)) {
                m_eventQueue.removeAt(index);
                delete event;
            } else {
                ++index;
            }
        }
    }

    /// These receive the events of all entities and all interactions, besides the objects' own handlers.
    void setEntityEventHandler(EventHandler* handler) { m_entityEventHandler = handler; }
    EventHandler* getEntityEventHandler() const { return m_entityEventHandler; }
    void setInteractionEventHandler(EventHandler* handler) { m_interactionEventHandler = handler; }
    EventHandler* getInteractionEventHandler() const { return m_interactionEventHandler; }
    /// @}

protected:
    friend class Action;
    friend class BoundedEntity;
    friend class Element;
    friend class Entity;
    friend class Interaction;
    friend class ShapeCast;

    /// Serves the requests for notification, then refreshes the boxes and overlaps of all that moved.
    void commit();
    /// Brings the boxes and overlaps of every entity inserted, moved or changed since the last step up to
    /// date, as that step will. Casts call it so that they meet what was put in just now.
    void commitBounds();
    /// Puts to sleep every island whose members all agree.
    void handleDeactivation();
    /// Deletes one spare interaction of every pool that has any.
    void reduceInteractionPool();

    void setActive(Entity* entity, bool active);
    void requestActivation(Entity* entity);
    void requestDeactivation(Entity* entity);
    void requestNotification(Entity* entity);
    void requestNotification(Interaction* interaction);
    void requestNotification(Action* action);

    void onElementInserted(Element* element);
    void onElementRemoved(Element* element);
    void invalidateBounds(BoundedEntity* entity);
    void makeElementDirty(Element* element);

    bool canInteract(Element* element1, Element* element2) const;
    bool canInteract(BoundedEntity* entity1, BoundedEntity* entity2) const;

    /// Each notification runs the object's own hook, updates the active set, queues the events and tells the
    /// modules.
    /// @{
    void onEntityActivated(Entity* entity);
    void onEntityDeactivated(Entity* entity);
    void onInteractionActivated(Interaction* interaction);
    void onInteractionDeactivated(Interaction* interaction);
    void onInteractionCreated(Interaction* interaction);
    void onInteractionDestroyed(Interaction* interaction);
    /// @}

private:
    class Batch;
    class IslandFinder;
    class Pass;
    struct Notice;
    struct Removal;
    enum class News : std::uint8_t;

    /// Its first object is the template, which is never handed out; the others are spare.
    using InteractionPool = Array<ElementInteraction*>;

    class BlockTable final : public HashTable<InteractionBlock*> {
        unsigned hash(InteractionBlock* block) const override {
            return block->getHashCode() % getBucketCount();
        }
    };

    static constexpr unsigned layerCount = 32;
    static constexpr unsigned poolCount = elementIdLimit * elementIdLimit;

    // Insertion and removal
    void insertEntity(Entity* entity);
    void removeEntity(Entity* entity);
    void insertPersistentInteraction(EntityInteraction* interaction);
    void removePersistentInteraction(EntityInteraction* interaction);
    void insertAction(Action* action);
    void removeAction(Action* action);
    void insertBlock(InteractionBlock* block);
    void removeBlock(InteractionBlock* block);
    void insertModule(Module* module);
    void removeModule(Module* module);
    void purgeEventsOfUnmanagedEntities();
    void removeUnmanaged(bool (*matches)(const Item*), Array<Item*>& removed);
    bool isBeingRemoved(const Item* item) const;
    void reportGone(const Item* item);

    // Overlaps
    InteractionPool* getPool(unsigned index) const {
        return index < poolCount ? m_pools[index].get() : nullptr;
    }
    void deletePool(unsigned index);
    void releaseVolatileInteraction(ElementInteraction* interaction);
    bool layersMeet(unsigned layers1, unsigned layers2) const;
    template <typename Feature1, typename Feature2>
    bool isBlocked(Feature1 feature1, Feature2 feature2) const;
    void synchronize(Element* element1, Element* element2);
    void unlistInvalidated(BoundedEntity* entity);
    void updateDetector();
    void createMissingInteractions(Element* element);
    template <typename Call>
    void withDetectorArgument(Call call);

    // Activity and notifications
    void updateActivity(Interaction* interaction);
    void updateActivity(Entity* entity);
    void updateVolatileInteractions(Element* element, bool waking);
    void announce(News news, Item* subject);
    void finishNotice(Notice& notice);
    bool finishNotices(Item* subject);
    static void callOwnHook(const Notice& notice);
    void record(const Notice& notice);
    static void tell(Module* module, const Notice& notice);
    template <typename EventClass>
    void queueEvents(Entity* source);
    template <typename EventClass>
    void queueEvents(Interaction* source);
    void cancelNotification(Entity* entity) { m_entitiesToNotify.remove(entity); }
    static void cancelNotification(Interaction* interaction);
    static void cancelNotification(Action* action);

    // The step
    void beginStep(float dt);
    void finishStep(float dt);
    void forEachModule(void (Module::*hook)(float), float dt);
    template <typename T>
    void notifyAll(Set<T*>& requests);
    void refreshBounds();
    void applyActivationRequests();
    void interact(float dt);
    void markSleepingPartners(const Interaction* interaction, Pass& waking);
    void update(float dt);
    void deliverEvents();

    // Debuggers
    void createDebugObjects() const;
    void removeDebugObjects() const;
    void publishInteractionMode(bool first) const;
    void publishProfile() const;

    float m_simulationTime = 0;
    float m_timeStep = 0;
    Vector m_gravity{0, -10, 0};
    float m_boundsEnlargementFactor = 1.1f;
    bool m_keepInteractions = true;
    /// Whether the interactions of a sleeping entity wait to be created until it wakes.
    bool m_createInteractions = false;
    bool m_locked = false;
    bool m_inDeactivationPass = false;

    Array<Module*> m_modules;
    mutable BatchedSet<Entity> m_activeEntities;
    mutable BatchedSet<Interaction> m_activeInteractions;
    Set<Entity*> m_pendingActivations;
    Set<Entity*> m_pendingDeactivations;
    Set<Entity*> m_entitiesToNotify;
    Set<Interaction*> m_interactionsToNotify;
    Set<Action*> m_actionsToNotify;
    std::uint64_t m_islandCount = 0;

    EventHandler* m_entityEventHandler = nullptr;
    EventHandler* m_interactionEventHandler = nullptr;
    Array<EventQueueItem> m_eventQueue;
    /// The number of the delivery that will empty the queue next.
    unsigned m_delivery = 1;

    /// What is under way further up the call stack, innermost first.
    Notice* m_notices = nullptr;
    Removal* m_removals = nullptr;
    Pass* m_passes = nullptr;

    std::unique_ptr<ProximityDetector> m_detector;
    Array<BoundedEntity*> m_invalidatedEntities;
    Array<Element*> m_dirtyElements;
    /// The argument of the outermost call of the detector; empty when there is none.
    Array<Element*> m_detectorArgument;
    std::unique_ptr<BlockTable> m_blocks;
    unsigned m_layerMasks[layerCount];

    /// The indices of the pools that may have spare objects.
    Set<unsigned> m_poolsToReduce;
    std::unique_ptr<InteractionPool> m_pools[poolCount];

    /// These bytes only lend their addresses to the debugger's objects: one per profiler task, and their
    /// parent.
    char m_profilerTaskObjects[Profiler::taskCount] = {};
    char m_profilerObject = 0;
};

} // namespace vek
