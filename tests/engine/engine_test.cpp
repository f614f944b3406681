/*
 * Checks what an engine does as items enter, leave and step, mostly by recording the hooks and
 * events that a call sets off. A test builds a TestEngine, changes its world, and compares the
 * recorded names, or the contacts between cubes, with what it expects. Some effects must show at
 * once and others only after step or synchronize, so the place of those calls is part of what is
 * tested. An item taken out with remove is left to the test to delete, while destroy removes and
 * deletes it.
 */
#include "support/counting_allocator.h"
#include "support/test_items.h"
#include "vek_interactionevent.h"

#include <gtest/gtest.h>

#include <memory>

namespace vek::test {
namespace {

using Names = std::vector<std::string>;

TEST(Engine, RunsTheHooksOfInsertionAndRemovalInOrder) {
    TestEngine engine;
    TestEntity entity{Point()};
    TestAction action(&entity);
    // The second cube is in the engine before any hook is recorded, so its own insertion appears
    // in none of the lists.
    TestJoint joint(&entity, engine.addCube(10, false));
    struct Case {
        Item* item;
        Names insertion, removal;
    };
    const Case cases[] = {
        {&entity,
         {"Entity::onInsert", "Entity::onActivate", "Module::onEntityActivated", "Element::onInsert",
          "Module::onItemInserted"},
         {"Entity::onDeactivate", "Module::onEntityDeactivated", "Entity::onRemove", "Element::onRemove",
          "Module::onItemRemoved"}},
        {&action,
         {"Action::onInsert", "Action::onActivate", "Module::onItemInserted"},
         {"Action::onDeactivate", "Action::onRemove", "Module::onItemRemoved"}},
        {&joint,
         {"Interaction::onInsert", "Interaction::onActivate", "Module::onInteractionActivated",
          "Module::onItemInserted"},
         {"Interaction::onDeactivate", "Module::onInteractionDeactivated", "Interaction::onRemove",
          "Module::onItemRemoved"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hooksDuring([&] { engine.insert(c.item); }), c.insertion);
    // The entity goes first, and keeps its active flag for the others' sake.
    for (const Case& c : cases) {
        EXPECT_EQ(hooksDuring([&] { EXPECT_TRUE(engine.remove(c.item)); }), c.removal);
        // A second removal reports false and must run no hook.
        EXPECT_EQ(hooksDuring([&] { EXPECT_FALSE(engine.remove(c.item)); }), Names());
    }
}

TEST(Engine, ARemovedEntityLeavesNoEventsOrRequestsBehind) {
    RecordingHandler engineWide, own;
    TestEngine engine;
    engine.setEntityEventHandler(&engineWide);
    engine.addCube(10);
    auto* entity = VEK_NEW TestEntity(Point());
    entity->setEntityEventHandler(&own);
    engine.insert(entity);
    // The cube's activation is queued for the engine-wide handler, the entity's for that handler
    // and for its own: 1 + 2 = 3. Destroying the entity must take its two back out of the queue.
    EXPECT_EQ(engine.getEventQueue().getCount(), 3u);

    entity->requestNotification();
    entity->requestDeactivation();
    engine.destroy(entity);
    // The single update is the cube's. A notification or deactivation of the destroyed entity
    // would show up here too, since the filter lets through the hooks of every entity.
    EXPECT_EQ(hooksDuring([&] { engine.step(); }, "Entity"), Names{"Entity::onUpdate"});
    EXPECT_EQ(engineWide.events, Names{"EntityActivatedEvent"});
    EXPECT_EQ(own.events, Names());
}

TEST(Engine, DropsTheEventsAndRequestsOfADeletedInteraction) {
    RecordingHandler handler;
    TestEngine engine;
    engine.setInteractionEventHandler(&handler);
    TestEntity *a = engine.addCube(0), *b = engine.addCube(10);
    auto* kept = engine.add<TestJoint>(a, b);
    auto* deleted = engine.add<TestJoint>(a, b);
    engine.remove(deleted);
    // The request is made between removal and deletion, so clearing requests in remove alone would
    // not be enough to pass.
    deleted->requestNotification();
    delete deleted;

    handler.onEvent = [&](Event* event) {
        // Both joints queued an activation event, but only the one that still exists may be named
        // as a source.
        EXPECT_EQ(static_cast<InteractionEvent*>(event)->getSource(), kept);
    };
    EXPECT_EQ(hooksDuring([&] { engine.step(); }, "onNotify"), Names());
    EXPECT_EQ(handler.events, Names{"InteractionActivatedEvent"});
}

TEST(Engine, BlocksActAtOnceUnlessTheyNameAType) {
    TestEngine engine;
    TestEntity *a = engine.addCube(0), *b = engine.addCube(1);
    a->setType(7);
    b->setType(3);
    engine.step();

    struct Case {
        InteractionBlock block;
        bool immediate, betweenEntities;
    };
    // With a of type 7 and b of type 3, each row blocks the same pair, by element, entity or type.
    // A row that names a type takes effect at the next synchronize, and only rows without an
    // element make the entities themselves refuse each other.
    Case cases[] = {
        {{b->getElement(), a->getElement()}, true, false},
        {{b->getElement(), a}, true, false},
        {{a->getElement(), 3u}, false, false},
        {{b, a}, true, true},
        {{b, 7u}, false, true},
        {{7u, 3u}, false, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.block.getType()));
        // Two equal blocks cover the pair, so that lifting the first must not lift the second.
        InteractionBlock twin(c.block);
        engine.insert(&c.block);
        engine.insert(&twin);
        EXPECT_EQ(engine.findContact(a, b) == nullptr, c.immediate);
        EXPECT_EQ(a->canInteractWith(b), !c.betweenEntities);

        engine.remove(&c.block);
        // The twin still holds, so even a fresh look for partners finds no contact.
        engine.synchronize(a);
        EXPECT_EQ(engine.findContact(a, b), nullptr);

        engine.remove(&twin);
        EXPECT_EQ(engine.findContact(a, b) != nullptr, c.immediate);
        engine.synchronize(a, b);
        // Each round starts from an existing contact. The assertion ends the test if that is
        // missing, as the next row would then prove nothing.
        ASSERT_NE(engine.findContact(a, b), nullptr);
    }
}

TEST(Engine, LiftingABlockPairsNothingThatIsNewOrRemoved) {
    TestEngine engine;
    TestEntity *a = engine.addCube(0), *distant = engine.addCube(100), *near = engine.addCube(1);
    // The cubes lie 100 apart and never had a contact, so lifting their block must not make one.
    engine.destroy(engine.add<InteractionBlock>(a, distant));
    EXPECT_EQ(engine.findContact(a, distant), nullptr);

    auto* block = engine.add<InteractionBlock>(a, near);
    engine.step();
    // The block outlives the removal of one of its entities. Lifting it must not pair a with
    // something outside the engine.
    engine.remove(near);
    engine.destroy(block);
    EXPECT_EQ(engine.findContact(a, near), nullptr);
    delete near;
}

TEST(Engine, LayersMeetThroughSymmetricMasks) {
    TestEngine engine;
    TestElement *a = engine.addCube(0)->getElement(), *b = engine.addCube(1)->getElement();
    const auto expectMeeting = [&](bool expected) {
        EXPECT_EQ(a->canInteractWith(b), expected);
        EXPECT_EQ(b->canInteractWith(a), expected);
    };
    expectMeeting(true);
    // The value sets two bits, the highest and 2. Neither meets the layer that a has from the
    // start.
    b->setInteractionLayer(0x80000002);
    expectMeeting(false);
    engine.enableInteractionLayer(1, 0x80000004);
    expectMeeting(true);
    // The arguments are in the opposite order to the call that enabled the pair, and still undo
    // it.
    engine.disableInteractionLayer(0x80000000, 1);
    expectMeeting(false);
    // Now both elements have bit 2, and a layer meets itself without being enabled.
    a->addInteractionLayer(2);
    expectMeeting(true);
    a->subInteractionLayer(2);
    expectMeeting(false);
    EXPECT_FALSE(a->canInteractWith(a));
}

class CountedContact : public TestContact {
    VEK_ITEM(CountedContact, TestContact, 90100)

public:
    // Only the default constructor counts, so the number is that of the living objects as long as
    // none is made by copying.
    CountedContact() { ++s_count; }
    ~CountedContact() override { --s_count; }

    static inline int s_count = 0;
};

TEST(Engine, PoolsReuseInteractionsAndShrinkByOneAStep) {
    TestEngine engine;
    engine.registerVolatileInteraction(ElementId::Box, ElementId::Box, CountedContact());
    engine.registerVolatileInteraction(ElementId::Box, ElementId{elementIdLimit}, CountedContact());
    // The first registration leaves one object behind. The second has an id at the limit and
    // leaves none.
    EXPECT_EQ(CountedContact::s_count, 1);

    auto* bar = engine.add<TestEntity>(Point(), Vector(20, 1, 1));
    for (float x : {-10.0f, 0.0f, 10.0f})
        engine.addCube(x);
    engine.step();
    engine.synchronize(bar);
    // One registered object and three contacts with the bar make 4. Synchronizing replaced the
    // contacts without adding to the count, so they came from the pool.
    EXPECT_EQ(CountedContact::s_count, 4);

    bar->moveTo({0, 10, 0});
    // The first step ends all three contacts and frees one, which leaves 1 + 2 = 3. Two more steps
    // empty the pool, and the registered object stays.
    for (int expected : {3, 2, 1, 1}) {
        engine.step();
        EXPECT_EQ(CountedContact::s_count, expected);
    }

    bar->moveTo({});
    engine.step();
    engine.unregisterVolatileInteraction(ElementId::Box, ElementId::Box);
    // Unregistering drops the registered object, while the three contacts in use live on until
    // synchronize ends them.
    EXPECT_EQ(CountedContact::s_count, 3);
    engine.synchronize(bar);
    EXPECT_EQ(CountedContact::s_count, 0);
}

TEST(Engine, CreatesItemsByClassId) {
    TestEngine engine;
    for (unsigned classID : {InteractionBlock::classID(), TestJoint::classID()})
        EXPECT_EQ(std::unique_ptr<Item>(engine.createInstanceOf(classID))->getClassID(), classID);
    for (unsigned classID : {Entity::classID(), 0u, 12345u, 0xFFFFFFFFu})
        EXPECT_EQ(engine.createInstanceOf(classID), nullptr);
}

TEST(Engine, DestroyAllGoesByKindAndSparesManagedItems) {
    Event managed;
    managed.setManaged(true);
    TestEngine engine;
    engine.insert(&managed);
    Item* other = engine.add<Event>();
    TestEntity *a = engine.addCube(0), *b = engine.addCube(1);
    Item* joint = engine.add<TestJoint>(a, b);
    Item* action = engine.add<TestAction>(a);
    Item* block = engine.add<InteractionBlock>(a, b);

    std::vector<Item*> order;
    const HookListener listener([&](std::string_view hook, Item* item) {
        if (hook == "Module::onItemRemoved")
            order.push_back(item);
    });
    engine.destroyAll();
    // Whatever links entities goes before the entities, and the plain event goes last although it
    // was added before them.
    EXPECT_EQ(order, (std::vector<Item*>{block, action, joint, a, b, other}));
    ASSERT_EQ(engine.getItems().getCount(), 1u);
    EXPECT_EQ(engine.getItems()[0], &managed);
}

TEST(Engine, ASteadyStepAllocatesNothing) {
    TestEngine engine;
    for (int index = 0; index < 100; ++index)
        engine.addCube(static_cast<float>(index));
    engine.step();
    engine.step();
    // The first two steps may still allocate; only the third is measured.
    const std::size_t requests = testAllocator().requests;
    engine.step();
    EXPECT_EQ(testAllocator().requests, requests);
}

} // namespace
} // namespace vek::test
