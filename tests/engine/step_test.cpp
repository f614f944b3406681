/*
 * Runs small scenes through the engine's step and checks what the step does: the order of hooks
 * and events, which entities and interactions wake or sleep, the rounding of floats and the
 * profiler's counts. Tests build a TestEngine, mostly with cubes along a line, set flags such as
 * mayWake, maySleep and touching, step, and then compare. What happens inside a step is seen
 * through HookListener or hooksDuring, which get hook names, and through RecordingHandler, which
 * gets events. Requests for activation or notification take effect in the next step, whereas
 * setActive works at once.
 */
#include "support/math_checks.h"
#include "support/test_items.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <numeric>

namespace vek::test {
namespace {

using Names = std::vector<std::string>;
using Mode = Engine::InteractionMode;

TEST(Step, RunsItsStagesInOrder) {
    RecordingHandler handler;
    // Reports the event as if it were a hook, so that its delivery gets a place in the same list,
    // which shows that it comes after all the hooks.
    handler.onEvent = [](Event* event) { HookListener::report(event->getClassName(), event); };
    TestEngine engine;
    TestEntity* entity = engine.addCube(0);
    // The neighbour is asleep and may not wake, so the list has no activation of an entity and
    // just one deactivation.
    engine.addCube(1, false)->mayWake = false;
    entity->maySleep = true;
    entity->setEntityEventHandler(&handler);
    engine.add<TestAction>(entity)->requestNotification();
    entity->requestNotification();

    // The action asked for its notification before the entity did, yet the entity hears first: the
    // kind of the item sets the order, not the time of the request.
    const Names expected = {
        "Module::beforeSimulate",
        "Entity::onNotify",
        "Action::onNotify",
        "Interaction::onInsert",
        "Interaction::onActivate",
        "Module::onInteractionActivated",
        "Module::onInteractionCreated",
        "Module::beforeInteract",
        "Interaction::onInteract",
        "Module::afterInteract",
        "Module::beforeUpdate",
        "Action::onUpdate",
        "Entity::onUpdate",
        "Module::afterUpdate",
        "Module::afterSimulate",
        "Entity::onDeactivate",
        "Module::onEntityDeactivated",
        "Interaction::onDeactivate",
        "Module::onInteractionDeactivated",
        "EntityDeactivatedEvent",
    };
    EXPECT_EQ(hooksDuring([&] { engine.step(); }), expected);
}

TEST(Step, ServesANotificationOnceAndEarlierKindsNextTime) {
    TestEngine engine;
    TestEntity* entity = engine.addCube(0);
    auto* joint = engine.add<TestJoint>(entity, engine.addCube(10));
    auto* action = engine.add<TestAction>(entity);
    Names heard;
    const HookListener listener([&](std::string_view hook, Item* item) {
        if (!hook.ends_with("onNotify"))
            return;
        heard.emplace_back(hook);
        // From inside the joint's notification, the action's turn is still to come, so it is
        // served in this step. The entity's turn has passed, so it waits for the next one. The
        // joint's request for itself is not heard in either step.
        if (item == joint) {
            entity->requestNotification();
            joint->requestNotification();
            action->requestNotification();
        }
    });

    joint->requestNotification();
    engine.step();
    // Emptying the list here lets the second step be checked by itself.
    EXPECT_EQ(std::exchange(heard, {}), (Names{"Interaction::onNotify", "Action::onNotify"}));
    engine.step();
    EXPECT_EQ(heard, Names{"Entity::onNotify"});
}

TEST(Step, TheLaterOfTwoRequestsWins) {
    TestEngine engine;
    TestEntity *awake = engine.addCube(0), *asleep = engine.addCube(10, false);
    awake->requestActivation();
    awake->requestDeactivation();
    asleep->requestDeactivation();
    asleep->requestActivation();
    // A request alone changes nothing before the step.
    EXPECT_TRUE(awake->isActive());
    engine.step();
    EXPECT_FALSE(awake->isActive());
    EXPECT_TRUE(asleep->isActive());
}

TEST(Step, WakesAChainInOneStepAndRunsEachLinkOnce) {
    for (Mode mode : {Mode::ActiveOnly, Mode::Always, Mode::KeepAsleep}) {
        TestEngine engine;
        engine.setInteractionMode(mode);
        std::vector<TestEntity*> chain;
        for (int index = 0; index < 100; ++index)
            chain.push_back(engine.addCube(1.5f * static_cast<float>(index), false));
        // The chain must stop here. Cubes 0 to 89 wake, which makes 90, and the links 0-1 to 89-90
        // run, which makes 90 too, as the last one needs just one cube awake.
        chain[90]->mayWake = false;
        // In the Always mode this step already creates the contacts between the sleepers. In the
        // other two modes they have to arise while the chain is waking.
        engine.step();

        std::map<Item*, int> runs;
        const HookListener listener([&](std::string_view hook, Item* item) {
            if (hook == "Interaction::onInteract")
                ++runs[item];
        });
        chain[0]->requestActivation();
        engine.step();
        EXPECT_EQ(engine.getActiveEntities().getCount(), 90u);
        EXPECT_EQ(runs.size(), 90u);
        for (const auto& run : runs)
            EXPECT_EQ(run.second, 1);
    }
}

// Predicts the islands with a union-find of its own and compares the result with the engine for
// 300 entities and 220 random links.
TEST(Step, IslandsSleepAsUnionFindPredicts) {
    constexpr unsigned count = 300;
    Random random;
    TestEngine engine(nullptr);
    std::vector<TestEntity*> entities;
    for (unsigned index = 0; index < count; ++index) {
        // Every tenth entity starts asleep, and none may wake, so the prediction has to deal with
        // falling asleep alone.
        entities.push_back(engine.addCube(0, index % 10 != 0));
        entities.back()->mayWake = false;
        // About one entity in fifteen refuses sleep by itself, and about one in fifteen through an
        // action.
        entities.back()->maySleep = random.index(15) != 0;
        if (random.index(15) == 0)
            engine.add<TestAction>(entities.back())->allowsSleep = false;
    }

    std::vector<unsigned> parents(count);
    std::iota(parents.begin(), parents.end(), 0u);
    // A root is its own parent. The paths are not shortened, which is fast enough for 300
    // entities.
    const auto rootOf = [&](unsigned index) {
        while (parents[index] != index)
            index = parents[index];
        return index;
    };
    for (unsigned link = 0; link < 220; ++link) {
        // The offset runs from 1 to count - 1, so b never equals a. With a = 299, an offset of 1
        // gives 0 and an offset of 299 gives 298.
        const unsigned a = random.index(count), b = (a + 1 + random.index(count - 1)) % count;
        // Even links are joints and odd ones contacts, so the 44 links that do not touch fall
        // evenly on both kinds.
        const bool touching = link % 5 != 0;
        if (link % 2 == 0)
            engine.add<TestJoint>(entities[a], entities[b])->touching = touching;
        else
            itemCast<TestContact>(
                engine.createVolatileInteractionBetween(entities[a]->getElement(), entities[b]->getElement()))
                ->touching = touching;
        // A link joins two islands only if it touches and both ends are awake. Sleepers therefore
        // stay alone in their sets.
        if (touching && entities[a]->isActive() && entities[b]->isActive())
            parents[rootOf(a)] = rootOf(b);
    }

    // One entity that cannot sleep keeps its whole island awake, so the veto is stored at the
    // root. It has to be gathered before the step changes who is active.
    std::vector<bool> vetoed(count);
    for (unsigned index = 0; index < count; ++index)
        if (entities[index]->isActive() && !entities[index]->canDeactivate())
            vetoed[rootOf(index)] = true;
    engine.step();
    for (unsigned index = 0; index < count; ++index) {
        // A sleeper is its own root and has no veto, so this expects it to be still asleep.
        EXPECT_EQ(entities[index]->isActive(), vetoed[rootOf(index)]) << index;
        EXPECT_EQ(engine.getActiveEntities().contains(entities[index]), entities[index]->isActive());
    }
}

TEST(Step, TheInteractionModeDecidesWhatSleepersKeep) {
    struct Case {
        Mode mode;
        bool createdAsleep, keptAsleep;
    };
    // KeepAsleep differs from both others: it creates no contact between sleepers, but keeps one
    // that existed when they fell asleep.
    for (const Case& c : {Case{Mode::ActiveOnly, false, false},
                          {Mode::Always, true, true},
                          {Mode::KeepAsleep, false, true}}) {
        RecordingHandler handler;
        TestEngine engine;
        engine.setInteractionMode(c.mode);
        EXPECT_EQ(engine.getInteractionMode(), c.mode);
        TestEntity *a = engine.addCube(0, false), *b = engine.addCube(1, false);
        engine.step();
        EXPECT_EQ(engine.findContact(a, b) != nullptr, c.createdAsleep);

        engine.setInteractionEventHandler(&handler);
        a->setActive(true);
        b->setActive(true);
        // No step has run since the cubes were woken, so the contact has to become active within
        // setActive.
        EXPECT_EQ(engine.getActiveInteractions().getCount(), 1u);
        a->maySleep = b->maySleep = true;
        engine.step();
        // Both cubes were woken, but their one contact may be announced only once.
        EXPECT_EQ(std::count(handler.events.begin(), handler.events.end(), "InteractionActivatedEvent"), 1);
        EXPECT_EQ(engine.findContact(a, b) != nullptr, c.keptAsleep);
        // With both cubes asleep again, a further step must activate nothing, whether or not the
        // contact was kept.
        EXPECT_EQ(hooksDuring([&] { engine.step(); }, "onActivate"), Names());
    }
}

TEST(Step, ALostContactWakesWhatRestedOnIt) {
    for (bool touching : {false, true}) {
        TestEngine engine;
        TestEntity *support = engine.addCube(0, false), *load = engine.addCube(1, false);
        engine.step();
        // Set by hand, so that both cases have the same contact and differ in the flag alone.
        engine.findContact(support, load)->touching = touching;
        engine.destroy(support);
        // Destroying the support does not wake the load at once; that is left to the next step.
        EXPECT_FALSE(load->isActive());
        engine.step();
        EXPECT_EQ(load->isActive(), touching);
    }
}

TEST(Step, DeliversTheFirstEventAndThenFromTheLastBackwards) {
    RecordingHandler handler;
    TestEngine engine;
    // The number travels in the pointer for user data, so no memory stands behind it.
    const auto queue = [&](std::intptr_t number) {
        auto* event = VEK_NEW Event;
        event->setUserData(reinterpret_cast<void*>(number));
        engine.queueEvent(event, &handler);
    };
    std::vector<std::intptr_t> order;
    handler.onEvent = [&](Event* event) {
        order.push_back(reinterpret_cast<std::intptr_t>(event->getUserData()));
        // Event 2 is the last of the five to be delivered, so the queue is about to run dry when 6
        // joins it. The same step must still deliver 6.
        if (order.back() == 2)
            queue(6);
    };
    for (int number = 1; number <= 5; ++number)
        queue(number);
    engine.step();
    EXPECT_EQ(order, (std::vector<std::intptr_t>{1, 5, 4, 3, 2, 6}));

    // Never delivered, so the engine has to delete it.
    queue(7);
}

TEST(Step, RoundsTowardZeroOnlyWhileItRuns) {
    const auto third = [] {
        // The volatile variables make the division happen at run time, under the rounding mode of
        // that moment, rather than while compiling.
        volatile float one = 1, three = 3;
        volatile float quotient = one / three;
        return std::bit_cast<std::uint32_t>(static_cast<float>(quotient));
    };
    TestEngine engine;
    std::uint32_t inside = 0;
    const HookListener listener([&](std::string_view, Item*) { inside = third(); });
    engine.step();
    // One third has no exact float. Cutting it off gives a last digit of A, and rounding to
    // nearest gives B. The start value of 0 also makes the test fail if no hook ran.
    EXPECT_EQ(inside, 0x3EAAAAAAu);
    EXPECT_EQ(third(), 0x3EAAAAABu);
}

TEST(Step, CountsEachProfiledStageOnce) {
    TestEngine engine;
    engine.addCube(0);
    Profiler::setEnabled(true);
    // The cube is new in the first step and unchanged in the second, which therefore has no
    // proximity work. The other counts stay at 1, so they must start afresh with each step.
    for (unsigned proximityCalls : {1u, 0u}) {
        engine.step();
        for (ProfilerTask task : {ProfilerTask::Simulate, ProfilerTask::Bounds, ProfilerTask::Interact,
                                  ProfilerTask::Update, ProfilerTask::Activation})
            EXPECT_EQ(Profiler::getCount(task), 1u);
        EXPECT_EQ(Profiler::getCount(ProfilerTask::Proximity), proximityCalls);
    }
    // The switch is global and would otherwise stay on for later tests.
    Profiler::setEnabled(false);
}

} // namespace
} // namespace vek::test
