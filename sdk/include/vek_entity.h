#pragma once

#include "vek_array.h"
#include "vek_item.h"
#include "vek_notcopied.h"
#include "vek_set.h"

#include <cstdint>

namespace vek {

class Action;
class Engine;
class EntityInteraction;
class EventHandler;

/// An item that takes part in the simulation step, and is either active or asleep.
///
/// Remove an entity from its engine before deleting it, and with it every action, persistent interaction and
/// block that names it: none of these leaves by itself. A copy is in no engine.
class VEK_API Entity : public Item {
    VEK_ITEM(Entity, Item, 1003)

public:
    Entity() : Entity(0, true) {}
    Entity(unsigned type, bool active);

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

    Engine* getEngine() const { return m_tie.engine; }
    bool isInsertedIntoEngine() const { return getEngine() != nullptr; }

    /// The host's number by which an `InteractionBlock` names a whole group of entities; 0 is no type.
    void setType(unsigned type);
    unsigned getType() const { return m_type; }

    /// Wakes the entity or puts it to sleep at once, with all the hooks that this entails.
    /// An entity keeps its state when it leaves an engine.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    /// Takes effect early in the next step; the later of two requests wins. Outside an engine, at once.
    virtual void requestActivation();
    virtual void requestDeactivation();

    /// Whether a contact may wake the entity, and whether its island may fall asleep. By default, whether all
    /// its actions and persistent interactions agree.
    virtual bool canActivate() const;
    virtual bool canDeactivate() const;

    /// Once in every step while the entity is active, after the solve.
    virtual void onUpdate(float /*dt*/) {}
    /// The answer to `requestNotification`.
    virtual void onNotify() {}
    /// These two also run when an active entity is inserted and removed.
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    /// The entity has its engine during both.
    virtual void onInsert() {}
    virtual void onRemove() {}

    /// The inserted interactions and actions that name this entity.
    const Set<EntityInteraction*>& getPersistentInteractions() const { return m_tie.persistentInteractions; }
    const Array<Action*>& getActions() const { return m_tie.actions; }
    unsigned getActionCount() const { return m_tie.actions.getCount(); }
    Action* getAction(unsigned index) const { return m_tie.actions[index]; }

    /// Receives this entity's `EntityActivatedEvent`s and `EntityDeactivatedEvent`s.
    void setEntityEventHandler(EventHandler* handler) { m_eventHandler = handler; }
    EventHandler* getEntityEventHandler() const { return m_eventHandler; }

protected:
    /// Has `onNotify` called once, at the start of the next step. Does nothing outside an engine.
    void requestNotification();

    void insertAction(Action* action);
    void removeAction(Action* action);

private:
    friend class Engine;
    friend class EntityInteraction;

    /// What an engine keeps in the entity.
    struct Tie {
        Engine* engine = nullptr;
        /// Whether it is a `BoundedEntity`, so that the step need not ask.
        bool bounded = false;
        /// Whether the last notification about it said "activated".
        bool announcedActive = false;
        /// The last delivery for which an event about it was queued.
        unsigned delivery = 0;
        /// The last island it was found in.
        std::uint64_t island = 0;
        Set<EntityInteraction*> persistentInteractions{noStorage};
        Array<Action*> actions = Array<Action*>(noStorage);
    };

    void insertPersistentInteraction(EntityInteraction* interaction);
    void removePersistentInteraction(EntityInteraction* interaction);
    void storeActive(bool active);
    void publish(bool first) const;

    bool m_active;
    unsigned m_type;
    NotCopied<Tie> m_tie;
    EventHandler* m_eventHandler = nullptr;
};

} // namespace vek
