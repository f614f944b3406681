#pragma once

#include "character/vek_bone.h"
#include "vek_boundedentity.h"

#include <memory>

namespace vek {

class CharacterElement;
class CharacterGeometry;
class EntityConnection;
class RBContactConstraint;
class RBMaterial;
class RigidBodyModule;

/// An articulated figure: a tree of bones, which it owns, clothed in capsules.
///
/// Inserting the character also inserts its bones and their bodies. Joints and the bones' rigid-body elements
/// follow at the first `synchronize`, so call `synchronize(0)` if the first step is not to run without them.
/// The engine needs a `RigidBodyModule` and a `CharacterModule`.
///
/// Handlers of motion, contact and solve events may destroy the character. A hook or a sensor's handler that
/// runs because the character is inserting or removing one of its bodies must not. Saving the character does
/// that to the bodies that carry rigid-body elements, and so does attaching those elements afresh.
class VEK_API Character : public BoundedEntity {
    VEK_ITEM(Character, BoundedEntity, 8002)

public:
    /// Takes ownership of the root and all its descendants.
    explicit Character(Bone* root);
    ~Character() override;

    /// A deep copy, which the caller owns and which is in no engine. It has, and owns, its own copies of the
    /// materials and geometries. `engine` creates the items with its modules; without one the result is null.
    Character* clone(Engine* engine);
    Item* clone() override { return clone(getEngine()); }

    /// Saving, and so cloning, detaches the bones' rigid-body elements until the next `synchronize`. A
    /// character is read whole or fails: a bone that it lists and that does not come, or that its tree does
    /// not reach, fails the record. A character that fails takes with it the bones, bodies and other items
    /// that its record read from the snapshot, unless a bone's body was read before the character. Reading
    /// all items of a snapshot still reads each sound record on its own, those of such bones too.
    /// @{
    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;
    /// @}

    /// @name Bones
    /// Names are matched exactly. What is not found gives null or -1.
    /// @{
    Bone* getRootBone() const { return m_rootBone; }
    Bone* getBone(unsigned index) const { return index < m_bones.getCount() ? m_bones[index] : nullptr; }
    Bone* getBone(int index) const { return getBone(static_cast<unsigned>(index)); }
    Bone* getBone(const char* name) const { return getBone(getBoneIndex(name)); }
    int getBoneIndex(const char* name) const;

    /// In the order in which they joined, except that the last takes the place of one that leaves.
    const Array<Bone*>& getBones() const { return m_bones; }
    const Array<Bone*>& getAllBones() const { return m_bones; }
    /// @}

    /// @name Capsules
    /// @{

    /// The element that the character makes for itself. Only a damaged snapshot gives a character without.
    CharacterElement* getDefaultElement() const { return m_defaultElement; }

    /// That of the default element; at first one of the character's own. The host keeps what it sets.
    void setMaterial(RBMaterial* material);
    RBMaterial* getMaterial() const;

    /// Adds a capsule to the default element, provided that one bone is an ancestor of the other and no bone
    /// between them is simulated. Two capsules of the character can collide if their masks share a bit.
    void insertGeometry(Bone* bone1, Bone* bone2, float radius, unsigned collisionGroupMask);
    void insertGeometry(int bone1, int bone2, float radius, unsigned collisionGroupMask) {
        insertGeometry(getBone(bone1), getBone(bone2), radius, collisionGroupMask);
    }
    void insertGeometry(const char* bone1, const char* bone2, float radius, unsigned collisionGroupMask) {
        insertGeometry(getBone(bone1), getBone(bone2), radius, collisionGroupMask);
    }

    /// Removes from each element its first capsule between the two bones.
    void removeGeometry(const Bone* bone1, const Bone* bone2);
    void removeGeometry(int bone1, int bone2) { removeGeometry(getBone(bone1), getBone(bone2)); }
    void removeGeometry(const char* bone1, const char* bone2) {
        removeGeometry(getBone(bone1), getBone(bone2));
    }

    /// Removes every capsule that ends at the bone.
    void removeBoneGeometries(const Bone* bone);
    void removeBoneGeometries(int bone) { removeBoneGeometries(getBone(bone)); }
    void removeBoneGeometries(const char* bone) { removeBoneGeometries(getBone(bone)); }

    /// For the default element's capsule between the two bones. Without one, the mask reads as 0.
    void setGeometryCollisionGroupMask(const Bone* bone1, const Bone* bone2, unsigned mask);
    void setGeometryCollisionGroupMask(int bone1, int bone2, unsigned mask) {
        setGeometryCollisionGroupMask(getBone(bone1), getBone(bone2), mask);
    }
    void setGeometryCollisionGroupMask(const char* bone1, const char* bone2, unsigned mask) {
        setGeometryCollisionGroupMask(getBone(bone1), getBone(bone2), mask);
    }
    unsigned getGeometryCollisionGroupMask(const Bone* bone1, const Bone* bone2) const;
    unsigned getGeometryCollisionGroupMask(int bone1, int bone2) const {
        return getGeometryCollisionGroupMask(getBone(bone1), getBone(bone2));
    }
    unsigned getGeometryCollisionGroupMask(const char* bone1, const char* bone2) const {
        return getGeometryCollisionGroupMask(getBone(bone1), getBone(bone2));
    }

    /// Whether the character's capsules collide with each other; off at first, and not saved.
    void setInternalCollisions(bool enabled) { m_internalCollisions = enabled; }
    bool hasInternalCollisions() const { return m_internalCollisions; }
    /// @}

    /// @name The whole figure
    /// @{

    /// Takes the bones' frames from their bodies and animation targets, and applies pending changes to joints
    /// and elements. It runs after every step in which the character is awake, and never outside an engine.
    void synchronize(float dt);

    /// Puts the bodies where the bones are, after `Bone::setFrame`.
    void reshape();

    /// In world space. Without a pivot, the character turns about its root bone.
    void translate(const Vector& offset);
    void rotate(const Vector& rotation);
    void rotate(const Vector& rotation, const Point& pivot);

    /// Scales the skeleton about its root and, as asked for, the capsules' radii, the rigid-body elements
    /// with their geometries, the masses (by `factor`, not its cube), and joint damping and animation
    /// strength (by its square).
    void scale(float factor, bool scaleGeometries, bool scaleRBElements, bool scaleMasses,
               bool scaleDynamics);

    /// Stops all bodies.
    void resetDynamics();

    /// Applies to all the bodies too.
    void requestDeactivation() override;

    /// Whether each update moves the bodies so as to close the gaps in their joints; off at first.
    void setJointErrorCompensation(bool enabled) { m_jointErrorCompensation = enabled; }
    bool hasJointErrorCompensation() const { return m_jointErrorCompensation; }

    /// Receives a `CharacterMotionEvent` at the end of each step in which the character is awake.
    void setMotionEventHandler(EventHandler* handler) { m_motionEventHandler = handler; }
    /// @}

    /// Null unless the character is in an engine that has one.
    RigidBodyModule* getRigidBodyModule() const;

protected:
    friend class Bone;
    friend class CharacterElement;
    friend class CharacterGeometry;
    friend class CharacterModule;
    friend class CharacterRigidBody;

    Character();

    void onInsert() override;
    void onRemove() override;
    void onElementInserted() override { invalidatePairList(); }
    void onElementRemoved() override { invalidatePairList(); }

    /// The character's share of a step, after the bodies have moved.
    virtual void update(float dt);

    int getBoneIndex(Bone* bone) const { return m_bones.find(bone); }
    void insertBone(Bone* bone);

    void postProcessContacts();

    /// @name Self-collision
    /// @{

    /// Replaces the last step's contacts between the character's own capsules, and hands them to the solver.
    void resolveInternalCollisions();
    void checkCollision(CharacterGeometry* geometry1, CharacterGeometry* geometry2);
    void insertContactConstraint(CharacterGeometry* geometry1, CharacterGeometry* geometry2,
                                 const Point& point, const Direction& normal, float error);

    /// To be called when the capsules or their masks change.
    void invalidatePairList() { m_pairListValid = false; }
    /// @}

private:
    template <typename Visitor>
    void forEachCharacterElement(Visitor visit) const;
    template <typename Move>
    void moveFigure(Move move);

    void releaseContacts();
    void detachRBElements();
    bool readSkeleton(SerializeInputAdapter* in, Bone* root, const Array<Bone*>& listedBones);
    void adoptSkeleton(SerializeInputAdapter* in, Bone* root, const Array<Bone*>& listedBones);
    void dropForeignCapsules();

    Array<Bone*> m_bones;
    Bone* m_rootBone = nullptr;
    std::unique_ptr<RBMaterial> m_material;
    EventHandler* m_motionEventHandler = nullptr;
    CharacterElement* m_defaultElement = nullptr;
    /// The geometries and materials that were copied for a clone.
    Array<std::unique_ptr<Item>> m_clonedItems = Array<std::unique_ptr<Item>>(noStorage);

    bool m_jointsValid = false;
    bool m_jointPropertiesValid = false;
    bool m_rbElementsValid = false;
    bool m_jointErrorCompensation = false;

    EntityConnection* m_entityConnection = nullptr;

    /// Looked up again for each self-collision pass, since the module may leave the engine in between.
    RigidBodyModule* m_rigidBodyModule = nullptr;
    /// The self-contacts of the current step, from the module's pool.
    Array<RBContactConstraint*> m_contacts;
    /// For each capsule in turn, the later capsules that it may collide with, and then -1.
    Array<int> m_pairList;
    bool m_pairListValid = false;
    bool m_internalCollisions = false;
};

} // namespace vek
