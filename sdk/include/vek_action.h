#pragma once

#include "vek_item.h"
#include "vek_notcopied.h"

namespace vek {

class Engine;
class Entity;

/// A behaviour of one entity. Inserted into the engine, it is updated in every step that the entity is
/// active.
class VEK_API Action : public Item {
    VEK_ABSTRACT_ITEM(Action, Item, 1027)

public:
    explicit Action(Entity* entity);
    Action(const Action&) = default;
    Action& operator=(const Action&) = default;
    ~Action() override;

    Entity* getEntity() const { return m_entity; }

    /// These three answer for the entity.
    bool isActive() const;
    Engine* getEngine() const;
    bool isInsertedIntoEngine() const { return getEngine() != nullptr; }

    /// After the solve, and before any entity is updated.
    virtual void onUpdate(float /*dt*/) {}
    virtual void onInsert() {}
    virtual void onRemove() {}
    /// These two run only when the action of an active entity is inserted and removed, not when the entity
    /// wakes or sleeps.
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    /// The answer to `requestNotification`.
    virtual void onNotify() {}

    /// The action's vetoes on the entity's waking and sleeping.
    virtual bool canActivate() const { return true; }
    virtual bool canDeactivate() const { return true; }

protected:
    Action() : Action(nullptr) {}

    /// Has `onNotify` called once, at the start of the next step. Does nothing outside an engine.
    void requestNotification();

private:
    friend class Engine;

    /// What an engine keeps in the action.
    struct Tie {
        /// The engine that owes it a notification.
        Engine* notifier = nullptr;
    };

    Entity* m_entity;
    NotCopied<Tie> m_tie;
};

} // namespace vek
