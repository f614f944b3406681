#include "character/vek_characterelement.h"
#include "character/vek_charactergeometry.h"
#include "character/vek_characterjoint.h"
#include "character/vek_charactermotionevent.h"
#include "rigidbody/vek_rbcontactevent.h"
#include "rigidbody/vek_rbsolveconstraintsevent.h"
#include "serialize/vek_binaryserializeinputadapter.h"
#include "serialize/vek_binaryserializeoutputadapter.h"
#include "serialize/vek_serializemodule.h"
#include "support/humanoid.h"
#include "support/snapshots.h"
#include "support/world.h"
#include "vek_objectid.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vek::test {
namespace {

struct CharacterWorld : World {
    /// A humanoid with a ball in its left hand.
    Character* addDoll(const Point& feet = {}) {
        Character* doll = newHumanoid(feet);
        auto* ball = VEK_NEW RBSphereElement(add<RBSphereGeometry>(0.1f), material, Frame(Point(0.1f, 0, 0)));
        doll->getBone("leftHand")->insertRBElement(ball, true);
        insert(doll)->synchronize(0);
        return doll;
    }

    template <typename T>
    std::vector<T*> all() const {
        std::vector<T*> found;
        for (Item* item : engine.getItems())
            if (T* wanted = itemCast<T>(item))
                found.push_back(wanted);
        return found;
    }

    CharacterModule* const characters = add<CharacterModule>();
};

Point placeOf(const Character* character, const char* bone) {
    return character->getBone(bone)->getAbsoluteFrame().getOrigin();
}

RBElement* ballOf(const Character* doll) {
    return doll->getBone("leftHand")->getRBElement(0);
}

float radiusOf(const RBElement* ball) {
    return itemCast<RBSphereGeometry>(ball->getGeometry())->getRadius();
}

void expectSameFigure(const Character* copy, const Character* source) {
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->getBones().getCount(), source->getBones().getCount());
    for (unsigned index = 0; index < source->getBones().getCount(); ++index) {
        const Bone* bone = copy->getBone(index);
        const Bone* original = source->getBone(index);
        EXPECT_NE(bone, original);
        EXPECT_STREQ(bone->getName(), original->getName());
        EXPECT_EQ(bone->getType(), original->getType());
        EXPECT_EQ(bone->getMass(), original->getMass());
        EXPECT_EQ(bone->getRBElementCount(), original->getRBElementCount());
        EXPECT_TRUE(isNear(bone->getAbsoluteFrame(), original->getAbsoluteFrame(), 1e-4f));
    }
    const auto& capsules = copy->getDefaultElement()->getGeometries();
    EXPECT_EQ(capsules.getCount(), source->getDefaultElement()->getGeometries().getCount());
    for (const CharacterGeometry* capsule : capsules)
        EXPECT_EQ(capsule->getBone1()->getCharacter(), copy);
    EXPECT_EQ(copy->getMaterial()->getNominalStaticFriction(), 0.95f);
}

/// Throws the chest of a humanoid about, and expects the joints to hold.
void expectHoldsTogether(World& world, Character* doll, float size = 1) {
    doll->getBone("chest")->getRigidBody()->addVelocity(2, 0, 3, true);
    world.step(30);
    EXPECT_NEAR(placeOf(doll, "leftThigh").getDistanceTo(placeOf(doll, "leftShin")), 0.4f * size, 0.02f);
    EXPECT_NEAR(placeOf(doll, "chest").getDistanceTo(placeOf(doll, "head")), 0.35f * size, 0.02f);
}

TEST(Character, BringsItsPartsIntoTheEngineAndTakesThemOutAgain) {
    CharacterWorld world;
    const unsigned itemsBefore = world.engine.getItems().getCount();
    Character* doll = newHumanoid();
    const Array<Bone*> order = doll->getBones();

    for (int round = 0; round < 2; ++round) {
        world.insert(doll);
        EXPECT_TRUE(std::equal(order.begin(), order.end(), doll->getBones().begin()));
        EXPECT_EQ(world.all<Bone>().size(), 16u);
        EXPECT_EQ(world.all<CharacterRigidBody>().size(), 11u);
        EXPECT_EQ(world.all<CharacterJoint>().size(), 0u);
        world.step();
        EXPECT_EQ(world.all<CharacterJoint>().size(), 10u);
        expectHoldsTogether(world, doll);

        world.engine.remove(doll);
        EXPECT_EQ(world.engine.getItems().getCount(), itemsBefore);
    }
    delete doll;
}

TEST(Character, MovesAsOneFigure) {
    CharacterWorld world;
    world.engine.setGravity(0);
    Character* doll = world.addDoll();

    doll->translate({1, 0, 0});
    doll->rotate({0, halfPi, 0});
    doll->rotate({0, 0, halfPi}, {0, 1, 0});
    for (int round = 0; round < 2; ++round, world.step(5)) {
        EXPECT_TRUE(isNear(placeOf(doll, "leftHand"), {-0.42f, 2, -0.8f}, 1e-3f));
        EXPECT_TRUE(isNear(ballOf(doll)->getGlobalGeometryFrame().getOrigin(), {-0.42f, 2, -0.9f}, 1e-3f));
    }

    doll->getRootBone()->setFrame(Frame(Point(0, 1, 7)));
    doll->reshape();
    doll->getRootBone()->getRigidBody()->setVelocity(9, 9, 9, false);
    doll->resetDynamics();
    world.step(5);
    EXPECT_TRUE(isNear(placeOf(doll, "leftHand"), {0.8f, 1.42f, 7}, 1e-3f));
}

TEST(Character, ScalesWithoutAJolt) {
    CharacterWorld world;
    world.engine.setGravity(0);
    Character* doll = world.addDoll();
    Character* large = world.insert(doll->clone(&world.engine));
    large->translate({0, 0, 5});
    Bone* const shin = large->getBone("leftShin");
    shin->setAnimationStrength(3);

    large->scale(2, true, true, true, true);
    EXPECT_EQ(shin->getMass(), 8);
    EXPECT_EQ(shin->getAnimationStrength(), 12);
    EXPECT_EQ(shin->getJoint()->getDamping(), 2);
    EXPECT_FLOAT_EQ(large->getDefaultElement()->getGeometries()[0]->getRadius(), 0.18f);
    EXPECT_FLOAT_EQ(radiusOf(ballOf(large)), 0.2f);
    EXPECT_FLOAT_EQ(radiusOf(ballOf(doll)), 0.1f);
    for (int round = 0; round < 2; ++round, world.step(10)) {
        EXPECT_TRUE(isNear(placeOf(large, "leftFoot"), {0.24f, -0.88f, 5}, 1e-3f));
        EXPECT_TRUE(isNear(ballOf(large)->getGlobalGeometryFrame().getOrigin(), {1.8f, 1.84f, 5}, 1e-3f));
    }

    // Twice the mass at twice the distances.
    const auto moment = [](const Character* character) {
        return character->getBone("leftForearm")->getRigidBody()->getInertiaTensor().getMatrix()[1][1];
    };
    EXPECT_NEAR(moment(large) / moment(doll), 8, 1e-2f);
    expectHoldsTogether(world, large, 2);
}

TEST(Character, SleepsAndWakesWithItsBodies) {
    int updates = 0;
    Listener<CharacterMotionEvent> listener([&](CharacterMotionEvent& event) {
        EXPECT_EQ(event.getBoneCount(), 16);
        ++updates;
    });
    CharacterWorld world;
    world.engine.setGravity(0);
    Character* doll = world.addDoll();
    doll->setMotionEventHandler(&listener);
    world.step(2);

    doll->requestDeactivation();
    world.step(2);
    EXPECT_EQ(updates, 2);

    doll->getBone("rightShin")->getRigidBody()->setVelocity(1, 0, 0, true);
    world.step();
    EXPECT_EQ(updates, 3);
}

TEST(Character, AnyHandlerMayDestroyIt) {
    for (const unsigned trigger :
         {CharacterMotionEvent::classID(), RBContactEvent::classID(), RBSolveConstraintsEvent::classID()}) {
        std::function<void()> destroyDolls;
        int calls = 0;
        Listener<Event> listener([&](Event& event) {
            if (event.hasCapability(trigger) && calls++ == 0) {
                destroyDolls();
            } else if (auto* motion = itemCast<CharacterMotionEvent>(&event)) {
                EXPECT_TRUE(motion->getBone(0)->getCharacter()->isInsertedIntoEngine());
            }
        });
        CharacterWorld world;
        world.addFloor();
        for (const float z : {0.0f, 0.1f, 5.0f})
            world.addDoll({0, 0, z})->setInternalCollisions(true);
        world.step(20);

        destroyDolls = [&] {
            for (Character* doll : world.all<Character>())
                world.engine.destroy(doll);
        };
        for (Character* doll : world.all<Character>())
            doll->setMotionEventHandler(&listener);
        world.module->setContactEventHandler(&listener);
        world.module->setConstraintEventHandler(&listener);
        world.step(3);
        EXPECT_TRUE(world.all<Bone>().empty()) << trigger;
        EXPECT_TRUE(calls == 1 || trigger == RBSolveConstraintsEvent::classID());
    }
}

TEST(CharacterModule, FindsTheNearestCapsuleOfAllCharacters) {
    CharacterWorld world;
    const Point origin(0.12f, 0.3f, -5);
    const Direction forwards(0, 0, 1);
    CharacterGeometry* capsule = nullptr;
    EXPECT_FALSE(world.characters->raycast(origin, forwards, &capsule));

    world.addDoll({0, 0, 4});
    const Character* nearest = world.addDoll();
    world.addDoll({0, 0, 2});
    Point point;
    Direction normal;
    ASSERT_TRUE(world.characters->raycast(origin, forwards, &capsule, &point, &normal));
    EXPECT_EQ(capsule->getBone1(), nearest->getBone("leftShin"));
    EXPECT_TRUE(isNear(point, {0.12f, 0.3f, -0.06f}, 1e-3f));
    EXPECT_TRUE(isNear(normal, -forwards, 1e-3f));
}

// Copies

TEST(CharacterCopy, ACloneSharesNothingWithItsSource) {
    CharacterWorld world;
    EXPECT_EQ(std::unique_ptr<Character>(newHumanoid())->clone(), nullptr);
    Character* doll = world.addDoll();
    doll->setUserData(&world);
    expectHoldsTogether(world, doll);

    auto* copy = itemCast<Character>(doll->clone());
    expectSameFigure(copy, doll);
    EXPECT_EQ(copy->getUserData(), &world);
    EXPECT_FALSE(copy->isInsertedIntoEngine());
    EXPECT_NE(ballOf(copy)->getGeometry(), ballOf(doll)->getGeometry());

    world.step();
    EXPECT_EQ(ballOf(doll)->getRigidBody(), doll->getBone("leftForearm")->getRigidBody());
    world.engine.destroy(doll);
    world.insert(copy)->synchronize(0);
    expectHoldsTogether(world, copy);
}

TEST(CharacterCopy, ASnapshotOfAWholeEngineHoldsEveryPartOnce) {
    CharacterWorld world;
    RigidBody* placeholder = world.addBody({0, 0, 0});
    Character* doll = world.addDoll();
    doll->setJointErrorCompensation(true);
    expectHoldsTogether(world, doll);
    doll->getBone("rightArm")->setType(Bone::BoneType::NotSimulated);

    // The body that carries the ball comes to stand before the character.
    RigidBody* forearm = doll->getBone("leftForearm")->getRigidBody();
    world.engine.remove(forearm);
    world.engine.insert(forearm);
    world.engine.destroy(placeholder);

    CharacterWorld loaded;
    loadAll(saveAll(world.engine), loaded.engine);
    ASSERT_EQ(loaded.all<Character>().size(), 1u);
    Character* copy = loaded.all<Character>()[0];
    expectSameFigure(copy, doll);
    EXPECT_TRUE(copy->hasJointErrorCompensation());

    expectHoldsTogether(loaded, copy);
    EXPECT_EQ(loaded.all<Bone>().size(), 16u);
    EXPECT_EQ(loaded.all<RigidBody>().size(), 10u);
    EXPECT_EQ(loaded.all<CharacterJoint>().size(), 9u);
    EXPECT_EQ(copy->getBone("leftForearm")->getRigidBody()->getElements().getCount(), 1u);
}

/// Far more bones in a line than any figure has, each on the one before.
std::string linkName(unsigned index) {
    return "bone" + std::to_string(index);
}

/// How far each bone of a long chain lies above its parent.
constexpr float linkSpacing = 0.01f;

Character* newLongChain(unsigned length) {
    Bone* const root = VEK_NEW Bone(linkName(0).c_str(), Frame(Point(0, 1, 0)), 1, nullptr);
    Bone* last = root;
    for (unsigned index = 1; index < length; ++index)
        last = VEK_NEW Bone(linkName(index).c_str(), Frame(Point(0, linkSpacing, 0)), 1, last);
    return VEK_NEW Character(root);
}

unsigned depthOf(const Bone* bone) {
    unsigned depth = 0;
    while ((bone = bone->getParent()))
        ++depth;
    return depth;
}

TEST(CharacterCopy, KeepsEveryBoneOfALongChain) {
    constexpr unsigned length = 600;
    CharacterWorld world;
    Character* chain = world.insert(newLongChain(length));
    chain->synchronize(0);
    world.step();
    ASSERT_EQ(chain->getBones().getCount(), length);
    ASSERT_EQ(depthOf(chain->getBone(length - 1)), length - 1);

    const std::unique_ptr<Character> clone(itemCast<Character>(chain->clone()));
    CharacterWorld loaded;
    loadAll(saveAll(world.engine), loaded.engine);
    ASSERT_EQ(loaded.all<Character>().size(), 1u);
    for (const Character* copy : {clone.get(), loaded.all<Character>()[0]}) {
        expectSameFigure(copy, chain);
        EXPECT_EQ(depthOf(copy->getBone(length - 1)), length - 1);
    }

    // Every body that came back is that of a bone of the character, and the joints hold them.
    EXPECT_EQ(loaded.all<Bone>().size(), length);
    for (const auto* body : loaded.all<RigidBody>()) {
        const auto* boneBody = itemCast<CharacterRigidBody>(body);
        ASSERT_NE(boneBody, nullptr);
        EXPECT_EQ(boneBody->getBone()->getCharacter(), loaded.all<Character>()[0]);
    }
    loaded.step(5);
    const Character* copy = loaded.all<Character>()[0];
    EXPECT_NEAR(placeOf(copy, linkName(length - 1).c_str())
                    .getDistanceTo(placeOf(copy, linkName(length - 2).c_str())),
                linkSpacing, 1e-3f);
}

// The bones are saved through one file and the character through another of the same module, which writes
// only references to them; read together, the two files give the character back whole.
TEST(CharacterCopy, ComesBackWholeFromTwoFilesReadTogether) {
    constexpr unsigned length = 20;
    CharacterWorld world;
    Character* chain = world.insert(newLongChain(length));
    chain->synchronize(0);
    world.step();

    auto* const writing = world.add<SerializeModule>();
    BytesOutputStream bonesFile;
    BytesOutputStream characterFile;
    {
        BinarySerializeOutputAdapter bones(&bonesFile, writing);
        BinarySerializeOutputAdapter character(&characterFile, writing);
        bones.writeItem(chain->getRootBone());
        character.writeItem(chain);
    }

    CharacterWorld loaded;
    auto* const reading = loaded.add<SerializeModule>();
    BytesInputStream bonesStream(bonesFile.bytes);
    BytesInputStream characterStream(characterFile.bytes);
    BinarySerializeInputAdapter bones(&bonesStream, reading);
    BinarySerializeInputAdapter character(&characterStream, reading);
    const auto* copy = itemCast<Character>(character.readItem(ObjectId::of(chain), &loaded.engine));
    expectSameFigure(copy, chain);
    EXPECT_EQ(depthOf(copy->getBone(length - 1)), length - 1);
}

void putWordAt(Bytes& bytes, std::size_t position, std::uint32_t word) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes.at(position + i) = static_cast<std::uint8_t>(word >> (24 - 8 * i));
}

/// A reference in a record: the item's identifier and the length of its name, here always 0.
constexpr std::size_t referenceSize = 8;

/// Where a snapshot keeps the record of one item.
struct Record {
    std::uint32_t identifier;
    std::uint32_t classID;
    std::size_t position;
    std::uint32_t size;
    /// Where the table of contents holds the size.
    std::size_t sizeField;
};

// An entry of the table of contents holds the identifier, the name's length, the name and its terminator if
// it has one, and then the record's size, class and place.
std::vector<Record> recordsOf(const Bytes& snapshot, std::uint32_t classID) {
    std::vector<Record> records;
    const std::size_t toc = wordAt(snapshot, firstRecordPosition - 4);
    for (std::size_t entry = toc + 4, left = wordAt(snapshot, toc); left > 0; --left) {
        const std::uint32_t nameLength = wordAt(snapshot, entry + 4);
        const std::size_t size = entry + 8 + (nameLength > 0 ? nameLength + 1 : 0);
        if (wordAt(snapshot, size + 4) == classID)
            records.push_back(
                {wordAt(snapshot, entry), classID, wordAt(snapshot, size + 8), wordAt(snapshot, size), size});
        entry = size + 12;
    }
    return records;
}

/// Where a bone's record keeps the count of its children, whose references follow it: after the bone's type,
/// its name and its frame.
std::size_t childCountPosition(const Bytes& snapshot, const Record& bone) {
    constexpr std::size_t typeSize = 1;
    constexpr std::size_t frameSize = 12 * sizeof(float);
    const std::size_t name = bone.position + typeSize;
    return name + 4 + wordAt(snapshot, name) + 1 + frameSize;
}

Record recordOf(const Bytes& snapshot, const Item* item) {
    const std::vector<Record> records = recordsOf(snapshot, item->getClassID());
    return records.at(std::ranges::find(records, ObjectId::of(item), &Record::identifier) - records.begin());
}

/// A character whose root bone has three children, "left", "middle" and "right".
Character* addThreeChildCharacter(World& world) {
    auto* const root = VEK_NEW Bone("root", Frame(Point(0, 1, 0)), 1, nullptr);
    for (const char* name : {"left", "middle", "right"})
        VEK_NEW Bone(name, Frame(Point(0, 0.1f, 0)), 1, root);
    return world.insert(VEK_NEW Character(root));
}

Bytes withRecordCutShort(Bytes snapshot, const Record& record) {
    putWordAt(snapshot, record.sizeField, record.size - 1);
    return snapshot;
}

// Each bone's reference to its body is made to name its child instead, so that reading a bone's record
// means reading its child's first, and so on down the chain, past what the reader follows.
TEST(CharacterCopy, IsNullWithNothingLeftWhenItsRecordsNestTooDeeply) {
    CharacterWorld world;
    Character* chain = world.insert(newLongChain(600));
    chain->synchronize(0);
    Bytes snapshot = saveItem(chain);

    unsigned redirected = 0;
    for (const Record& bone : recordsOf(snapshot, Bone::classID())) {
        const std::size_t children = childCountPosition(snapshot, bone);
        if (wordAt(snapshot, children) == 1) {
            ASSERT_EQ(wordAt(snapshot, children + 8), 0u) << "a child's name";
            putWordAt(snapshot, children + 12, wordAt(snapshot, children + 4));
            ++redirected;
        }
    }
    ASSERT_EQ(redirected, 599u);

    CharacterWorld loaded;
    const unsigned itemCount = loaded.engine.getItems().getCount();
    EXPECT_EQ(loadItem(snapshot, loaded.engine), nullptr);
    EXPECT_EQ(loaded.engine.getItems().getCount(), itemCount);
}

// The character's record fails only after some of its bones, with their bodies and a ball, have been read
// whole. They go down with it, and what they share with sound items is read anew for those.
TEST(CharacterCopy, IsNullWithNothingLeftWhenItFailsAfterSomeOfItsBones) {
    CharacterWorld world;
    RigidBody* const placeholder = world.addBody({0, 0, 0});
    Character* chain = world.insert(newLongChain(4));
    auto* const ballShape = world.add<RBSphereGeometry>(0.1f);
    chain->getBone("bone1")->insertRBElement(VEK_NEW RBSphereElement(ballShape, world.material), true);
    chain->synchronize(0);
    world.addShape<RBSphereElement>({2, 0, 0}, ballShape, 1);
    world.step();
    const Bytes snapshot = saveItem(chain);
    const Record character = recordsOf(snapshot, Character::classID()).at(0);
    const std::vector<Record> bones = recordsOf(snapshot, Bone::classID());
    ASSERT_EQ(bones.size(), 4u);

    // The record ends with the listed bones, the root and a one-byte flag.
    constexpr std::size_t flagSize = 1;
    constexpr std::uint32_t absentIdentifier = 0x7ea5e1u;
    Bytes unknownBone = snapshot;
    putWordAt(unknownBone, character.position + character.size - flagSize - 2 * referenceSize,
              absentIdentifier);
    const std::vector<std::pair<const char*, Bytes>> damagedCopies = {
        {"the character's record is cut short", withRecordCutShort(snapshot, character)},
        {"the last listed bone is not in the file", unknownBone},
        {"the last bone's record is cut short", withRecordCutShort(snapshot, bones.back())},
        {"the second bone's record is cut short", withRecordCutShort(snapshot, bones[1])},
    };
    for (const auto& [damage, damaged] : damagedCopies) {
        SCOPED_TRACE(damage);
        CharacterWorld loaded;
        const unsigned itemCount = loaded.engine.getItems().getCount();
        EXPECT_EQ(loadItem(damaged, loaded.engine), nullptr);
        EXPECT_EQ(loaded.engine.getItems().getCount(), itemCount);
    }

    // In a snapshot of the whole engine, the ball comes after the character. Then a bone's body comes before
    // it too, and the bone that takes it as its own keeps the others that the character read.
    const auto expectBallWhole = [](const Bytes& engineSnapshot) {
        CharacterWorld loaded;
        loadAll(withRecordCutShort(engineSnapshot, recordsOf(engineSnapshot, Character::classID()).at(0)),
                loaded.engine);
        EXPECT_TRUE(loaded.all<Character>().empty());
        const std::vector<RigidBody*> bodies = loaded.all<RigidBody>();
        const auto sameBall = std::ranges::find_if(bodies, [](const RigidBody* body) {
            return !itemCast<CharacterRigidBody>(body) && !body->getElements().isEmpty();
        });
        ASSERT_NE(sameBall, bodies.end());
        const auto* ballElement = itemCast<RBSphereElement>((*sameBall)->getElements().getFirst());
        ASSERT_NE(ballElement, nullptr);
        ASSERT_NE(ballElement->getGeometry(), nullptr);
        EXPECT_EQ(radiusOf(ballElement), 0.1f);
        loaded.step(3);
    };
    expectBallWhole(saveAll(world.engine));
    RigidBody* const boneBody = chain->getBone("bone2")->getRigidBody();
    world.engine.remove(boneBody);
    world.engine.insert(boneBody);
    world.engine.destroy(placeholder);
    const Bytes bodyFirst = saveAll(world.engine);
    ASSERT_LT(recordsOf(bodyFirst, CharacterRigidBody::classID()).at(0).position,
              recordsOf(bodyFirst, Character::classID()).at(0).position);
    expectBallWhole(bodyFirst);
}

// The outer character's root has three children, whose references are made to name a body of the inner
// character, the inner character, whose record fails after its bone has taken that body as its own, and the
// body again. The inner character must not take down the body, which the outer one has read and still uses.
TEST(CharacterCopy, IsNullWithNothingLeftWhenAnotherCharacterInItsRecordFails) {
    CharacterWorld world;
    Character* const outer = addThreeChildCharacter(world);
    const Bone* const root = outer->getRootBone();
    Character* const inner = world.insert(newLongChain(1));
    const Bytes snapshot = saveAll(world.engine);
    const std::uint32_t body = ObjectId::of(inner->getRootBone()->getRigidBody());

    Bytes damaged = withRecordCutShort(snapshot, recordOf(snapshot, inner));
    const std::size_t children = childCountPosition(snapshot, recordOf(snapshot, root));
    ASSERT_EQ(wordAt(snapshot, children), 3u);
    std::size_t child = children + 4;
    for (const std::uint32_t identifier : {body, ObjectId::of(inner), body}) {
        ASSERT_EQ(wordAt(snapshot, child + 4), 0u) << "a child's name";
        putWordAt(damaged, child, identifier);
        child += referenceSize;
    }

    CharacterWorld loaded;
    const unsigned itemCount = loaded.engine.getItems().getCount();
    BytesInputStream stream(damaged);
    BinarySerializeInputAdapter in(&stream, nullptr);
    in.setEngine(&loaded.engine);
    EXPECT_EQ(in.readItem(ObjectId::of(outer), &loaded.engine), nullptr);
    EXPECT_EQ(loaded.engine.getItems().getCount(), itemCount);
}

// A bone's body reference names the character, which reads a body of the inner character as a child of its
// root and fails on a cycle with the bone. The bone's ball then names the inner character, whose bone takes
// that body as its own before the inner record fails. The body waits for the bone, not for a character, so
// the inner one keeps what it has read rather than take the body down.
TEST(CharacterCopy, KeepsWhatItReadWhenItTakesABodyThatAFailedCharacterRead) {
    CharacterWorld world;
    Character* const outer = addThreeChildCharacter(world);
    const Bone* const root = outer->getRootBone();
    auto* const ballShape = world.add<RBSphereGeometry>(0.1f);
    Bone* const left = outer->getBone("left");
    left->insertRBElement(VEK_NEW RBSphereElement(ballShape, world.material), true);
    outer->synchronize(0);
    Character* const inner = world.insert(newLongChain(1));
    const Bytes snapshot = saveAll(world.engine);

    Bytes damaged = withRecordCutShort(snapshot, recordOf(snapshot, inner));
    const std::size_t rootChildren = childCountPosition(snapshot, recordOf(snapshot, root));
    ASSERT_EQ(wordAt(snapshot, rootChildren), 3u);
    putWordAt(damaged, rootChildren + 4, ObjectId::of(inner->getRootBone()->getRigidBody()));
    const Record leftRecord = recordOf(snapshot, left);
    const std::size_t leftChildren = childCountPosition(snapshot, leftRecord);
    ASSERT_EQ(wordAt(snapshot, leftChildren), 0u);
    ASSERT_EQ(wordAt(snapshot, leftChildren + 4), ObjectId::of(left->getRigidBody()));
    putWordAt(damaged, leftChildren + 4, ObjectId::of(outer));
    std::size_t ballShapeReference = leftChildren + 8;
    while (wordAt(snapshot, ballShapeReference) != ObjectId::of(ballShape))
        ASSERT_LT(++ballShapeReference, leftRecord.position + leftRecord.size);
    putWordAt(damaged, ballShapeReference, ObjectId::of(inner));

    CharacterWorld loaded;
    BytesInputStream stream(damaged);
    BinarySerializeInputAdapter in(&stream, nullptr);
    in.setEngine(&loaded.engine);
    EXPECT_EQ(in.readItem(ObjectId::of(left), &loaded.engine), nullptr);
    EXPECT_TRUE(loaded.all<Character>().empty());
    loaded.step(3);
}

/// Three bones in a chain, with one of every kind of part.
Character* addSmallCharacter(World& world) {
    CharacterFactory factory;
    factory.insertBone("a", "", Frame(Point(0, 0.1f, 0)), 1, true);
    factory.insertBone("b", "a", Frame(Point(1, 0, 0)), 1, true);
    factory.insertBone("c", "b", Frame(Point(1, 0, 0)), 1, false);
    factory.setHingeJoint("b", Direction(0, 0, 1), -1, 1, 0);
    factory.insertGeometry("a", "b", 0.1f, 1);
    factory.insertGeometry("b", "c", 0.1f, 1);
    factory.insertRBElement("c", VEK_NEW RBSphereElement(world.add<RBSphereGeometry>(0.1f), nullptr), true);
    Character* character = world.insert(factory.computeCharacter());
    character->synchronize(0);
    return character;
}

void stepAndSave(Engine& engine) {
    engine.simulate(World::dt);
    engine.simulate(World::dt);
    saveAll(engine);
}

TEST(CharacterCopy, SurvivesDamage) {
    CharacterWorld world;
    const auto insertModules = [](Engine& engine) {
        engine.insert(VEK_NEW RigidBodyModule(VEK_NEW HarvaneSolver));
        engine.insert(VEK_NEW CharacterModule);
    };
    expectSurvivesDamage(saveItem(addSmallCharacter(world)), insertModules, stepAndSave);
}

// Altering single bytes seldom turns one reference into another, which is what makes cycles and shared parts.
TEST(CharacterCopy, SurvivesReferencesToTheWrongItems) {
    CharacterWorld world;
    Character* character = addSmallCharacter(world);
    const Bytes snapshot = saveItem(character);

    std::vector<Item*> items = {character};
    for (Bone* bone : character->getBones())
        items.insert(items.end(), {bone, bone->getRigidBody()});
    std::vector<Bytes> identifiers;
    for (const Item* item : items) {
        const std::uint32_t id = ObjectId::of(item);
        identifiers.push_back(
            {std::uint8_t(id >> 24), std::uint8_t(id >> 16), std::uint8_t(id >> 8), std::uint8_t(id)});
    }

    int references = 0;
    for (std::size_t position = firstRecordPosition; position + 4 <= snapshot.size(); ++position) {
        const Bytes word(&snapshot[position], &snapshot[position] + 4);
        if (word == Bytes(4) || std::find(identifiers.begin(), identifiers.end(), word) == identifiers.end())
            continue;
        ++references;
        for (const Bytes& identifier : identifiers) {
            Bytes altered = snapshot;
            std::copy(identifier.begin(), identifier.end(), &altered[position]);
            CharacterWorld loaded;
            loadAll(altered, loaded.engine);
            stepAndSave(loaded.engine);
        }
    }
    EXPECT_GE(references, 14);
}

} // namespace
} // namespace vek::test
