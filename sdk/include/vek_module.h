#pragma once

#include "vek_elementid.h"
#include "vek_item.h"

#include <span>
#include <type_traits>

namespace vek {

class ElementInteraction;
class Engine;
class Entity;
class Interaction;

/// A row of a module's table of volatile interactions, as made by `interactionBetween`.
struct InteractionRegistration {
    ElementId id1;
    ElementId id2;
    Item* (*createPrototype)();
};

/// The row that gives elements with these ids, in either order, an interaction of class `T`.
template <typename T>
constexpr InteractionRegistration interactionBetween(ElementId id1, ElementId id2) {
    static_assert(std::is_base_of_v<ElementInteraction, T>);
    return {id1, id2, &T::newInstance};
}

/// A default-constructed item of whichever of `Classes` has the id, or null: a module's `createInstanceOf`.
template <typename... Classes>
Item* createOneOf(unsigned classID) {
    struct Row {
        unsigned classID;
        Item* (*create)();
    };
    static constexpr Row table[] = {{Classes::classID(), &Classes::newInstance}...};
    for (const Row& row : table)
        if (row.classID == classID)
            return row.create();
    return nullptr;
}

/// A plug-in of the engine, with hooks around every stage of the step. Hooks run over the engine's modules in
/// order. Insert a module before the items that need it.
///
/// What a module adds to the engine is written as tables:
///
///     constexpr InteractionRegistration interactions[] = {
///         interactionBetween<BoxSphereDetector>(ElementId::Box, ElementId::Sphere),
///     };
///
///     void MyModule::onInsert() { registerInteractions(interactions); }
///     void MyModule::onRemove() { unregisterInteractions(interactions); }
///     Item* MyModule::createInstanceOf(unsigned classID) { return createOneOf<Box, Sphere>(classID); }
class VEK_API Module : public Item {
    VEK_ITEM(Module, Item, 1017)

public:
    Engine* getEngine() const { return m_engine; }

    /// A new item of a class that this module provides, which the caller owns; null for any other id.
    virtual Item* createInstanceOf(unsigned /*classID*/) { return nullptr; }

    /// The module has its engine during both, but is among the engine's modules only during the first.
    virtual void onInsert() {}
    virtual void onRemove() {}

    /// The stages of a step, in order.
    /// @{
    virtual void beforeSimulate(float /*dt*/) {}
    virtual void beforeInteract(float /*dt*/) {}
    virtual void afterInteract(float /*dt*/) {}
    virtual void beforeUpdate(float /*dt*/) {}
    virtual void afterUpdate(float /*dt*/) {}
    virtual void afterSimulate(float /*dt*/) {}
    /// @}

    /// After the fact, for items of every kind. A module hears of its own insertion but not of its removal.
    virtual void onItemInserted(Item*) {}
    virtual void onItemRemoved(Item*) {}

    /// These also report the insertion and removal of what is active.
    /// @{
    virtual void onEntityActivated(Entity*) {}
    virtual void onEntityDeactivated(Entity*) {}
    virtual void onInteractionActivated(Interaction*) {}
    virtual void onInteractionDeactivated(Interaction*) {}
    /// @}

    /// For volatile interactions, which have their elements during both.
    virtual void onInteractionCreated(Interaction*) {}
    virtual void onInteractionDestroyed(Interaction*) {}

protected:
    Module();

    void registerInteractions(std::span<const InteractionRegistration> table);
    void unregisterInteractions(std::span<const InteractionRegistration> table);

private:
    friend class Engine;

    void setEngine(Engine* engine) { m_engine = engine; }

    Engine* m_engine = nullptr;
};

} // namespace vek
