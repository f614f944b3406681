// Hooks and handlers that change the world from which they are called.

#include "support/math_checks.h"
#include "support/test_items.h"
#include "vek_aabbproximitydetector.h"
#include "vek_entityevent.h"
#include "vek_interactionevent.h"
#include "vek_itemwatch.h"

#include <gtest/gtest.h>

#include <set>

namespace vek::test {
namespace {

using Mode = Engine::InteractionMode;

// Drops the order, so that lists kept in different orders can be compared by content.
template <typename T>
std::set<Item*> toSet(const T& items) {
    return {items.begin(), items.end()};
}

/// Keeps what it is told, as real modules do, and fails when told something that cannot follow.
class Bookkeeper : public Module {
public:
    // A second activation without a deactivation between them fails here, as does a deactivation
    // of something never reported active.
    void onEntityActivated(Entity* entity) override { EXPECT_TRUE(entities.insert(entity).second); }
    void onEntityDeactivated(Entity* entity) override { EXPECT_TRUE(entities.erase(entity)); }
    void onInteractionActivated(Interaction* interaction) override {
        EXPECT_TRUE(active.insert(interaction).second);
    }
    void onInteractionDeactivated(Interaction* interaction) override {
        EXPECT_TRUE(active.erase(interaction));
    }
    void onInteractionCreated(Interaction* interaction) override {
        EXPECT_TRUE(created.insert(interaction).second);
    }
    void onInteractionDestroyed(Interaction* interaction) override {
        EXPECT_TRUE(created.erase(interaction));
        // Modules may still ask a dying interaction for its entities, so both must be set at this
        // point.
        EXPECT_TRUE(interaction->getEntity1() && interaction->getEntity2());
    }

    std::set<Item*> entities, active, created;
};

TEST(Reentrancy, AnInteractionAtAReusedAddressRunsOnceInItsOwnRound) {
    TestEngine engine;
    TestEntity* pairs[3][2];
    // The pairs lie at 0 and 1, 10 and 11, 20 and 21, so each has one contact and none touches
    // another pair.
    for (int index = 0; index < 3; ++index)
        for (int side = 0; side < 2; ++side)
            pairs[index][side] = engine.addCube(static_cast<float>(10 * index + side));
    engine.step();

    // The first to run recycles all three through the pool: itself, and two that still wait for their turn.
    std::vector<Item*> runs;
    const HookListener listener([&](std::string_view hook, Item* item) {
        if (hook != "Interaction::onInteract")
            return;
        runs.push_back(item);
        // Only the first run recycles; otherwise the new interactions would replace each other
        // again as they run.
        if (runs.size() == 1)
            for (const auto& pair : pairs)
                engine.synchronize(pair[0]);
    });
    engine.step();
    const Set<Interaction*>& active = engine.getActiveInteractions();
    // Four runs: the old interaction that did the recycling, then each of the three new ones once.
    // The first two entries are equal because a new one took over the address of the old. The two
    // old ones still waiting must not run.
    EXPECT_EQ(runs, (std::vector<Item*>{active[0], active[0], active[1], active[2]}));
}

TEST(Reentrancy, AnEntityThatDeletesItselfCostsNoOtherItsUpdate) {
    TestEngine engine;
    for (int index = 0; index < 10; ++index)
        engine.addCube(10.0f * static_cast<float>(index));
    int updates = 0;
    const HookListener listener([&](std::string_view hook, Item* item) {
        // The count rises only for updates, and every second one destroys its entity. All ten must
        // still get their turn, and five remain.
        if (hook == "Entity::onUpdate" && ++updates % 2 == 0)
            engine.destroy(item);
    });
    engine.step();
    EXPECT_EQ(updates, 10);
    EXPECT_EQ(engine.getActiveEntities().getCount(), 5u);
}

TEST(Reentrancy, AModuleThatRemovesItselfCostsNoOtherItsTurn) {
    TestEngine engine;
    engine.add<TestModule>();
    engine.add<TestModule>();
    int turns = 0;
    const HookListener listener([&](std::string_view hook, Item* module) {
        if (hook == "Module::beforeUpdate" && ++turns == 1)
            engine.destroy(module);
    });
    engine.step();
    // Two added modules and the one that the engine already had make three turns, though the first
    // to run is destroyed during its own.
    EXPECT_EQ(turns, 3);
}

TEST(Reentrancy, TheCallerOfRemoveElementOwnsItEvenIfAHandlerDeletesTheEntity) {
    TestEngine engine;
    TestEntity* entity = engine.addCube(0);
    engine.addCube(1);
    engine.step();
    const HookListener listener([&](std::string_view hook, Item*) {
        // Removing the element ends its contact with the other cube, and that hook deletes the
        // entity while removeElement is still running.
        if (hook == "Interaction::onRemove")
            engine.destroy(entity);
    });

    TestElement* element = entity->getElement();
    // The watches tell of a deletion without touching the object, which may no longer exist.
    const ItemWatch entityWatch(entity), elementWatch(element);
    entity->removeElement(element);
    EXPECT_TRUE(entityWatch.wasDeleted());
    // An assertion, since the lines after it use the element.
    ASSERT_FALSE(elementWatch.wasDeleted());
    EXPECT_EQ(element->getBoundedEntity(), nullptr);
    delete element;
}

/// Does something to the world from any hook or handler, by preference to the item that it is told about.
class Saboteur {
public:
    Saboteur(TestEngine& engine, unsigned seed) : m_engine(engine), m_random(seed) {}

    void onHook(Item* subject) {
        // At the top level one hook in 25 leads to a deed, inside a deed one in eight. The limit
        // keeps deeds that set off hooks, which set off further deeds, from nesting without end.
        if (m_depth < 4 && m_random.index(m_depth == 0 ? 25 : 8) == 0)
            act(subject);
    }

    void act(Item* subject) {
        ++m_depth;
        // Two times in three the deed hits the entity behind the subject, the one that the running
        // code is most likely still using.
        if (TestEntity* entity = m_random.index(3) ? entityBehind(subject) : anyEntity())
            meddleWith(entity);
        // Deeds delete entities all the time; this refills the world without letting it grow past
        // a bound.
        if (m_engine.getItems().getCount() < 40)
            addEntity();
        --m_depth;
    }

private:
    Point anyPlace() { return {m_random.real(0, 12), m_random.real(0, 4), 0}; }

    void addEntity() {
        auto* entity = VEK_NEW TestEntity(anyPlace(), Vector(1, 1, 1), m_random.index(2) == 0);
        entity->maySleep = m_random.index(8) != 0;
        m_engine.insert(entity);
    }

    TestEntity* anyEntity() {
        // Null when the pick is a joint, a block or anything else that is no TestEntity, so
        // callers must check.
        return itemCast<TestEntity>(m_engine.getItems()[m_random.index(m_engine.getItems().getCount())]);
    }

    TestEntity* entityBehind(Item* subject) {
        if (const auto* interaction = itemCast<Interaction>(subject))
            subject = m_random.index(2) ? interaction->getEntity1() : interaction->getEntity2();
        else if (const auto* element = itemCast<Element>(subject))
            subject = element->getBoundedEntity();
        else if (const auto* action = itemCast<Action>(subject))
            subject = action->getEntity();
        // A hook can run for an item whose entity is already out of the engine; a random one takes
        // its place.
        return m_engine.contains(subject) ? itemCast<TestEntity>(subject) : anyEntity();
    }

    static bool names(Item* item, const TestEntity* entity) {
        if (const auto* joint = itemCast<TestJoint>(item))
            return joint->getEntity1() == entity || joint->getEntity2() == entity;
        if (const auto* block = itemCast<InteractionBlock>(item))
            return block->getFeature1()->getEntity() == entity || block->getFeature2()->getEntity() == entity;
        return itemCast<Action>(item) && itemCast<Action>(item)->getEntity() == entity;
    }

    Item* findDependent(const TestEntity* entity) const {
        // Searched anew each time, since any hook may have changed the list since the last call.
        for (Item* item : m_engine.getItems())
            if (names(item, entity))
                return item;
        return nullptr;
    }

    /// While an entity is pinned, nobody else deletes it or gives it dependents.
    void destroy(TestEntity* entity) {
        // An outer call is already destroying this entity and will finish the job, so the nested
        // one leaves it alone.
        if (!m_pinned.insert(entity).second)
            return;
        Item* dependent = findDependent(entity);
        // Hooks of one destruction may take away other dependents too, so each round looks for the
        // next from the start. The loop also ends if a dependent cannot be destroyed.
        while (dependent && destroyDependent(dependent))
            dependent = findDependent(entity);
        // The entity goes only if nothing names it any more and no destruction further up the
        // stack still needs it. Only the call that really removed it may delete it.
        const bool removed = !dependent && !m_needed.count(entity) && m_engine.remove(entity);
        // Unpinned before the deletion, because a new entity could get the same address and would
        // then count as pinned.
        m_pinned.erase(entity);
        if (removed)
            delete entity;
    }

    /// Modules hear of the removal after the item has left the list, and it still names its entities then.
    bool destroyDependent(Item* dependent) {
        // Nested destructions may need the same entity, so each keeps iterators to its own
        // entries. Erasing by value would also drop those of the others.
        std::vector<std::multiset<const Item*>::iterator> needed;
        // Collected beforehand, as the dependent can no longer be asked once it is destroyed.
        for (Item* item : m_engine.getItems())
            if (const auto* entity = itemCast<TestEntity>(item); entity && names(dependent, entity))
                needed.push_back(m_needed.insert(entity));
        const bool destroyed = m_engine.destroy(dependent);
        for (const auto entry : needed)
            m_needed.erase(entry);
        return destroyed;
    }

    void reinsert(TestEntity* entity) {
        // An entity that others name stays where it is. The pin keeps hooks of the removal from
        // deleting the entity before it is inserted again.
        if (findDependent(entity) || !m_pinned.insert(entity).second)
            return;
        const bool removed = m_engine.remove(entity);
        m_pinned.erase(entity);
        if (removed)
            m_engine.insert(entity);
    }

    void dropElement(TestEntity* entity) {
        Element* element = entity->getElements().getLast();
        // At least one element always stays. The pin stops a nested call from removing and
        // deleting the same element.
        if (entity->getElements().getCount() < 2 || !m_pinned.insert(element).second)
            return;
        entity->removeElement(element);
        m_pinned.erase(element);
        // The entity may be gone by now, but the element belongs to the caller of removeElement
        // either way.
        delete element;
    }

    void meddleWith(TestEntity* entity) {
        TestEntity* other = anyEntity();
        // A pinned entity must get no new dependents, or the loop that clears them might never
        // end.
        const bool mayLink = other && !m_pinned.count(entity) && !m_pinned.count(other);
        // An entry that stands twice is twice as likely: destroying has two chances in 18. Only
        // the chosen deed runs, and nothing afterwards may use the entity, since it may have been
        // deleted.
        const std::function<void()> deeds[] = {
            [&] { destroy(entity); },
            [&] { destroy(entity); },
            [&] { reinsert(entity); },
            [&] { entity->setActive(!entity->isActive()); },
            [&] { entity->setActive(!entity->isActive()); },
            [&] { entity->isActive() ? entity->requestDeactivation() : entity->requestActivation(); },
            [&] { entity->requestNotification(); },
            [&] { entity->moveTo(anyPlace()); },
            [&] { entity->moveTo(anyPlace()), m_engine.commit(entity); },
            [&] { entity->moveTo(anyPlace()), m_engine.synchronize(entity); },
            [&] {
                entity->insertElement(VEK_NEW TestElement({1, 1, 1}, {1, 0, 0}));
            },
            [&] { dropElement(entity); },
            [&] { mayLink&& m_engine.add<TestJoint>(entity, other); },
            [&] { mayLink&& m_engine.add<InteractionBlock>(entity, other); },
            [&] { mayLink&& m_engine.add<TestAction>(entity); },
            [&] { findDependent(entity) && destroyDependent(findDependent(entity)); },
            [&] { requestNotifications(entity); },
            [&] { m_engine.getActiveEntities(), m_engine.getActiveInteractions(); },
        };
        deeds[m_random.index(std::size(deeds))]();
    }

    static void requestNotifications(const TestEntity* entity) {
        // The casts hold because the actions added here are all TestActions and the contacts in a
        // TestEngine are TestContacts.
        for (Action* action : entity->getActions())
            static_cast<TestAction*>(action)->requestNotification();
        for (const Element* element : entity->getElements())
            for (ElementInteraction* contact : element->getVolatileInteractions())
                static_cast<TestContact*>(contact)->requestNotification();
    }

    TestEngine& m_engine;
    Random m_random;
    int m_depth = 0;
    // Holds entities and elements that a call further up the stack is working on.
    std::set<const Item*> m_pinned;
    // A multiset, as several destructions in progress can count on the same entity.
    std::multiset<const Item*> m_needed;
};

/// Compares the engine's sets, and a module's copy of them, with what the items themselves say.
void expectConsistent(const Engine& engine, const Bookkeeper& books) {
    std::set<Item*> entities, active, created;
    for (Item* item : engine.getItems()) {
        if (auto* joint = itemCast<TestJoint>(item); joint && joint->isActive())
            active.insert(joint);
        auto* entity = itemCast<TestEntity>(item);
        if (!entity)
            continue;
        if (entity->isActive())
            entities.insert(entity);
        for (Element* element : entity->getElements()) {
            std::set<Element*> partners;
            for (ElementInteraction* contact : element->getVolatileInteractions()) {
                // Two elements may share at most one contact, so a partner seen twice is an error.
                EXPECT_TRUE(partners.insert(contact->getOtherElement(element)).second);
                // A contact is reached from both of its elements; the set keeps it once. Joints
                // are left out, as they are inserted rather than created by the engine.
                created.insert(contact);
                if (contact->isActive())
                    active.insert(contact);
            }
        }
    }
    EXPECT_EQ(toSet(engine.getActiveEntities()), entities);
    EXPECT_EQ(toSet(engine.getActiveInteractions()), active);
    EXPECT_EQ(books.entities, entities);
    EXPECT_EQ(books.active, active);
    EXPECT_EQ(books.created, created);
}

ProximityDetector* createDetector(bool bruteForce) {
    if (bruteForce)
        return VEK_NEW AABBProximityDetector;
    return VEK_NEW DefaultProximityDetector;
}

// The parameters are the interaction mode and the choice of detector: three modes times two
// detectors give six runs.
class Sabotage : public testing::TestWithParam<std::tuple<Mode, bool>> {};

TEST_P(Sabotage, LeavesTheWorldConsistent) {
    const auto [mode, bruteForce] = GetParam();
    RecordingHandler handler;
    TestEngine engine(createDetector(bruteForce));
    engine.setInteractionMode(mode);
    engine.setEntityEventHandler(&handler);
    engine.setInteractionEventHandler(&handler);
    const Bookkeeper* books = engine.add<Bookkeeper>();

    // The fixed seed gives the same sequence of random numbers in every run, which helps to repeat
    // a failure.
    Saboteur saboteur(engine, 1);
    // Declared after the engine and the saboteur, so it is gone before either of them is
    // destroyed.
    const HookListener listener([&](std::string_view, Item* item) { saboteur.onHook(item); });
    handler.onEvent = [&](Event* event) {
        // One handler serves both kinds of event, and the class name decides which cast is valid.
        if (std::string_view(event->getClassName()).starts_with("Entity"))
            saboteur.onHook(static_cast<EntityEvent*>(event)->getSource());
        else
            saboteur.onHook(static_cast<InteractionEvent*>(event)->getSource());
    };

    // Stops at the first failure, because each later step would only repeat it.
    for (int step = 0; step < 400 && !HasFailure(); ++step) {
        // Without a subject and without a draw, so at least one deed is tried before each step.
        saboteur.act(nullptr);
        engine.step();
        // Compared between steps, when no hook is running and the sets have to agree.
        expectConsistent(engine, *books);
    }
}

INSTANTIATE_TEST_SUITE_P(InEveryMode, Sabotage,
                         testing::Combine(testing::Values(Mode::ActiveOnly, Mode::Always, Mode::KeepAsleep),
                                          testing::Bool()));

} // namespace
} // namespace vek::test
