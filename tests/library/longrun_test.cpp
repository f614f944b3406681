// A host that never leaves its world alone. VEK_LONG_RUN_STEPS and VEK_LONG_RUN_SEED change the run.

#include "library/workshop.h"
#include "support/all_modules.h"
#include "support/snapshots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string_view>

namespace vek::test {
namespace {

// Returns the fallback only if the variable is not set. Text that does not start with a number
// reads as 0, and 12x reads as 12.
unsigned setting(const char* name, unsigned fallback) {
    const char* text = std::getenv(name);
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

// One check of the sum covers all three coordinates, because NaN and infinity carry through an
// addition, and opposite infinities add up to NaN. The fold joins the checks of several triples
// with &&.
template <typename... Triples>
bool areFinite(const Triples&... triples) {
    return (std::isfinite(triples[0] + triples[1] + triples[2]) && ...);
}

// Each coordinate of the transformed point adds up a row of the rotation and a part of the origin.
// With factors of 1, a bad value anywhere in the frame therefore reaches the result.
bool isFinite(const Frame& frame) {
    return areFinite(frame.transformToParent(Point(1, 1, 1)));
}

// The car comes first and returns only on failure, because a car is a rigid body too and has to
// pass that check as well. Classes without a branch here count as finite.
bool hasFiniteState(const Item* item) {
    if (const auto* car = itemCast<VCar>(item))
        for (VComponent* component : car->getComponents())
            if (const auto* axle = componentCast<VAxle>(component);
                axle && !std::isfinite(axle->getAngularVelocity()))
                return false;
    if (const auto* body = itemCast<RigidBody>(item))
        return isFinite(body->getFrame()) && areFinite(body->getVelocity(), body->getAngularVelocity());
    if (const auto* bone = itemCast<Bone>(item))
        return isFinite(bone->getAbsoluteFrame());
    // Point and normal are read only if there is a contact.
    if (const auto* cast = itemCast<ShapeCast>(item))
        return !cast->hasContact() || areFinite(cast->getPoint(), cast->getNormal());
    if (const auto* rope = itemCast<VLTObject>(item))
        for (unsigned particle = 0; particle < rope->getNumParticles(); ++particle)
            if (!areFinite(rope->getParticlePosition(particle)))
                return false;
    return true;
}

// Uses EXPECT so that one call names each bad item. The test looks for recorded failures after
// each step and stops there.
void expectFiniteState(const Engine& engine) {
    for (const Item* item : engine.getItems())
        EXPECT_TRUE(hasFiniteState(item)) << item->getClassName();
}

/// How many items of each class a snapshot has to bring back.
std::map<std::string_view, int> countSavedItems(const Engine& engine) {
    // The keys compare by their text, so the counts of two engines can be compared, but they do
    // not own it and rely on the class names staying in memory.
    std::map<std::string_view, int> counts;
    // Counts only what loading can recreate. Ropes are left out because the factory does not make
    // a VLTObject, and managed items because they belong to something else that is counted.
    // Detectors and actions fall through the last condition.
    for (const Item* item : engine.getItems())
        if (!item->isManaged() && !itemCast<VLTObject>(item) &&
            (itemCast<Entity>(item) || itemCast<RBJoint>(item) || itemCast<InteractionBlock>(item)))
            ++counts[item->getClassName()];
    return counts;
}

/// Called with the name of an event or a hook, and the item that it is about, if any.
using Occasion = std::function<void(std::string_view name, const Item* subject)>;

// Forwards each hook to one function under the hook's own name. Those names become the keys by
// which the host counts occasions, next to the class names of events.
class HookModule final : public Module {
public:
    // Must match the number of overrides below, six around the simulation and eight about items,
    // since the test expects each of them to be used.
    static constexpr unsigned hookCount = 14;

    explicit HookModule(Occasion occasion) : m_occasion(std::move(occasion)) {}

    void beforeSimulate(float) override { m_occasion(__func__, nullptr); }
    void beforeInteract(float) override { m_occasion(__func__, nullptr); }
    void afterInteract(float) override { m_occasion(__func__, nullptr); }
    void beforeUpdate(float) override { m_occasion(__func__, nullptr); }
    void afterUpdate(float) override { m_occasion(__func__, nullptr); }
    void afterSimulate(float) override { m_occasion(__func__, nullptr); }
    void onItemInserted(Item* item) override { m_occasion(__func__, item); }
    void onItemRemoved(Item* item) override { m_occasion(__func__, item); }
    void onEntityActivated(Entity* entity) override { m_occasion(__func__, entity); }
    void onEntityDeactivated(Entity* entity) override { m_occasion(__func__, entity); }
    void onInteractionActivated(Interaction* interaction) override { m_occasion(__func__, interaction); }
    void onInteractionDeactivated(Interaction* interaction) override { m_occasion(__func__, interaction); }
    void onInteractionCreated(Interaction* interaction) override { m_occasion(__func__, interaction); }
    void onInteractionDestroyed(Interaction* interaction) override { m_occasion(__func__, interaction); }

private:
    Occasion m_occasion;
};

/// Keeps its entity awake.
class HookAction final : public Action {
public:
    static constexpr unsigned hookCount = 1;

    // Keeps a reference, unlike HookModule, which has its own copy, so the function must outlive
    // the action.
    HookAction(Entity* entity, const Occasion& occasion) : Action(entity), m_occasion(occasion) {}

    // Passes the action itself, which the host finds directly in its list of things.
    void onUpdate(float) override { m_occasion(__func__, this); }
    bool canDeactivate() const override { return false; }

private:
    const Occasion& m_occasion;
};

/// The most items of a class that the host keeps.
struct Quota {
    // Compared by capability, so derived classes count too: a car uses up one of the ten rigid
    // bodies.
    unsigned classID;
    int count;
};

constexpr Quota quotas[] = {
    {Character::classID(), 2}, {VCar::classID(), 2},   {RigidBody::classID(), 10},
    {RBJoint::classID(), 4},   {Sensor::classID(), 3}, {ShapeCast::classID(), 3},
    {VLTObject::classID(), 2}, {Action::classID(), 5}, {InteractionBlock::classID(), 2}};

class RestlessHost final : public EventHandler {
public:
    // The number of event classes that sourceOf can tell apart: nine with a branch of their own,
    // two for entities, two for sensors and four for interactions.
    static constexpr unsigned eventClassCount = 17;

    // Handlers are in place before the ground is laid, but m_meddling is still false, so nothing
    // changes the world during construction. The hook module comes last and does not see the
    // ground being inserted.
    RestlessHost(Engine::InteractionMode mode, unsigned seed) : m_random(seed) {
        m_engine.setInteractionMode(mode);
        m_engine.setEntityEventHandler(this);
        m_engine.setInteractionEventHandler(this);
        m_world.allowSleep();
        m_world.setDamping(0.2f);
        m_world.module->setDeactivationTimer(0.2f);
        m_world.module->setConstraintEventHandler(this);
        m_world.module->setContactEventHandler(this);
        m_world.module->setMotionEventHandler(this);
        layGround();
        m_world.add<HookModule>(m_occasion);
    }

    // Meddling ends first, so that handlers called during the teardown change nothing and the loop
    // can go through m_things directly. Things that were taken out must be deleted here, as
    // destroyAll reaches only what is in the engine.
    ~RestlessHost() {
        m_meddling = false;
        for (const auto& thing : m_things)
            if (!m_engine.contains(thing->item))
                delete thing->item;
        m_engine.destroyAll();
    }

    void step() {
        // The calm at the end of each period lets things come to rest.
        m_meddling = m_steps++ % period < period * 3 / 4;
        // With a period of 300, steps 0 to 224 of each period meddle and steps 225 to 299 are
        // calm.
        if (m_meddling) {
            build();
            meddleWith(pick());
        }
        m_world.step();
        // Comes before the strays are destroyed, so an item that has left the arena with a broken
        // state is still reported.
        expectFiniteState(m_engine);
        destroyStrays();
        // m_steps has already been incremented, so this happens after the 150th step, in the midst
        // of the meddling, and after the 300th, at the end of the calm.
        if (m_steps % (period / 2) == 0)
            expectSnapshotStepsOn();
    }

    /// From how many different events and hooks it has changed the world.
    std::size_t countOccasionsUsed() const { return m_occasionsUsed.size(); }

private:
    static constexpr unsigned period = 300;
    // A change can raise events whose handlers make further changes. This limits how deep that
    // goes.
    static constexpr unsigned deepestNesting = 3;
    static constexpr float arenaRadius = 25;

    /// An item of the host's, in the engine or out of it.
    struct Thing {
        /// Null once it is deleted.
        Item* item;
        /// The entities that the item names, and so must not outlast.
        std::vector<const Thing*> needs;
        // Set while takeOut works on the thing. Meanwhile it is not picked for a new connection,
        // not meddled with and not taken out a second time.
        bool leaving = false;
        /// While the host changes a thing, its handlers may get rid of it, but begin no second change.
        bool inHand = false;
    };
    using Handle = std::shared_ptr<Thing>;

    // Chance

    unsigned below(std::size_t count) { return static_cast<unsigned>(m_random() % count); }
    // The count must not be 0, as it is used as a divisor. A count of 1 is always true.
    bool oneIn(std::size_t count) { return below(count) == 0; }
    // Draws one of 1001 steps, so both ends can occur. Between 0 and 0.5, a draw of 250 gives
    // 0.125.
    float between(float low, float high) {
        return low + (high - low) * static_cast<float>(below(1001)) / 1000;
    }
    // The braces fix the order of the three draws from left to right, so a seed gives the same
    // coordinates again.
    Vector anyVector(float size) {
        return {between(-size, size), between(-size, size), between(-size, size)};
    }
    Point anyPoint() { return {between(-4, 4), between(0.4f, 1.5f), between(-4, 4)}; }

    Frame anyFrame(float tilt = 2) {
        Frame frame(anyPoint());
        frame.rotate(anyVector(tilt));
        return frame;
    }

    /// Null if the choice falls on no such thing in the engine.
    template <typename T>
    Handle pickInserted() {
        // Gives up after ten random draws, so it can return null even though a suitable thing
        // exists. Callers then simply build nothing.
        for (unsigned attempt = 0; attempt < 10; ++attempt)
            if (Handle thing = pick();
                thing && itemCast<T>(thing->item) && !thing->leaving && m_engine.contains(thing->item))
                return thing;
        return nullptr;
    }

    // May return a thing that is currently out of the engine, which is how such things get put
    // back.
    Handle pick() { return m_things.empty() ? nullptr : m_things[below(m_things.size())]; }

    // Events and hooks

    void handleEvent(Event* event) override { onOccasion(event->getClassName(), sourceOf(event)); }

    /// Reads what the event names, which must therefore still exist.
    const Item* sourceOf(Event* event) {
        // A source that is no longer in the engine is recorded as a failure under the name of the
        // event.
        const auto inEngine = [&](const Item* source) {
            EXPECT_TRUE(m_engine.contains(source)) << event->getClassName();
            return source;
        };
        if (const auto* contact = itemCast<RBContactEvent>(event))
            return inEngine(oneIn(2) ? contact->getBody1() : contact->getBody2());
        if (const auto* motion = itemCast<RBMotionEvent>(event))
            return inEngine(motion->getSource());
        if (const auto* solve = itemCast<RBSolveConstraintsEvent>(event))
            return inEngine(solve->getSource());
        if (const auto* broken = itemCast<RBBrokenJointEvent>(event))
            return inEngine(broken->getSource());
        // Any bone would do, because thingOf goes from a bone to its character.
        if (const auto* motion = itemCast<CharacterMotionEvent>(event))
            return inEngine(motion->getBone(0));
        if (const auto* hit = itemCast<ShapeCastEvent>(event))
            return inEngine(hit->getSource());
        // Motors and wheels are parts of a vehicle, so for their events the vehicle is the
        // subject.
        if (const auto* driving = itemCast<VMotorDrivingEvent>(event))
            return inEngine(driving->getSource()->getVehicle());
        if (const auto* driven = itemCast<VMotorDrivenEvent>(event))
            return inEngine(driven->getSource()->getVehicle());
        if (const auto* ground = itemCast<VWheelGroundContactEvent>(event))
            return inEngine(ground->getSource()->getVehicle());
        if (itemCast<EntityActivatedEvent>(event) || itemCast<EntityDeactivatedEvent>(event))
            return inEngine(static_cast<EntityEvent*>(event)->getSource());
        if (itemCast<SensorEnterEvent>(event) || itemCast<SensorLeaveEvent>(event)) {
            const auto* passage = static_cast<SensorEvent*>(event);
            return inEngine(oneIn(2) ? passage->getSensor() : passage->getElement()->getBoundedEntity());
        }
        // Only the four interaction events are left, and the cast does not check that. If the host
        // starts to listen to another class of event, that class needs a branch above this line.
        return static_cast<InteractionEvent*>(event)->getSource();
    }

    /// The thing that the item is, is part of or acts on.
    Handle thingOf(const Item* item) {
        // Looks for the item itself first, then climbs: from a character's rigid body to the bone,
        // from there to the character, which is in the list. The ground is not in the list and
        // gives null, as do hooks without a subject.
        for (const Handle& thing : m_things)
            if (thing->item == item)
                return thing;
        if (const auto* body = itemCast<CharacterRigidBody>(item))
            return thingOf(body->getBone());
        if (const auto* bone = itemCast<Bone>(item))
            return thingOf(bone->getCharacter());
        // Returns before an element interaction that has no first element is asked for its
        // entities.
        if (const auto* pair = itemCast<ElementInteraction>(item); pair && !pair->getElement1())
            return nullptr;
        if (const auto* interaction = itemCast<Interaction>(item))
            return thingOf(oneIn(2) ? interaction->getEntity1() : interaction->getEntity2());
        return nullptr;
    }

    // Frequent occasions get longer odds. When m_steps is 99, a hook seen 99 times has odds of 2 +
    // 2475 / 100 = 26, and an event seen 1000 times has 252, so each gets about four chances. A
    // first occurrence late in the run has odds of 2. Occasions are counted even when nothing may
    // change.
    void onOccasion(std::string_view name, const Item* subject) {
        // Each sort of occasion gets about the same share, however often it arises.
        const std::size_t odds = 2 + 25 * ++m_occasionsSeen[name] / (m_steps + 1);
        // The random draw comes last, so calm phases and the deepest nesting use up no random
        // numbers.
        if (!m_meddling || m_nesting == deepestNesting || !oneIn(odds))
            return;
        m_occasionsUsed.insert(name);
        ++m_nesting;
        // Holding a handle keeps the Thing alive even if the change below destroys its item.
        const Handle concerned = thingOf(subject);
        // One time in five something new is built. Otherwise the thing concerned is changed in two
        // of three cases, which is where handlers interfere with the very item being processed.
        if (oneIn(5))
            build();
        else
            meddleWith(concerned && !oneIn(3) ? concerned : pick());
        --m_nesting;
    }

    // Building

    /// A floor, and a patch of each kind of terrain that rises out of it.
    void layGround() {
        // The ground goes straight into the world and not through adopt, so it is never picked,
        // moved or destroyed before the end.
        m_world.addFloor();
        // Indexed by the kind of terrain, so there must be at least as many places as
        // triangleSources has entries.
        const Point places[] = {{-2.5f, 0, -2.5f}, {2.5f, 0, -2.5f}, {0, 0, 2.5f}};
        // Heights stay between 0 and 0.2, so the terrain does not dip below the floor.
        const auto bumps = [](float x, float z) { return 0.1f + 0.1f * std::sin(x + 2 * z); };
        for (unsigned kind = 0; kind < std::size(triangleSources); ++kind)
            addTerrain(m_world, triangleSources[kind], 3, 4, bumps)->setOrigin(places[kind]);
    }

    bool isFull(const Quota& quota) const {
        return std::count_if(m_things.begin(), m_things.end(), [&](const Handle& thing) {
                   return thing->item->hasCapability(quota.classID);
               }) >= quota.count;
    }

    // Looks only at the quota of exactly this class. With ten solids present a new car is still
    // allowed, which makes eleven rigid bodies, and no solid is built until the number is below
    // ten.
    bool hasRoomFor(unsigned classID) const {
        return std::none_of(std::begin(quotas), std::end(quotas),
                            [&](const Quota& quota) { return quota.classID == classID && isFull(quota); });
    }

    // Stricter than hasRoomFor: each quota that covers the item must have room, so copying a car
    // needs room among the cars and among the rigid bodies.
    bool hasRoomForAnother(const Item* item) const {
        return std::none_of(std::begin(quotas), std::end(quotas), [&](const Quota& quota) {
            return item->hasCapability(quota.classID) && isFull(quota);
        });
    }

    void build() {
        // Each kind gets a chance of one in four only if those before it were passed over, so
        // earlier kinds are more likely: 1/4 for a character, 3/16 for a car. With all nine passed
        // over, nothing is built. The direction of a cast has a y between -2.1 and -0.1, so it
        // points down and is never zero.
        const auto wants = [&](unsigned classID) { return oneIn(4) && hasRoomFor(classID); };
        if (wants(Character::classID()))
            adopt(m_world.newCharacter(below(Workshop::shapeCount), anyPoint()));
        else if (wants(VCar::classID()))
            adopt(m_world.newCar(below(Workshop::driveCount), anyFrame(0.2f)));
        else if (wants(RigidBody::classID()))
            adopt(m_world.newSolid(below(Workshop::shapeCount), anyFrame()));
        else if (wants(Sensor::classID()))
            adopt(Workshop::newSensor(below(Workshop::sensorCount), anyFrame()));
        else if (wants(ShapeCast::classID()))
            adopt(Workshop::newCast(below(Workshop::castCount), anyFrame(),
                                    Direction(anyVector(1) - Vector(0, 1.1f, 0))));
        else if (wants(VLTObject::classID()))
            adopt(Workshop::newRope(anyPoint()));
        else if (wants(RBJoint::classID()))
            buildJoint();
        else if (wants(Action::classID()))
            buildAction();
        else if (wants(InteractionBlock::classID()))
            buildBlock();
    }

    // Null for items without a body, such as sensors and ropes. A character is represented by its
    // root bone's body.
    static RigidBody* bodyOf(Item* item) {
        const auto* character = itemCast<Character>(item);
        return character ? character->getRootBone()->getRigidBody() : itemCast<RigidBody>(item);
    }

    void buildJoint() {
        const Handle a = pickInserted<RigidBody>();
        const Handle b = pickInserted<BoundedEntity>();
        // The second choice may be a character, a sensor or a rope, and bodyOf rejects those
        // without a body. Both things are recorded as needs, so the joint is destroyed before
        // either of them.
        if (a && b && a != b && bodyOf(b->item))
            adopt(Workshop::newJoint(below(Workshop::jointCount), bodyOf(a->item), bodyOf(b->item), oneIn(2)),
                  {a.get(), b.get()});
    }

    void buildAction() {
        // Falls through to the second branch if chance decides so or if no character was found.
        // That branch can attach its action to any entity, including a character.
        if (const Handle character = oneIn(3) ? nullptr : pickInserted<Character>())
            adopt(Workshop::newController(below(Workshop::controllerCount),
                                          itemCast<Character>(character->item)),
                  {character.get()});
        else if (const Handle entity = oneIn(2) ? pickInserted<VLTObject>() : pickInserted<Entity>())
            adopt(VEK_NEW HookAction(itemCast<Entity>(entity->item), m_occasion), {entity.get()});
    }

    void buildBlock() {
        const Handle a = pickInserted<RigidBody>();
        const Handle b = pickInserted<BoundedEntity>();
        // A rope is a bounded entity too, so it has to be excluded by name.
        if (a && b && a != b && !itemCast<VLTObject>(b->item))
            adopt(
                VEK_NEW InteractionBlock(itemCast<BoundedEntity>(a->item), itemCast<BoundedEntity>(b->item)),
                {a.get(), b.get()});
    }

    // The insertion comes last because it runs hooks. By then the thing must be in the list, so
    // that thingOf can find it, and a handler may already have destroyed it when insert returns.
    void adopt(Item* item, std::vector<const Thing*> needs = {}) {
        listenTo(item);
        m_things.push_back(std::make_shared<Thing>(Thing{item, std::move(needs)}));
        m_engine.insert(item);
    }

    void listenTo(Item* item) {
        // Only about half of the bodies get handlers of their own. The others are covered by the
        // handlers set for the engine and the module.
        if (auto* body = itemCast<RigidBody>(item); body && oneIn(2)) {
            body->setEntityEventHandler(this);
            body->setContactEventHandler(this);
            body->setMotionEventHandler(this);
            body->setConstraintEventHandler(this);
        }
        if (auto* car = itemCast<VCar>(item)) {
            car->getMotor()->setMotorEventHandler(this);
            for (unsigned wheel = 0; wheel < VCar::wheelCount; ++wheel)
                car->getWheel(wheel)->setGroundContactEventHandler(this);
        } else if (auto* character = itemCast<Character>(item)) {
            character->setMotionEventHandler(this);
        } else if (auto* joint = itemCast<RBBreakableJoint>(item)) {
            joint->setJointEventHandler(this);
        } else if (auto* sensor = itemCast<Sensor>(item)) {
            sensor->setSensorEventHandler(this);
        } else if (auto* cast = itemCast<ShapeCast>(item)) {
            cast->setShapeCastEventHandler(this);
        }
    }

    // Meddling. Any call that runs hooks may delete the thing, and so is the last to touch it.

    void meddleWith(const Handle& thing) {
        if (!thing || thing->leaving)
            return;
        // Of ten values, 0 and 1 destroy, 2 takes out, and 3 to 9 change the thing unless a change
        // to it is already under way.
        const unsigned choice = below(10);
        if (choice < 2)
            destroy(thing);
        else if (choice < 3)
            takeOut(thing);
        else if (!std::exchange(thing->inHand, true)) {
            // The item may be gone after this call, but the flag belongs to the Thing, which the
            // caller's handle keeps alive.
            change(thing);
            thing->inHand = false;
        }
    }

    void change(const Handle& thing) {
        // A thing outside the engine is only put back. What it needs is still there, because
        // taking that out would have destroyed this thing.
        if (!m_engine.contains(thing->item))
            return m_engine.insert(thing->item);
        // Values 3 to 6 all go to alter, which makes it four times as likely as each of the
        // others.
        switch (below(7)) {
        case 0:
            return copy(thing);
        case 1:
            return move(thing->item);
        case 2:
            return rouse(thing->item);
        default:
            return alter(thing->item);
        }
    }

    /// Destroys whatever names the thing, then removes it. Either may be refused.
    bool takeOut(const Handle& thing) {
        // Removing things runs handlers that may ask for the same thing again. The flag turns the
        // inner call away.
        if (std::exchange(thing->leaving, true))
            return false;
        bool free = true;
        // Goes through a copy, as destroying a thing erases it from m_things and handlers may add
        // others. The copied handles stay valid, and a null item marks one that has been destroyed
        // meanwhile. Dependents are all tried, even after one has been refused.
        for (const Handle& other : std::vector(m_things))
            if (other->item && std::count(other->needs.begin(), other->needs.end(), thing.get()) > 0)
                free = destroy(other) && free;
        // If a dependent is still there, the thing stays in the engine, as that dependent still
        // names it.
        const bool out = free && (!m_engine.contains(thing->item) || m_engine.remove(thing->item));
        thing->leaving = false;
        return out;
    }

    bool destroy(const Handle& thing) {
        if (!takeOut(thing))
            return false;
        // Leaves the list before it is deleted, so that no handler can pick it during the
        // deletion. The handle passed in must not be the list's own element, which this line would
        // overwrite.
        std::erase(m_things, thing);
        delete std::exchange(thing->item, nullptr);
        return true;
    }

    void destroyStrays() {
        // Goes through a copy for the same reason as takeOut. It catches bodies that have fallen
        // or been flung away, and a character counts by its root bone.
        for (const Handle& thing : std::vector(m_things))
            if (const RigidBody* body = bodyOf(thing->item);
                body && (body->getOrigin() - Point()).getLength() > arenaRadius)
                destroy(thing);
    }

    void copy(const Handle& thing) {
        // takeOut collects the dependents of a thing before it removes it. A copy made after that
        // would go unnoticed and would outlast an entity that it names.
        const bool needsStay = std::none_of(thing->needs.begin(), thing->needs.end(),
                                            [](const Thing* needed) { return needed->leaving; });
        if (itemCast<Action>(thing->item) || !needsStay || !hasRoomForAnother(thing->item))
            return;
        Item* twin = thing->item->clone();
        ASSERT_TRUE(twin);
        // The twin is not in the engine yet, so it can be moved away from the original before its
        // insertion.
        move(twin);
        adopt(twin, thing->needs);
    }

    // Items without a position of their own, such as joints and actions, match no branch and stay
    // as they are.
    void move(Item* item) {
        if (auto* body = itemCast<RigidBody>(item))
            body->setFrame(anyFrame(itemCast<VCar>(item) ? 0.2f : 2));
        else if (auto* character = itemCast<Character>(item))
            oneIn(2) ? character->translate(anyVector(1) + Vector(0, 1, 0)) : character->rotate(anyVector(1));
        else if (auto* sensor = itemCast<Sensor>(item))
            sensor->setFrame(anyFrame());
        else if (auto* cast = itemCast<ShapeCast>(item))
            cast->setFrame(anyFrame());
        else if (auto* rope = itemCast<VLTObject>(item); rope && rope->getNumParticles() > 0)
            rope->addToParticlePosition(0, anyVector(0.2f));
    }

    void rouse(Item* item) {
        auto* entity = itemCast<BoundedEntity>(item);
        if (!entity)
            return;
        // Each case returns straight away, because a handler may have destroyed the entity by
        // then.
        switch (below(5)) {
        case 0:
            return entity->requestActivation();
        case 1:
            return entity->requestDeactivation();
        case 2:
            return m_engine.commit(entity);
        case 3:
            return m_engine.synchronize(entity);
        default:
            return entity->setActive(!entity->isActive());
        }
    }

    void alter(Item* item) {
        // The car must be tested before the rigid body, since it would match both. A pinned
        // upright lock is left alone, and kinds without a branch do not change.
        if (auto* car = itemCast<VCar>(item))
            alterCar(*car);
        else if (auto* body = itemCast<RigidBody>(item))
            alterBody(*body);
        else if (auto* character = itemCast<Character>(item))
            alterCharacter(*character);
        else if (auto* joint = itemCast<RBBreakableJoint>(item))
            joint->setBroken(!joint->isBroken());
        else if (auto* animator = itemCast<CharacterAnimator>(item))
            animator->setStrength(between(0, 2));
        else if (auto* lock = itemCast<CharacterUprightLock>(item); lock && !ItemPin::isPinned(lock))
            oneIn(2) ? lock->setHardMode({0, 1, 0}) : lock->setSoftMode({0, 1, 0}, 500, 50, 10);
        else if (auto* sensor = itemCast<Sensor>(item))
            sensor->forceUpdate();
        else if (auto* cast = itemCast<ShapeCast>(item))
            alterCast(*cast);
    }

    void alterBody(RigidBody& body) {
        if (oneIn(2))
            return body.setVelocity(anyVector(4), true);
        // A body with fewer than two elements gains one, otherwise it loses one, so this never
        // strips a body of its last element.
        if (body.getElements().getCount() < 2)
            return body.insertElement(
                m_world.newShape(below(Workshop::shapeCount), Frame(Point(anyVector(0.4f)))));

        Element* element = body.getElements().getFirst();
        // Removing the element runs hooks that may destroy the body and the element with it. The
        // watch tells whether the element still exists and has to be deleted here.
        const ItemWatch watch(element);
        body.removeElement(element);
        if (!watch.wasDeleted())
            delete element;
    }

    void alterCar(VCar& car) {
        car.setSteeringAngle(between(-0.5f, 0.5f));
        car.setDrive(below(Workshop::driveCount));
        driveOff(&car, oneIn(2) ? 0 : between(0, 0.5f), below(2));
        car.requestActivation();
        if (oneIn(4)) {
            // setMotor hands back the previous motor, which is deleted here. The new one has no
            // handler yet, hence the second call to listenTo.
            delete car.setMotor(VEK_NEW VMotor);
            listenTo(&car);
        } else if (oneIn(3)) {
            const unsigned index = below(VCar::wheelCount);
            // Takes over the attachment frame of the wheel it replaces, which must be read before
            // setWheel, since the old wheel is deleted right after.
            auto* wheel = VEK_NEW VWheel(nullptr, car.getWheel(index)->getLocalAttachmentFrame());
            wheel->setGroundContactEventHandler(this);
            delete car.setWheel(index, wheel);
        }
    }

    void alterCharacter(Character& character) {
        character.setInternalCollisions(oneIn(2));
        Bone* bone = character.getBone(oneIn(2) ? "leftForearm" : "head");
        // The change of a bone's type is case 3, which below(3) cannot yield, so a pinned
        // character never gets it.
        const bool mayRebuild = !ItemPin::isPinned(&character);
        switch (below(mayRebuild ? 4 : 3)) {
        case 0:
            return character.synchronize(0);
        case 1:
            // The factor stays within three percent of 1, so that repeated scaling changes the
            // size only gradually.
            return character.scale(between(0.97f, 1.03f), true, false, true, true);
        case 2:
            return character.requestActivation();
        default:
            return bone->setType(bone->isSimulated() ? Bone::BoneType::NotSimulated
                                                     : Bone::BoneType::Simulated);
        }
    }

    void alterCast(ShapeCast& cast) {
        // The drawn numbers stand for the values of the enum, here 0 to 2 and below 0 to 3, so the
        // limits must follow the enums.
        cast.setShapeCastMode(ShapeCast::ShapeCastMode{below(3)});
        if (oneIn(4))
            cast.getAllContacts();
        else
            cast.forceUpdate(ShapeCast::ForceUpdateType{below(4)});
    }

    void expectSnapshotStepsOn() {
        // With meddling off, no handler can change the world between saving it and counting its
        // items. The earlier value is put back at the end, as this may run in the middle of a
        // meddling phase.
        const bool meddling = std::exchange(m_meddling, false);
        Engine restored(VEK_NEW DefaultProximityDetector);
        restored.setInteractionMode(m_engine.getInteractionMode());
        insertAllModules(restored);
        loadAll(saveAll(m_engine), restored);
        EXPECT_EQ(countSavedItems(restored), countSavedItems(m_engine));
        // Ten steps show that the restored items can be simulated and not just counted.
        for (int step = 0; step < 10; ++step)
            restored.simulate(World::dt);
        expectFiniteState(restored);
        restored.destroyAll();
        m_meddling = meddling;
    }

    std::mt19937 m_random;
    unsigned m_steps = 0;
    unsigned m_nesting = 0;
    bool m_meddling = false;
    std::vector<Handle> m_things;
    std::map<std::string_view, std::size_t> m_occasionsSeen;
    std::set<std::string_view> m_occasionsUsed;
    // Each HookAction keeps a reference to this member, so it must stay in place for as long as
    // the host has actions.
    const Occasion m_occasion = [this](std::string_view name, const Item* subject) {
        onOccasion(name, subject);
    };
    // Declared after the lists and the function that its handlers use, so it is destroyed before
    // them. m_engine refers into it and therefore follows.
    Workshop m_world;
    Engine& m_engine = m_world.engine;
};

class LongRun : public testing::TestWithParam<Engine::InteractionMode> {};

TEST_P(LongRun, SurvivesAHostThatChangesEverythingAtAnyTime) {
    // By default 1200 steps, which makes four periods and eight snapshots.
    const unsigned steps = setting("VEK_LONG_RUN_STEPS", 1200);
    RestlessHost host(GetParam(), setting("VEK_LONG_RUN_SEED", 1));
    for (unsigned step = 0; step < steps; ++step) {
        host.step();
        // The host's checks only record failures, so this ends the run at the first step that has
        // one. Its number and the seed tell where to look.
        ASSERT_FALSE(HasFailure()) << "in step " << step;
    }
    // Expects 17 + 14 + 1 = 32 names, so each event and hook must have led to a change at least
    // once. A run that is too short fails here.
    EXPECT_EQ(host.countOccasionsUsed(),
              RestlessHost::eventClassCount + HookModule::hookCount + HookAction::hookCount);
}

INSTANTIATE_TEST_SUITE_P(EachInteractionMode, LongRun,
                         testing::Values(Engine::InteractionMode::ActiveOnly, Engine::InteractionMode::Always,
                                         Engine::InteractionMode::KeepAsleep));

} // namespace
} // namespace vek::test
