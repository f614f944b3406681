#pragma once

#include "vek_item.h"
#include "vek_notcopied.h"

#include <cstdint>

namespace vek {

class Engine;
class Entity;
class EventHandler;
class InteractionEvent;

/// Something that acts between two entities in every step that either is active. A copy is in no engine.
class VEK_API Interaction : public Item {
    VEK_ABSTRACT_ITEM(Interaction, Item, 1011)

public:
    Interaction();
    Interaction(const Interaction&) = default;
    Interaction& operator=(const Interaction&) = default;
    /// Queued events about the interaction will not be delivered.
    ~Interaction() override;

    virtual Entity* getEntity1() const = 0;
    virtual Entity* getEntity2() const = 0;

    /// Whether either entity is active.
    bool isActive() const;
    /// The engine of entity 1, or failing that of entity 2, whether or not the interaction has been inserted.
    Engine* getEngine() const;
    bool isInsertedIntoEngine() const { return getEngine() != nullptr; }

    /// Once in every step while the interaction is active, before the solve.
    virtual void onInteract(float /*dt*/) {}
    virtual void onInsert() {}
    virtual void onRemove() {}
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    /// The answer to `requestNotification`.
    virtual void onNotify() {}

    /// An interaction with contact wakes a sleeping partner, and joins two active ones into one island.
    virtual bool hasContact() const { return false; }

    /// A persistent interaction's vetoes on its entities' waking and sleeping.
    virtual bool canActivate() const { return true; }
    virtual bool canDeactivate() const { return true; }

    /// Receives the events about this interaction's creation, activation, deactivation and destruction.
    void setInteractionEventHandler(EventHandler* handler) { m_eventHandler = handler; }
    EventHandler* getInteractionEventHandler() const { return m_eventHandler; }

protected:
    /// Has `onNotify` called once, at the start of the next step. Does nothing unless entity 1 is in an
    /// engine.
    void requestNotification();

private:
    friend class Engine;
    friend class EntityInteraction;
    friend class InteractionEvent;

    /// The way into an engine and out again.
    enum class Phase : std::uint8_t { Outside, Live, Ending, InRemoveHook };

    /// What an engine keeps in the interaction.
    struct Tie {
        Engine* engine = nullptr;
        /// The engine that owes it a notification.
        Engine* notifier = nullptr;
        /// The first of the queued events whose source it is.
        InteractionEvent* events = nullptr;
        /// The pool that a volatile interaction came from.
        std::uint16_t pool = 0;
        Phase phase = Phase::Outside;
        /// Whether the last notification about it said "activated".
        bool announcedActive = false;
        /// Whether it was reported created and has not been reported destroyed.
        bool announcedCreated = false;
    };

    EventHandler* m_eventHandler = nullptr;
    NotCopied<Tie> m_tie;
};

} // namespace vek
