// The simplest items of every kind, for tests of the engine that need no physics.

#pragma once

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_action.h"
#include "vek_boundedentity.h"
#include "vek_defaultproximitydetector.h"
#include "vek_elementinteraction.h"
#include "vek_engine.h"
#include "vek_entityinteraction.h"
#include "vek_eventhandler.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vek::test {

/// Hears, for a scope, every hook of the classes below: "Entity::onUpdate", "Module::onItemRemoved" and so
/// on. The item is the hook's argument if it has one, and otherwise its object.
class HookListener {
public:
    using Function = std::function<void(std::string_view hook, Item* item)>;

    explicit HookListener(Function function) : m_function(std::move(function)) {}
    // A copy would take over `m_outer` without being registered, and its destructor would then
    // reset `s_current` while the first listener still lives.
    HookListener(const HookListener&) = delete;
    // Listeners must end in the reverse order of their start, as scopes do: this puts back the one
    // that was current before.
    ~HookListener() { s_current = m_outer; }

    // Calls the innermost listener alone, so an outer one misses the hooks that run while an inner
    // one lives. Without a listener, the hook passes unheard.
    static void report(std::string_view hook, Item* item) {
        if (s_current)
            s_current->m_function(hook, item);
    }

private:
    static inline HookListener* s_current = nullptr;

    Function m_function;
    // Saves the previous listener and registers this one in a single step. `m_function` is already
    // set by then, as members are initialized in the order of their declaration.
    HookListener* m_outer = std::exchange(s_current, this);
};

/// The hooks that run during `action` and whose names contain `filter`, in order.
inline std::vector<std::string> hooksDuring(const std::function<void()>& action,
                                            std::string_view filter = "") {
    std::vector<std::string> hooks;
    // An empty filter is found at position 0 of any name and so lets everything through, while
    // "onInsert" keeps "Element::onInsert" and "Entity::onInsert" but not
    // "Module::onItemInserted".
    const HookListener listener([&](std::string_view hook, Item*) {
        if (hook.find(filter) != hook.npos)
            hooks.emplace_back(hook);
    });
    action();
    return hooks;
}

/// A box at an offset from its `TestEntity`.
class TestElement : public Element {
    VEK_ITEM(TestElement, Element, 90001)

public:
    explicit TestElement(const Vector& extent = {1, 1, 1}, const Vector& offset = {})
        : extent(extent), offset(offset) {}

    void serialize(SerializeOutputAdapter* out) override {
        Element::serialize(out);
        out->writeVector(extent);
        out->writeVector(offset);
    }
    // Reads in the order in which the other overload writes, base class first. A field added to
    // one must be added at the same place in the other.
    void serialize(SerializeInputAdapter* in) override {
        Element::serialize(in);
        in->readVector(extent);
        in->readVector(offset);
    }

    // `TestModule` registers its contacts for pairs of this id, so another id here would leave
    // overlapping elements without a `TestContact`.
    ElementId getElementId() const override { return ElementId::Box; }
    void computeBounds(AABB& bounds) override;
    void onInsert() override { HookListener::report("Element::onInsert", this); }
    void onRemove() override { HookListener::report("Element::onRemove", this); }

    Vector extent;
    Vector offset;
};

/// Stays awake until `maySleep` is set.
class TestEntity : public BoundedEntity {
    VEK_ITEM(TestEntity, BoundedEntity, 90002)

public:
    TestEntity() = default;
    // The position is set before the element goes in, so that its bounds can already be computed
    // from it. The default constructor inserts no element.
    explicit TestEntity(const Point& position, const Vector& extent = {1, 1, 1}, bool active = true)
        : BoundedEntity(0, active), m_position(position) {
        insertElement(VEK_NEW TestElement(extent));
    }

    void serialize(SerializeOutputAdapter* out) override {
        BoundedEntity::serialize(out);
        out->writePoint(m_position);
    }
    void serialize(SerializeInputAdapter* in) override {
        BoundedEntity::serialize(in);
        in->readPoint(m_position);
    }

    // The cast is unchecked, so the first element must be a `TestElement`.
    TestElement* getElement() const { return static_cast<TestElement*>(getElements().getFirst()); }
    const Point& getPosition() const { return m_position; }
    // The elements compute their bounds from `m_position`, so the old bounds must be invalidated,
    // and only once the new position is in place.
    void moveTo(const Point& position) {
        m_position = position;
        invalidateBounds();
    }

    using BoundedEntity::invalidateBounds;
    using Entity::requestNotification;

    // The flags can only forbid: with `mayWake` or `maySleep` set, the base class still has its
    // say.
    bool canActivate() const override { return mayWake && Entity::canActivate(); }
    bool canDeactivate() const override { return maySleep && Entity::canDeactivate(); }
    void onUpdate(float) override { HookListener::report("Entity::onUpdate", this); }
    void onNotify() override { HookListener::report("Entity::onNotify", this); }
    void onActivate() override { HookListener::report("Entity::onActivate", this); }
    void onDeactivate() override { HookListener::report("Entity::onDeactivate", this); }
    void onInsert() override { HookListener::report("Entity::onInsert", this); }
    void onRemove() override { HookListener::report("Entity::onRemove", this); }
    void onElementInserted() override { HookListener::report("Entity::onElementInserted", this); }
    void onElementRemoved() override { HookListener::report("Entity::onElementRemoved", this); }

    bool mayWake = true;
    bool maySleep = false;

private:
    Point m_position;
};

// Defined here because it needs the complete `TestEntity`. With the owner at (3, 0, 0), an offset
// of (0, 1, 0) and an extent of (1, 1, 1), the box reaches from (2, 0, -1) to (4, 2, 1). Without a
// `TestEntity` as its owner, the element is placed by its offset from a default point.
inline void TestElement::computeBounds(AABB& bounds) {
    const auto* owner = itemCast<TestEntity>(getBoundedEntity());
    bounds = AABB((owner ? owner->getPosition() : Point()) + offset, extent);
}

// Puts the reporting hooks on top of either interaction base. The names start with "Interaction::"
// for both, so a listener that must tell contacts from joints has to look at the item.
template <typename Base>
class ReportingInteraction : public Base {
public:
    ReportingInteraction() = default;
    ReportingInteraction(Entity* entity1, Entity* entity2) : Base(entity1, entity2) {}

    using Base::requestNotification;

    bool hasContact() const override { return touching; }
    void onInteract(float) override { HookListener::report("Interaction::onInteract", this); }
    void onInsert() override { HookListener::report("Interaction::onInsert", this); }
    void onRemove() override { HookListener::report("Interaction::onRemove", this); }
    void onActivate() override { HookListener::report("Interaction::onActivate", this); }
    void onDeactivate() override { HookListener::report("Interaction::onDeactivate", this); }
    void onNotify() override { HookListener::report("Interaction::onNotify", this); }

    bool touching = true;
};

class TestContact : public ReportingInteraction<ElementInteraction> {
    // The macro names the library class as the base, since the template in between has no
    // `VEK_ITEM` of its own.
    VEK_ITEM(TestContact, ElementInteraction, 90003)
};

class TestJoint : public ReportingInteraction<EntityInteraction> {
    VEK_ITEM(TestJoint, EntityInteraction, 90004)

public:
    using ReportingInteraction::ReportingInteraction;
};

class TestAction : public Action {
    VEK_ITEM(TestAction, Action, 90005)

public:
    explicit TestAction(Entity* entity = nullptr) : Action(entity) {}

    using Action::requestNotification;

    // Does not ask the base class, unlike the entity's version: the flag alone decides.
    bool canDeactivate() const override { return allowsSleep; }
    void onUpdate(float) override { HookListener::report("Action::onUpdate", this); }
    void onInsert() override { HookListener::report("Action::onInsert", this); }
    void onRemove() override { HookListener::report("Action::onRemove", this); }
    void onActivate() override { HookListener::report("Action::onActivate", this); }
    void onDeactivate() override { HookListener::report("Action::onDeactivate", this); }
    void onNotify() override { HookListener::report("Action::onNotify", this); }

    bool allowsSleep = true;
};

/// Gives overlapping `TestElement`s a `TestContact`, and creates the classes above by id.
class TestModule : public Module {
    VEK_ITEM(TestModule, Module, 90000)

public:
    // A class that this module is to create by its id, as for a snapshot, must be in this list.
    Item* createInstanceOf(unsigned classID) override {
        return createOneOf<TestElement, TestEntity, TestJoint>(classID);
    }
    // Registration and its removal are a pair, and both refer to the static table below, which
    // outlives the module.
    void onInsert() override { registerInteractions(interactions); }
    void onRemove() override { unregisterInteractions(interactions); }

    void beforeSimulate(float) override { HookListener::report("Module::beforeSimulate", this); }
    void beforeInteract(float) override { HookListener::report("Module::beforeInteract", this); }
    void afterInteract(float) override { HookListener::report("Module::afterInteract", this); }
    void beforeUpdate(float) override { HookListener::report("Module::beforeUpdate", this); }
    void afterUpdate(float) override { HookListener::report("Module::afterUpdate", this); }
    void afterSimulate(float) override { HookListener::report("Module::afterSimulate", this); }

    // From here on the listener gets the item concerned and not the module.
    void onItemInserted(Item* item) override { HookListener::report("Module::onItemInserted", item); }
    void onItemRemoved(Item* item) override { HookListener::report("Module::onItemRemoved", item); }
    void onEntityActivated(Entity* item) override { HookListener::report("Module::onEntityActivated", item); }
    void onEntityDeactivated(Entity* item) override {
        HookListener::report("Module::onEntityDeactivated", item);
    }
    void onInteractionActivated(Interaction* item) override {
        HookListener::report("Module::onInteractionActivated", item);
    }
    void onInteractionDeactivated(Interaction* item) override {
        HookListener::report("Module::onInteractionDeactivated", item);
    }
    void onInteractionCreated(Interaction* item) override {
        HookListener::report("Module::onInteractionCreated", item);
    }
    void onInteractionDestroyed(Interaction* item) override {
        HookListener::report("Module::onInteractionDestroyed", item);
    }

private:
    static constexpr InteractionRegistration interactions[] = {
        interactionBetween<TestContact>(ElementId::Box, ElementId::Box),
    };
};

/// Notes the class of every event, and then passes it to `onEvent` if that is set.
class RecordingHandler final : public EventHandler {
public:
    // The name is copied before `onEvent` runs, so the record stands even if that function removes
    // the event's source.
    void handleEvent(Event* event) override {
        events.emplace_back(event->getClassName());
        if (onEvent)
            onEvent(event);
    }

    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    std::vector<std::string> events;
    std::function<void(Event*)> onEvent;
};

/// An engine with a `TestModule`, which destroys its items when it goes.
class TestEngine : public Engine {
public:
    // The module goes in before a test can insert anything, so that it is there for the items that
    // follow.
    explicit TestEngine(ProximityDetector* detector = VEK_NEW DefaultProximityDetector) : Engine(detector) {
        add<TestModule>();
    }
    ~TestEngine() override { destroyAll(); }

    template <typename T, typename... Arguments>
    T* add(Arguments&&... arguments) {
        T* item = VEK_NEW T(std::forward<Arguments>(arguments)...);
        insert(item);
        return item;
    }

    /// A cube of half width 1 on the x axis.
    TestEntity* addCube(float x, bool active = true) {
        // Cubes overlap when their positions differ by less than 2: those at 0 and 1.5 share the
        // stretch from 0.5 to 1, while those at 0 and 3 are 1 apart.
        return add<TestEntity>(Point(x, 0, 0), Vector(1, 1, 1), active);
    }

    void step() { simulate(1.0f / 60); }

    /// The interaction between the first elements of the two, or null.
    TestContact* findContact(const TestEntity* a, const TestEntity* b) const {
        // The cast relies on nothing but `TestContact` being registered for two boxes. A null
        // result stays null.
        return static_cast<TestContact*>(findVolatileInteractionBetween(a->getElement(), b->getElement()));
    }
};

} // namespace vek::test
