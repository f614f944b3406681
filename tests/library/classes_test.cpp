/*
 * Checks a hand-written table of engine classes against what the classes report about themselves.
 * One test creates an item of each class that can be made and compares its ID, name and
 * capabilities with the chain of parents in the table. Another asks the engine's factory for each
 * ID below a limit, and the last clones and snapshots an item of each class and compares the saved
 * records. That last test takes its items from a world filled by addSpecimens and falls back on a
 * blank instance for classes not found there. The tests share the constant table and look up rows
 * through findClass.
 */
#include "library/workshop.h"
#include "support/snapshots.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace vek::test {
namespace {

/// Who can make an instance. What the engine's factory makes, snapshots can hold.
enum class Maker { Nobody, Host, Factory };

// The first four fields are spelled out in the table and the last three are taken from the class,
// so a class whose ID or name changes no longer agrees with its own row.
struct ItemClass {
    /// What files and hosts rely on.
    const char* name;
    unsigned id;
    // The row to go to next when a lineage is followed, or 0 at the root. RigidBody, 2002, leads
    // to 1005, then 1003, and ends there because no row has ID 0.
    unsigned baseID;
    Maker maker;

    /// What the class says.
    const char* declaredName;
    unsigned declaredID;
    // Returns null for a class marked Nobody. Otherwise the caller owns the new item, and the
    // tests put it in a unique_ptr at once.
    Item* (*newInstance)();
};

// The text of the class name becomes the expected name, while className() and classID() ask the
// class itself. Both calls must be constant expressions, because the table is constexpr.
#define CLASS(Class, id, baseID, maker)                                                                      \
    { #Class, id, baseID, Maker::maker, Class::className(), Class::classID(), &Class::newInstance }

// Rows may name a base that comes later, as RBContactConstraint, 2010, does with 2021, since
// lookups search the whole table. IDs must be unique: a second row with the same ID would never be
// found.
constexpr ItemClass itemClasses[] = {
    CLASS(Entity, 1003, 0, Host),
    CLASS(BoundedEntity, 1005, 1003, Host),
    CLASS(Element, 1006, 0, Nobody),
    CLASS(Interaction, 1011, 0, Nobody),
    CLASS(EntityInteraction, 1012, 1011, Host),
    CLASS(ElementInteraction, 1013, 1011, Host),
    CLASS(InteractionBlock, 1014, 0, Factory),
    CLASS(Event, 1015, 0, Host),
    CLASS(Module, 1017, 0, Host),
    CLASS(EntityActivatedEvent, 1018, 1015, Host),
    CLASS(EntityDeactivatedEvent, 1019, 1015, Host),
    CLASS(InteractionActivatedEvent, 1020, 1015, Host),
    CLASS(InteractionDeactivatedEvent, 1021, 1015, Host),
    CLASS(InteractionCreatedEvent, 1022, 1015, Host),
    CLASS(InteractionDestroyedEvent, 1023, 1015, Host),
    CLASS(Action, 1027, 0, Nobody),
    CLASS(EntityConnection, 1028, 1012, Host),

    CLASS(RBGeometry, 2001, 0, Nobody),
    CLASS(RigidBody, 2002, 1005, Factory),
    CLASS(RBElement, 2003, 1006, Nobody),
    CLASS(RBMaterial, 2005, 0, Factory),
    CLASS(RBCollisionDetector, 2006, 1013, Host),
    CLASS(RBJoint, 2007, 1012, Host),
    CLASS(RBConstraint, 2008, 0, Host),
    CLASS(RBContactConstraint, 2010, 2021, Factory),
    CLASS(RBSphereGeometry, 2012, 2001, Factory),
    CLASS(RBConvexPolyhedronGeometry, 2013, 2001, Factory),
    CLASS(RBHeightFieldGeometry, 2014, 2062, Factory),
    CLASS(RBContactEvent, 2015, 1015, Host),
    CLASS(RBBrokenJointEvent, 2016, 1015, Host),
    CLASS(RBLinearConstraint, 2017, 2008, Factory),
    CLASS(RBAngularConstraint, 2018, 2008, Factory),
    CLASS(RigidBodyModule, 2019, 1017, Host),
    CLASS(RBMotionEvent, 2020, 1015, Host),
    CLASS(RBPointConstraint, 2021, 2008, Factory),
    CLASS(RBSolveConstraintsEvent, 2022, 1015, Host),
    CLASS(RBAngularJointLimit, 2023, 2071, Factory),
    CLASS(RBBallJoint, 2024, 2071, Factory),
    CLASS(RBConvexPolyhedronDetector, 2028, 2072, Host),
    CLASS(RBConvexPolyhedronElement, 2029, 2003, Factory),
    CLASS(RBConvexPolyhedronHeightFieldDetector, 2030, 2055, Host),
    CLASS(RBConvexPolyhedronSphereDetector, 2031, 2054, Host),
    CLASS(RBFixedJoint, 2032, 2071, Factory),
    CLASS(RBHeightFieldElement, 2033, 2003, Factory),
    CLASS(RBHeightFieldSphereDetector, 2034, 2055, Host),
    CLASS(RBHingeJoint, 2035, 2071, Factory),
    CLASS(RBSlidingJoint, 2036, 2071, Factory),
    CLASS(RBSphereElement, 2037, 2003, Factory),
    CLASS(RBSphereSphereDetector, 2038, 2054, Host),
    CLASS(RBSpringDamper, 2039, 2071, Factory),
    CLASS(RBAngularSpringDamper, 2040, 2071, Factory),
    CLASS(RBFixedOrientationJoint, 2041, 2071, Factory),
    CLASS(RBPrismaticJoint, 2042, 2071, Factory),
    CLASS(RBLinearJointLimit, 2043, 2071, Factory),
    CLASS(RBAngularMotor, 2044, 2007, Factory),
    CLASS(RBTriangleMeshGeometry, 2045, 2062, Factory),
    CLASS(RBTriangleMeshElement, 2046, 2063, Factory),
    CLASS(RBSphereCustomTriangleMeshDetector, 2047, 2068, Host),
    CLASS(RBCapsuleGeometry, 2049, 2001, Factory),
    CLASS(RBCapsuleElement, 2050, 2003, Factory),
    CLASS(RBConvexPolyhedronCapsuleDetector, 2051, 2055, Host),
    CLASS(RBCapsuleDetector, 2052, 2055, Host),
    CLASS(RBCapsuleSphereDetector, 2053, 2054, Host),
    CLASS(RBSingleContactCollisionDetector, 2054, 2006, Host),
    CLASS(RBMultipleContactCollisionDetector, 2055, 2006, Host),
    CLASS(RBCapsuleHeightFieldDetector, 2056, 2055, Host),
    CLASS(RBCapsuleCustomTriangleMeshDetector, 2057, 2068, Host),
    CLASS(RBLinearMotor, 2058, 2007, Factory),
    CLASS(RBBoxElement, 2059, 2003, Factory),
    CLASS(RBBoxGeometry, 2060, 2013, Factory),
    CLASS(RBBoxDetector, 2061, 2055, Host),
    CLASS(RBCustomTriangleMeshGeometry, 2062, 2001, Nobody),
    CLASS(RBCustomTriangleMeshElement, 2063, 2003, Factory),
    CLASS(RBConvexPolyhedronCustomTriangleMeshDetector, 2064, 2068, Host),
    CLASS(RBBoxSphereDetector, 2065, 2054, Host),
    CLASS(RBBoxCapsuleDetector, 2066, 2072, Host),
    CLASS(RBBoxHeightFieldDetector, 2067, 2055, Host),
    CLASS(RBCustomTriangleMeshCollisionDetector, 2068, 2006, Host),
    CLASS(RBBoxCustomTriangleMeshDetector, 2069, 2068, Host),
    CLASS(RBBreakableJoint, 2071, 2007, Host),
    CLASS(RBCachingDetector, 2072, 2006, Host),
    CLASS(RBAngularLinearConstraint, 2073, 2008, Factory),

    CLASS(VehicleModule, 5000, 1017, Host),
    CLASS(Vehicle, 5001, 2002, Host),
    CLASS(VWheelElement, 5003, 1006, Factory),
    CLASS(VWheelRBInteraction, 5004, 1013, Factory),
    CLASS(VWheelMaterial, 5005, 2005, Factory),
    CLASS(VBrushWheelMaterial, 5007, 5005, Factory),
    CLASS(VWheelGroundContactEvent, 5008, 1015, Host),
    CLASS(VMotorDrivingEvent, 5009, 1015, Host),
    CLASS(VMotorDrivenEvent, 5010, 1015, Host),
    CLASS(VWheelRBCustomTriangleMeshInteraction, 5012, 5004, Factory),
    CLASS(VCar, 5030, 5001, Factory),

    CLASS(ReaderModule, 6000, 1017, Host),
    CLASS(UserDataEvent, 6001, 1015, Host),

    CLASS(VLTModule, 7001, 1017, Host),
    CLASS(VLTObject, 7002, 1005, Host),

    CLASS(CharacterModule, 8001, 1017, Host),
    CLASS(Character, 8002, 1005, Factory),
    CLASS(CharacterElement, 8003, 1006, Factory),
    CLASS(CharacterInteraction, 8006, 1013, Host),
    CLASS(Bone, 8007, 0, Factory),
    CLASS(CharacterUprightLock, 8010, 1027, Host),
    CLASS(CharacterHeightLock, 8011, 1027, Host),
    CLASS(CharacterAnimator, 8012, 1027, Host),
    CLASS(CharacterJoint, 8013, 2007, Nobody),
    CLASS(CharacterJointBall, 8014, 8013, Factory),
    CLASS(CharacterJointHinge, 8015, 8013, Factory),
    CLASS(CharacterLimbController, 8016, 1027, Host),
    CLASS(CharacterRigidBody, 8017, 2002, Factory),
    CLASS(CharacterMotionEvent, 8018, 1015, Host),
    CLASS(CharacterRBInteraction, 8020, 8021, Host),
    CLASS(CharacterRBCollisionDetector, 8021, 1013, Host),
    CLASS(CharacterRBCustomTriangleMeshDetector, 8022, 8021, Host),
    CLASS(CharacterRBSphereDetector, 8023, 8021, Host),
    CLASS(CharacterRBBoxDetector, 8024, 8021, Host),
    CLASS(CharacterRBCapsuleDetector, 8025, 8021, Host),
    CLASS(CharacterRBConvexPolyhedronDetector, 8026, 8021, Host),
    CLASS(CharacterRBHeightFieldDetector, 8027, 8021, Host),

    CLASS(SphereSensor, 9001, 9009, Factory),
    CLASS(SphereSensorElement, 9002, 9010, Factory),
    CLASS(LineSensor, 9003, 9009, Factory),
    CLASS(LineSensorElement, 9004, 9010, Factory),
    CLASS(BoxSensor, 9005, 9009, Factory),
    CLASS(BoxSensorElement, 9006, 9010, Factory),
    CLASS(Sensor, 9009, 1005, Host),
    CLASS(SensorElement, 9010, 1006, Nobody),
    CLASS(SensorInteraction, 9011, 1013, Nobody),
    CLASS(SphereSensorRBInteraction, 9012, 9011, Host),
    CLASS(BoxSensorRBSphereInteraction, 9013, 9011, Host),
    CLASS(BoxSensorRBBoxInteraction, 9014, 9011, Host),
    CLASS(BoxSensorRBCapsuleInteraction, 9015, 9011, Host),
    CLASS(BoxSensorRBConvexPolyhedronInteraction, 9016, 9011, Host),
    CLASS(LineSensorRBInteraction, 9017, 9011, Host),
    CLASS(SensorModule, 9018, 1017, Host),
    CLASS(SensorEnterEvent, 9019, 1015, Host),
    CLASS(SensorLeaveEvent, 9020, 1015, Host),

    CLASS(SerializeModule, 10001, 1017, Host),
    CLASS(SerializeInputEvent, 10002, 1015, Host),

    CLASS(ShapeCastModule, 11000, 1017, Host),
    CLASS(ShapeCast, 11001, 1005, Factory),
    CLASS(ShapeCastElement, 11002, 1006, Nobody),
    CLASS(ShapeCastEvent, 11003, 1015, Factory),
    CLASS(PointShapeCastElement, 11004, 11002, Factory),
    CLASS(SphereShapeCastElement, 11005, 11002, Factory),
    CLASS(CapsuleShapeCastElement, 11006, 11002, Factory),
    CLASS(BoxShapeCastElement, 11007, 11002, Factory),
    CLASS(ShapeCastInteraction, 11008, 1013, Nobody),
    CLASS(PointShapeCastRBInteraction, 11010, 11008, Factory),
    CLASS(PointShapeCastCharacterInteraction, 11011, 11008, Factory),
    CLASS(SphereShapeCastRBSphereInteraction, 11020, 11008, Factory),
    CLASS(SphereShapeCastRBCapsuleInteraction, 11021, 11008, Factory),
    CLASS(SphereShapeCastRBBoxInteraction, 11022, 11008, Factory),
    CLASS(SphereShapeCastRBConvexPolyhedronInteraction, 11023, 11008, Factory),
    CLASS(SphereShapeCastRBCustomTriangleMeshInteraction, 11024, 11008, Factory),
    CLASS(SphereShapeCastCharacterInteraction, 11025, 11008, Factory),
    CLASS(CapsuleShapeCastRBSphereInteraction, 11030, 11008, Factory),
    CLASS(CapsuleShapeCastRBCapsuleInteraction, 11031, 11008, Factory),
    CLASS(CapsuleShapeCastRBBoxInteraction, 11032, 11008, Factory),
    CLASS(CapsuleShapeCastRBConvexPolyhedronInteraction, 11033, 11008, Factory),
    CLASS(CapsuleShapeCastRBCustomTriangleMeshInteraction, 11034, 11008, Factory),
    CLASS(CapsuleShapeCastCharacterInteraction, 11035, 11008, Factory),
    CLASS(BoxShapeCastRBSphereInteraction, 11040, 11008, Factory),
    CLASS(BoxShapeCastRBCapsuleInteraction, 11041, 11008, Factory),
    CLASS(BoxShapeCastRBBoxInteraction, 11042, 11008, Factory),
    CLASS(BoxShapeCastRBConvexPolyhedronInteraction, 11043, 11008, Factory),
    CLASS(BoxShapeCastRBCustomTriangleMeshInteraction, 11044, 11008, Factory),
    CLASS(BoxShapeCastCharacterInteraction, 11045, 11008, Factory),
};

#undef CLASS

// Returns null for an ID without a row. That includes 0, which is how the walk through the base
// IDs stops.
const ItemClass* findClass(unsigned id) {
    const auto* found = std::find_if(std::begin(itemClasses), std::end(itemClasses),
                                     [id](const ItemClass& row) { return row.id == id; });
    // Iterators over a plain array are pointers, so the result can be returned as it is and stays
    // valid for the whole run.
    return found != std::end(itemClasses) ? found : nullptr;
}

// Exclusive bound of the scans over IDs. It must stay above the largest ID in the table, now
// 11045, or the scans miss the classes beyond it.
constexpr unsigned idLimit = 12000;

TEST(ItemClasses, HaveTheirIdsNamesAndCapabilities) {
    for (const ItemClass& row : itemClasses) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.declaredID, row.id);
        EXPECT_STREQ(row.declaredName, row.name);

        const std::unique_ptr<Item> first(row.newInstance());
        // Null is right exactly for the classes marked Nobody. This has to be an ASSERT, as the
        // lines below use the pointer: a mismatch ends the test, while an expected null moves on
        // to the next row.
        ASSERT_EQ(first == nullptr, row.maker == Maker::Nobody);
        if (!first)
            continue;
        // The item under test is made by the first item, not by the static function, so both ways
        // of creating an instance have to arrive at the class of the row.
        const std::unique_ptr<Item> item(first->createNewInstance());
        EXPECT_EQ(item->getClassID(), row.id);
        EXPECT_STREQ(item->getClassName(), row.name);

        // Follows the base IDs up to the root. For VCar that gives 5030, 5001, 2002, 1005 and
        // 1003.
        std::set<unsigned> lineage;
        for (const ItemClass* ancestor = &row; ancestor; ancestor = findClass(ancestor->baseID))
            lineage.insert(ancestor->id);
        std::set<unsigned> capabilities;
        for (unsigned id = 0; id < idLimit; ++id)
            if (item->hasCapability(id))
                capabilities.insert(id);
        // The sets must be equal, so the test fails for a capability that is missing as well as
        // for one that the table does not account for.
        EXPECT_EQ(capabilities, lineage);
    }
}

TEST(ItemClasses, TheFactoryMakesItsClassesAndNoOthers) {
    Workshop world;
    for (unsigned id = 0; id < idLimit; ++id) {
        const ItemClass* row = findClass(id);
        // The unique_ptr deletes what the factory made before the next ID is tried.
        const std::unique_ptr<Item> item(world.engine.createInstanceOf(id));
        // No item counts as 0. ID 2002 must yield an item of class 2002, whereas 1005, which only
        // a host can make, and an ID without a row must both yield 0. The test for a null row
        // comes first, as it guards the read of the maker.
        EXPECT_EQ(item ? item->getClassID() : 0, row && row->maker == Maker::Factory ? id : 0) << id;
    }
}

/// Fills the world, and returns an item of each class that is in use there.
std::map<unsigned, Item*> addSpecimens(Workshop& world) {
    const Frame place(Point(1, 2, 3));
    RigidBody* body = nullptr;
    for (const ElementId kind : triangleSources)
        body = addTerrain(world, kind);
    // Keeps the last piece of terrain, because the next loop reuses the variable. The joints and
    // the interaction block then connect this ground with the last solid that was inserted.
    RigidBody* const ground = body;
    for (unsigned kind = 0; kind < Workshop::shapeCount; ++kind)
        body = world.insert(world.newSolid(kind, place));
    for (unsigned kind = 0; kind < Workshop::jointCount; ++kind)
        world.insert(Workshop::newJoint(kind, ground, body, true));
    for (unsigned kind = 0; kind < Workshop::sensorCount; ++kind)
        world.insert(Workshop::newSensor(kind, place));
    for (unsigned kind = 0; kind < Workshop::castCount; ++kind)
        world.insert(Workshop::newCast(kind, place, {0, -1, 0}));
    world.insert(world.newCar(VCar::allWheelDrive, place));
    world.insert(world.newCharacter(0, place.getOrigin()));
    world.add<InteractionBlock>(ground, body);

    std::map<unsigned, Item*> specimens;
    for (Item* item : world.engine.getItems()) {
        // Parts of a character are copied with it.
        if (item->isManaged())
            continue;
        // emplace keeps the first item of a class and ignores later ones. The pointers refer to
        // items in the world, so the world must outlive the map.
        specimens.emplace(item->getClassID(), item);
        // Elements are reached through their entities, and are listed under their own class IDs.
        // Items that are not bounded entities, such as joints, have none to offer. A character's
        // elements are left out, like its other parts.
        if (const auto* entity = itemCast<BoundedEntity>(item); entity && !itemCast<Character>(item))
            for (Element* element : entity->getElements())
                specimens.emplace(element->getClassID(), element);
    }
    return specimens;
}

/// The records of a snapshot of the item: its own, and those of all that it refers to.
struct Records {
    explicit Records(Item* item) {
        const Bytes snapshot = saveItem(item);
        // The word just before the first record holds the position at which the records end. The
        // word at that position is the number of records.
        const std::size_t contents = wordAt(snapshot, firstRecordPosition - 4);
        // Copies only the stretch between the two positions, so whatever the snapshot holds before
        // and after its records plays no part in a comparison.
        bytes.assign(snapshot.data() + firstRecordPosition, snapshot.data() + contents);
        count = wordAt(snapshot, contents);
    }

    Bytes bytes;
    // Includes the item's own record, so 1 means that it brings no other item along.
    unsigned count;
};

/// References hold identifiers, which differ between a copy that has its own parts and its original.
void expectCopy(Item* copy, Item* original, bool sharesParts) {
    // On a null copy this leaves only expectCopy, not the test that called it, which goes on with
    // its next check.
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getClassID(), original->getClassID());
    const Records expected(original);
    const Records actual(copy);
    EXPECT_EQ(actual.count, expected.count);
    // Size and count have to agree even where the identifiers inside the records may differ.
    EXPECT_EQ(actual.bytes.size(), expected.bytes.size());
    // Bytes are compared only where identifiers cannot differ: either both items refer to the same
    // parts, or there is a single record and so no other item to refer to. A cloned joint still
    // names the original bodies, while a loaded one names new bodies and is judged by class, count
    // and size.
    if (sharesParts || expected.count == 1) {
        EXPECT_EQ(actual.bytes, expected.bytes);
    }
}

TEST(ItemClasses, SurviveACloneAndASnapshot) {
    Workshop world;
    const std::map<unsigned, Item*> specimens = addSpecimens(world);
    for (const ItemClass& row : itemClasses) {
        if (row.maker == Maker::Nobody)
            continue;
        SCOPED_TRACE(row.name);
        const std::unique_ptr<Item> blank(row.newInstance());
        // An item in use has connections and contents that a blank one lacks, so it is preferred.
        // The raw pointer owns nothing: the item belongs to the world or to blank.
        Item* const item = specimens.contains(row.id) ? specimens.at(row.id) : blank.get();
        // Set before the item is cloned or saved, so that the original does not change between the
        // copy and the comparison. The ID is widened to the size of a pointer first.
        item->setUserData(reinterpret_cast<void*>(std::uintptr_t{row.id}));

        const std::unique_ptr<Item> clone(item->clone());
        // A bone cannot be cloned on its own. A character can, but its clone gets its own parts,
        // so the records are not expected to match byte for byte.
        if (row.id == Bone::classID())
            EXPECT_FALSE(clone);
        else
            expectCopy(clone.get(), item, row.id != Character::classID());

        Workshop elsewhere;
        // Saving has to work for each class here, even one the factory cannot make. In that case
        // it is the loading that must return null.
        Item* const loaded = loadItem(saveItem(item), elsewhere.engine);
        if (row.maker == Maker::Factory)
            expectCopy(loaded, item, false);
        else
            EXPECT_FALSE(loaded);
        // A managed item that was loaded by itself, without its character, is destroyed by hand
        // while the engine it was loaded into still exists.
        if (loaded && loaded->isManaged())
            elsewhere.engine.destroy(loaded);
    }
}

} // namespace
} // namespace vek::test
