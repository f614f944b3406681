/*
 * Tests items by themselves and in containers: how they are named, listed, copied, boxed, saved
 * and shown to a debugger. The container tests use bare events and no engine, while those on
 * bounds and elements move cubes in an engine and read the result after commit or step. The record
 * tests save a scene, load it into a second engine and hold both to the same rule, so
 * buildBlockedScene and the check that follows it must agree on how entities are grouped.
 */
#include "support/debug_recorder.h"
#include "support/snapshots.h"
#include "support/test_items.h"

#include <gtest/gtest.h>

#include <memory>

namespace vek::test {
namespace {

TEST(ItemContainer, ResolvesNamesAgainstTheDirectoryStack) {
    ItemContainer container;
    Event item;
    // Popping with nothing pushed does no harm, and the next directory still starts from the root.
    container.popDirectory();
    container.setDirectory("a");
    container.pushDirectory();
    container.setDirectory("b/");
    EXPECT_STREQ(container.getDirectory(), "/a/b/");
    container.insertNamedItem(&item, "c");

    // Back in /a/, the same item is found as b/c. Names are case-sensitive, and getName leaves off
    // the current directory where it can.
    container.popDirectory();
    EXPECT_EQ(container.find("b/c"), &item);
    EXPECT_EQ(container.find("b/C"), nullptr);
    EXPECT_STREQ(container.getName(&item), "b/c");
    container.setDirectory("/x");
    EXPECT_STREQ(container.getName(&item), "/a/b/c");

    // The new name is resolved against the current directory /x/, so the item moves there from
    // /a/b/. Renaming an unknown name changes nothing.
    container.rename("/a/b/c", "d");
    container.rename("unknown", "e");
    EXPECT_EQ(container.find("/a/b/c"), nullptr);
    EXPECT_STREQ(container.getFullName(&item), "/x/d");
    EXPECT_TRUE(container.removeNamedItem("d"));
    EXPECT_FALSE(container.removeNamedItem("d"));
    EXPECT_EQ(container.getFullName(&item), nullptr);
}

TEST(ItemContainer, ADuplicateNameStaysWithTheFirstItem) {
    ItemContainer container;
    Event first, second, third;
    for (Event* item : {&first, &second, &third})
        container.insertNamedItem(item, "twin");
    // The second item keeps the name as its own, although a search for it finds the first.
    EXPECT_STREQ(container.getFullName(&second), "/twin");

    // Neither removing nor renaming one of the later items may take the name away from the first.
    container.remove(&second);
    container.setName(&third, "other");
    EXPECT_EQ(container.find("twin"), &first);
    EXPECT_EQ(container.find("other"), &third);
}

TEST(ItemContainer, RemovalMovesTheLastItemIntoEveryGap) {
    ItemContainer container;
    Event items[4];
    // Index 1 comes twice, and the second insertion adds nothing, so the list is 0, 1, 2, 3.
    for (int index : {0, 1, 2, 1, 3})
        container.insert(&items[index]);
    const auto listed = [&] { return std::vector(container.getItems().begin(), container.getItems().end()); };

    EXPECT_TRUE(container.remove(&items[1]));
    EXPECT_FALSE(container.remove(&items[1]));
    // Item 3 was last and fills the gap at position 1. When it is removed in turn, item 2 moves
    // from the end into that same gap.
    EXPECT_EQ(listed(), (std::vector<Item*>{&items[0], &items[3], &items[2]}));
    container.remove(&items[3]);
    EXPECT_EQ(listed(), (std::vector<Item*>{&items[0], &items[2]}));
    container.removeAll();
    EXPECT_TRUE(listed().empty());
}

TEST(ItemContainer, DestroyAllLeavesManagedItemsToTheirOwners) {
    ItemContainer container;
    auto* owner = VEK_NEW TestEntity(Point());
    // Container and entity both know the element. The flag leaves it to the entity; otherwise it
    // would be deleted twice.
    owner->getElement()->setManaged(true);
    container.insert(owner);
    container.insert(owner->getElement());
    container.destroyAll();
    EXPECT_TRUE(container.getItems().isEmpty());
}

TEST(Element, KeepsItsFatBoxWhileItFits) {
    struct Case {
        const char* name;
        float factor, move, extent;
        bool active;
        float expectedOrigin, expectedExtent;
    };
    // With factor 2 the first commit gives a cube of extent 1 a box of extent 2 around 0. Moved by
    // 1 it reaches exactly 2 and the box stays; moved by 1.5 it reaches 2.5 and gets a new one. An
    // extent of 0.5 is just a quarter of the box, which is still kept, while 0.25 is less and
    // shrinks it to 0.5. Asleep or without enlargement, the box follows every move.
    const Case cases[] = {
        {"moved up to the fat box", 2, 1, 1, true, 0, 2},
        {"moved out of it", 2, 1.5f, 1, true, 1.5f, 2},
        {"exactly factor squared too large", 2, 0.25f, 0.5f, true, 0, 2},
        {"larger still", 2, 0.25f, 0.25f, true, 0.25f, 0.5f},
        {"asleep", 2, 0.25f, 1, false, 0.25f, 2},
        {"no enlargement", 0, 0.25f, 1, true, 0.25f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEngine engine;
        engine.setBoundsEnlargementFactor(c.factor);
        TestEntity* entity = engine.addCube(0, c.active);
        // This commit builds the fat box that the second one then keeps or replaces.
        engine.commit(entity);
        entity->getElement()->extent = {c.extent, c.extent, c.extent};
        entity->moveTo({c.move, 0, 0});
        engine.commit(entity);
        // Exact comparison works because these numbers have exact binary forms.
        EXPECT_EQ(entity->getElement()->getBounds().getOrigin().getX(), c.expectedOrigin);
        EXPECT_EQ(entity->getElement()->getBounds().getExtent().getX(), c.expectedExtent);
    }
}

TEST(Element, APointAtTheOriginReachesTheBroadPhase) {
    TestEngine engine;
    TestEntity* cube = engine.addCube(0);
    auto* point = engine.add<TestEntity>(Point(), Vector());
    // Bounds without any size must still be paired with the cube around them.
    engine.step();
    EXPECT_NE(engine.findContact(cube, point), nullptr);
}

TEST(BoundedEntity, ElementsJoinAndLeaveARunningEngine) {
    TestEngine engine;
    TestEntity* entity = engine.addCube(0);
    TestEntity* other = engine.addCube(10);
    EXPECT_EQ(entity->getVersion(), 0u);

    // The arm sits 9 away from its entity and so overlaps the cube at 10, which the entity's first
    // element does not reach.
    const std::unique_ptr<TestElement> arm(VEK_NEW TestElement({1, 1, 1}, {9, 0, 0}));
    entity->insertElement(arm.get());
    engine.step();
    EXPECT_NE(engine.findVolatileInteractionBetween(arm.get(), other->getElement()), nullptr);

    entity->removeElement(arm.get());
    // The contact ends with the removal itself, without waiting for a step.
    EXPECT_TRUE(other->getElement()->getVolatileInteractions().isEmpty());
    EXPECT_EQ(arm->getBoundedEntity(), nullptr);
    // Insertion and removal each raise the version by one.
    EXPECT_EQ(entity->getVersion(), 2u);
}

TEST(Entity, ACopyIsInNoEngine) {
    TestEngine engine;
    auto* original = engine.add<Entity>(7u, true);
    engine.add<TestAction>(original);
    // The copy takes over the type, but neither the place in the engine nor the action.
    const Entity copy(*original);
    EXPECT_EQ(copy.getType(), 7u);
    EXPECT_FALSE(copy.isInsertedIntoEngine());
    EXPECT_EQ(copy.getActionCount(), 0u);
}

TEST(Records, AnEntityHasItsTypeStateAndElements) {
    TestEntity entity(Point(1, 0, 0), Vector(1, 1, 1), false);
    entity.setType(0x0A0B);
    entity.getElement()->setInteractionLayer(6);
    const Bytes snapshot = saveItem(&entity);
    // The type 0x0A0B is stored in four bytes with the highest first, followed by a zero byte for
    // the inactive state and a four-byte count of one element.
    const Bytes start = hex("00 00  00000A0B 00  00000001");
    EXPECT_TRUE(std::equal(start.begin(), start.end(), snapshot.begin() + firstRecordPosition));

    TestEngine engine;
    const auto* copy = itemCast<TestEntity>(loadItem(snapshot, engine));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getType(), 0x0A0Bu);
    EXPECT_FALSE(copy->isActive());
    EXPECT_EQ(copy->getElement()->getInteractionLayer(), 6u);
}

/// Overlapping entities of types 1 to `count`, with blocks of every kind between some of them.
void buildBlockedScene(TestEngine& engine, unsigned count) {
    std::vector<TestEntity*> entities;
    for (unsigned index = 0; index < count; ++index)
        entities.push_back(VEK_NEW TestEntity(Point()));
    // The reader allocates in the order of the list, so its addresses tend to run the other way.
    std::sort(entities.begin(), entities.end(), std::greater<>());
    for (unsigned index = 0; index < count; ++index) {
        entities[index]->setType(index + 1);
        engine.insert(entities[index]);
    }
    // Every four entities form a group, and the six blocks cover its six pairs, each through a
    // different mix of element, entity and type. Entities left over after the last full group get
    // no blocks.
    for (unsigned first = 0; first + 4 <= count; first += 4) {
        TestEntity *a = entities[first], *b = entities[first + 1], *c = entities[first + 2],
                   *d = entities[first + 3];
        engine.add<InteractionBlock>(a->getElement(), b->getElement());
        engine.add<InteractionBlock>(a->getElement(), c);
        engine.add<InteractionBlock>(a->getElement(), d->getType());
        engine.add<InteractionBlock>(b, c);
        engine.add<InteractionBlock>(b, d->getType());
        engine.add<InteractionBlock>(d->getType(), c->getType());
        // The first joint has no second entity, so a snapshot also holds a link with an empty end.
        engine.add<TestJoint>(a, first == 0 ? nullptr : b);
    }
}

TEST(Records, BlocksOfEveryKindHoldAfterASnapshot) {
    TestEngine original, copy;
    buildBlockedScene(original, 48);
    loadAll(saveAll(original), copy);
    ASSERT_EQ(copy.getItems().getCount(), original.getItems().getCount());

    // The original is checked too, which tells a mistake in the scene from one in loading it.
    for (TestEngine* engine : {&original, &copy}) {
        engine->step();
        for (Item* item1 : engine->getItems()) {
            for (Item* item2 : engine->getItems()) {
                const auto *a = itemCast<TestEntity>(item1), *b = itemCast<TestEntity>(item2);
                if (a && b) {
                    // Types 1 to 4 give group 0, types 5 to 8 group 1, and so on. All entities lie
                    // in one place, so a contact must be missing exactly within a group. An entity
                    // paired with itself counts as the same group.
                    const bool sameGroup = (a->getType() - 1) / 4 == (b->getType() - 1) / 4;
                    ASSERT_EQ(engine->findContact(a, b) == nullptr, sameGroup);
                }
            }
        }
    }
}

TEST(Records, DamageIsSurvived) {
    TestEngine engine;
    // Four entities make one full group, enough for every kind of block and the joint with the
    // empty end.
    buildBlockedScene(engine, 4);
    expectSurvivesDamage(
        saveAll(engine), [](Engine& target) { target.insert(VEK_NEW TestModule); },
        [](Engine& target) { target.simulate(1); });
}

TEST(Debugger, SeesTheEngineItsItemsAndTheirLinks) {
    const DebugRecorder debugger;
    TestEngine engine;
    EXPECT_EQ(
        debugger.getLabels(&engine),
        (std::vector<std::string>{"Time Step (ms)", "Simulation Time (ms)", "Version", "Keep Interactions",
                                  "Create Interactions", "Bounds Enlargment Factor", "Gravity"}));

    TestEntity* a = engine.addCube(0);
    TestEntity* b = engine.addCube(1);
    engine.simulate(0.5f);
    engine.simulate(0.25f);
    a->setActive(false);
    // The two steps add up to 0.75, shown as 750 because the label is in milliseconds.
    EXPECT_EQ(debugger.getValue<float>(&engine, "Simulation Time (ms)"), 750);
    EXPECT_EQ(debugger.getValue<bool>(a, "Active"), false);
    EXPECT_TRUE(debugger.isChild(&engine, a));
    EXPECT_EQ(debugger.getName(&a->getElement()->getBounds()), "AABB");

    const TestContact* contact = engine.findContact(a, b);
    EXPECT_TRUE(debugger.isChild(a->getElement(), contact));
    engine.remove(b);
    EXPECT_FALSE(debugger.isChild(a->getElement(), contact));
    // Removal ended the engine's hold on b, so the test deletes it.
    delete b;
}

} // namespace
} // namespace vek::test
