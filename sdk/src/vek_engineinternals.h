#pragma once

// Any hook that the engine calls may come back into it and remove, or delete, what the engine is working on.
// Three rules make that safe:
//
// - After a hook, nothing is touched without asking an `ItemWatch` or a `Pass` whether it is still there.
// - A procedure that a hook can restart for the same object keeps its progress in the object. The inner call
//   carries on from there and finishes the job, and the outer one finds the object gone.
// - Before an object's state changes, a notification about it that is still on its round is completed. Every
//   module thus hears the object's whole story, in order.

#include "vek_boundedentity.h"
#include "vek_engine.h"
#include "vek_entityevent.h"
#include "vek_interaction.h"
#include "vek_interactionevent.h"
#include "vek_itemwatch.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vek {

inline constexpr float millisecondsPerSecond = 1000;

/// A link in one of the engine's lists of things under way, for the length of a scope.
template <typename T>
class StackLink {
public:
    StackLink(T*& innermost, T* self) : m_innermost(innermost), m_outer(std::exchange(innermost, self)) {}
    StackLink(const StackLink&) = delete;
    StackLink& operator=(const StackLink&) = delete;
    ~StackLink() { m_innermost = m_outer; }

    T* getOuter() const { return m_outer; }

private:
    T*& m_innermost;
    T* m_outer;
};

enum class Engine::News : std::uint8_t {
    ItemInserted,
    ItemRemoved,
    EntityActivated,
    EntityDeactivated,
    InteractionActivated,
    InteractionDeactivated,
    InteractionCreated,
    InteractionDestroyed,
};

/// A notification on its round.
struct Engine::Notice {
    static constexpr unsigned finished = ~0u;

    Notice(Engine& engine, News news, Item* subject)
        : news(news), subject(subject), link(engine.m_notices, this) {}

    Entity* getEntity() const { return static_cast<Entity*>(subject); }
    Interaction* getInteraction() const { return static_cast<Interaction*>(subject); }

    News news;
    Item* subject;
    bool recorded = false;
    unsigned nextModule = 0;
    StackLink<Notice> link;
};

struct Engine::Removal {
    Removal(Engine& engine, const Item* item) : item(item), link(engine.m_removals, this) {}

    const Item* item;
    StackLink<Removal> link;
};

/// Puts off the changes to the active sets for a scope.
class Engine::Batch {
public:
    explicit Batch(Engine& engine) : m_engine(engine) {
        engine.m_activeEntities.beginBatch();
        engine.m_activeInteractions.beginBatch();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch() {
        m_engine.m_activeEntities.endBatch();
        m_engine.m_activeInteractions.endBatch();
    }

private:
    Engine& m_engine;
};

/// The items that a stage is to visit, in address order. One that leaves the engine is struck out where it
/// stands, so that the indices hold and a new item at its address is not taken for it.
class Engine::Pass {
public:
    /// An item's address, with the lowest bit set once it is struck out. That leaves the order as it was.
    using Entry = std::uintptr_t;

    Pass(Engine& engine, Array<Entry>& storage) : m_entries(storage), m_link(engine.m_passes, this) {}

    Pass* getOuter() const { return m_link.getOuter(); }
    unsigned getCount() const { return m_entries.getCount(); }
    void clear() { m_entries.clear(); }

    /// Null for an item that is struck out.
    template <typename T>
    T* get(unsigned index) const {
        const Entry entry = m_entries[index];
        return entry & struck ? nullptr : static_cast<T*>(reinterpret_cast<Item*>(entry));
    }

    template <typename T>
    void assign(const Set<T*>& items) {
        m_entries.resizeForOverwrite(items.getCount());
        std::transform(items.begin(), items.end(), m_entries.begin(),
                       [](const T* item) { return entryOf(item); });
    }

    /// Takes those of `items` that are not in `known`, or are struck out there.
    template <typename T>
    void assignNew(const Set<T*>& items, const Pass& known) {
        clear();
        const Entry* next = known.m_entries.begin();
        const Entry* const end = known.m_entries.end();
        for (const T* item : items) {
            const Entry entry = entryOf(item);
            while (next != end && *next < entry)
                ++next;
            if (next == end || *next != entry)
                m_entries.append(entry);
        }
    }

    /// Adds an item out of order. Call `sort` before anything can leave the engine.
    void append(const Item* item) { m_entries.append(entryOf(item)); }
    void sort() { std::sort(m_entries.begin(), m_entries.end()); }

    /// Adds an item in its place, unless it is there.
    void insert(const Item* item) {
        const Entry entry = entryOf(item);
        const auto index = lowerBound(entry) - m_entries.begin();
        if (m_entries.begin() + index != m_entries.end() && m_entries.begin()[index] == entry)
            return;
        m_entries.append(entry);
        std::rotate(m_entries.begin() + index, m_entries.end() - 1, m_entries.end());
    }

    void strike(const Item* item) {
        if (Entry* found = lowerBound(entryOf(item)); found != m_entries.end() && *found == entryOf(item))
            *found |= struck;
    }

private:
    static constexpr Entry struck = 1;

    static Entry entryOf(const Item* item) { return reinterpret_cast<Entry>(item); }
    Entry* lowerBound(Entry entry) { return std::lower_bound(m_entries.begin(), m_entries.end(), entry); }

    Array<Entry>& m_entries;
    StackLink<Pass> m_link;
};

/// Visits an entity's elements in order, until it is gone. When the visited element is taken off the entity
/// the walk starts again, so a visit must bear repeating.
template <typename Visitor>
void forEachElement(BoundedEntity* entity, Visitor visit) {
    const ItemWatch entityWatch(entity);
    for (Element* element = entity->getElements().getFirst(); element;) {
        const ItemWatch watch(element);
        visit(element);
        if (entityWatch.isGone())
            return;
        const bool stayed = !watch.wasDeleted() && element->getBoundedEntity() == entity;
        element = stayed ? element->getNext() : entity->getElements().getFirst();
    }
}

/// The event as one of the engine's own, or null.
EntityEvent* asEntityEvent(Event* event);
InteractionEvent* asInteractionEvent(Event* event);

} // namespace vek
