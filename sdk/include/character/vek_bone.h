#pragma once

#include "serialize/vek_storedreference.h"
#include "vek_array.h"
#include "vek_frame.h"
#include "vek_item.h"
#include "vek_set.h"
#include "vek_string.h"

#include <cstdint>
#include <memory>

namespace vek {

class Character;
class CharacterJoint;
class CharacterRigidBody;
class Engine;
class InteractionBlock;
class RBElement;
class RBGeometry;

/// One node of a `Character`'s skeleton.
///
/// A simulated bone has a rigid body, which a joint may tie to that of its nearest simulated ancestor. Any
/// other bone rides on that ancestor, its *carrier*, which takes on its mass and its rigid-body elements. A
/// simulated bone is its own carrier.
///
/// A bone owns its body, its joint and its elements, but not its children: the character deletes all bones.
/// Changes to joints and elements reach the engine at the character's next `synchronize`.
///
/// No depth of the tree costs stack, so a skeleton of any depth is built, stepped, saved and cloned whole.
class VEK_API Bone : public Item {
    VEK_ITEM(Bone, Item, 8007)

public:
    enum class BoneType : std::uint32_t { Simulated = 0, NotSimulated = 1 };

    /// A bone that is not simulated and has no mass. It becomes a child of `parent`, unless that is null.
    /// @{
    Bone();
    Bone(const char* name, const Frame& frame, Bone* parent);
    /// @}

    /// A simulated bone.
    Bone(const char* name, const Frame& frame, float mass, Bone* parent);

    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;
    ~Bone() override;

    /// Null: bones are copied only with their character.
    Item* clone() override { return nullptr; }

    /// The record holds neither user data nor the parent.
    /// @{
    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;
    /// @}

    void setName(const char* name);
    const char* getName() const { return m_name.getArray(); }

    /// A bone without a parent that is simulated stays so. Any other loses its body when it stops being
    /// simulated, and all joints and springs on that body leave the engine.
    void setType(BoneType type);
    BoneType getType() const { return m_type; }
    bool isSimulated() const { return m_type == BoneType::Simulated; }

    /// @name The skeleton
    /// @{
    Character* getCharacter() const { return m_character; }
    Bone* getParent() const { return m_parent; }

    /// The carrier: this bone or its nearest ancestor that is simulated; null if there is none.
    Bone* getParentSimulatedBone() const {
        const Bone* bone = this;
        while (bone && !bone->isSimulated())
            bone = bone->m_parent;
        return const_cast<Bone*>(bone);
    }

    /// In the order of their addresses.
    Bone* getChildBone(unsigned index) const { return m_children[index]; }
    unsigned getChildBoneCount() const { return m_children.getCount(); }

    /// The bone and its descendants join this bone's character. Returns `bone`.
    virtual Bone* addChildBone(Bone* bone);
    /// They leave it, lose their capsules and belong to the caller. Returns `bone`.
    virtual Bone* removeChildBone(Bone* bone);

    /// Takes ownership of the joint, which may be null, and hands the previous one to the caller.
    CharacterJoint* setJoint(CharacterJoint* joint);
    CharacterJoint* getJoint() const { return m_joint; }
    /// @}

    /// @name Pose
    /// @{

    /// In the parent's space; for a root, in world space. Setting it moves no body (see
    /// `Character::reshape`), and the absolute frames of the descendants follow only in the next update.
    void setFrame(const Frame& frame);
    const Frame& getFrame() const { return m_frame; }

    /// In world space.
    const Frame& getAbsoluteFrame() const {
        if (!m_absoluteFrameValid)
            updateAbsoluteFrame();
        return m_absoluteFrame;
    }

    /// In the parent's space. While the animation strength is positive, the joint turns a simulated bone
    /// towards the target, and any other bone jumps there in each update.
    void setAnimationTarget(const Frame& target);
    const Frame& getAnimationTarget() const { return m_animationTarget; }

    /// The greatest angular impulse about each world axis with which the joint does so in one step.
    void setAnimationStrength(float strength);
    float getAnimationStrength() const { return m_animationStrength; }

    /// The greatest speed about each world axis at which it does so, in radians per second.
    void setMaximumAngularVelocity(float speed) { m_maximumAngularVelocity = speed; }
    float getMaximumAngularVelocity() const { return m_maximumAngularVelocity; }
    /// @}

    /// @name Dynamics
    /// @{

    /// Null unless the bone is simulated. Its origin is the centre of mass, not the bone's origin.
    CharacterRigidBody* getRigidBody() const { return m_rigidBody; }

    /// The bone's own mass. It is spread by volume over solid spheres: one that spans the way to each child,
    /// and one around each element. A body whose bones have no mass at all gets a mass of 1.
    void setMass(float mass);
    float getMass() const { return m_mass; }

    /// Has the body's mass, inertia and frame recomputed in the next update.
    void invalidateCenterOfMass() { m_centerOfMassValid = false; }

    /// The velocity that animation gave a point of the world in the last update, relative to the carrier's
    /// body. Zero for a simulated bone.
    Vector getVirtualVelocity(const Point& point) const;

    /// Gives the body, if there is one, the velocities that take the bone to `next`, or that brought it from
    /// `previous`, in `dt` seconds. The frames are in the parent's space; a negative `dt` stands for the
    /// engine's last step.
    void setDynamicsFromNextFrame(const Frame& next, float dt);
    void setDynamicsFromPreviousFrame(const Frame& previous, float dt);
    /// @}

    /// @name Rigid-body elements
    /// Shapes that move with the bone, and collide as part of its carrier's body.
    /// @{

    /// Takes ownership of the element, whose local geometry frame is taken to be in the bone's space. With
    /// `blockInteractions` it does not collide with the character's own capsules.
    void insertRBElement(RBElement* element, bool blockInteractions);
    /// Hands the element back to the caller. The last one takes its index.
    void removeRBElement(RBElement* element);

    unsigned getRBElementCount() const { return m_rbElements.getCount(); }
    RBElement* getRBElement(unsigned index) const { return m_rbElements[index]->element; }

    /// In the bone's space.
    void setRBElementFrame(unsigned index, const Frame& frame);
    const Frame& getRBElementFrame(unsigned index) const { return m_rbElements[index]->frame; }

    /// Lifts the element's block at once. A new one is raised only when the elements are next attached.
    void setRBElementInteractionsBlocked(unsigned index, bool blocked);
    bool areRBElementInteractionsBlocked(unsigned index) const {
        return m_rbElements[index]->blockInteractions;
    }
    /// @}

protected:
    friend class Character;

    virtual void setParent(Bone* parent);

    void createRigidBody();
    void deleteRigidBody();
    void insertRigidBody();
    void removeRigidBody();
    bool isRigidBodyInserted() const;

    void insertJoint();
    void removeJoint();
    bool isJointInserted() const;

    /// Adds the mass of this bone and of the bones that ride on it, and its first moment or its moments of
    /// inertia. `reference` is in this bone's space, and the results are in the reference's.
    /// @{
    void computeCenterOfMass(const Frame& reference, Vector& weightedSum, float& totalMass) const;
    void computeInertia(const Frame& reference, Vector& inertia) const;
    /// @}

    /// Takes the frame from the body or from the animation target.
    void updateFrame(float dt);

    /// @name Operations on the bone and all its descendants
    /// @{
    void setCharacter(Character* character);
    void backpatchBone(Character* character, Bone* parent);

    void insertJoints();
    void removeJoints();
    void updateJointProperties();

    void insertRBElements();
    void removeRBElements();
    void repositionRBElements();

    void updateCenterOfMass();
    void updateFrameWithChildren(float dt);
    /// Puts the bodies where the bones are.
    void reshapeWithChildren(bool keepFrameCaches);
    /// Writes the virtual velocities into the contacts of the elements.
    void postProcessContacts();
    void requestDeactivation();
    /// @}

private:
    struct RBElementInfo {
        VEK_ALLOCATED("RBElementInfo")

    public:
        Frame frame;
        RBElement* element = nullptr;
        /// Exists only while the character is in an engine.
        InteractionBlock* interactionBlock = nullptr;
        bool blockInteractions = false;
        /// That of the sphere around the element's box.
        float radius = 0;
    };

    Bone(const char* name, const Frame& frame, Bone* parent, float mass);

    Engine* getEngine() const;
    Bone* getParentCarrier() const { return m_parent ? m_parent->getParentSimulatedBone() : nullptr; }
    Frame parentToWorld(const Frame& frame) const;
    void updateAbsoluteFrame() const;

    void startSimulating();
    void stopSimulating();
    void joinCharacter();
    void leaveCharacter(bool forGood);
    void onChildrenChanged();
    void invalidateMassProperties();

    /// Makes joints that are not inserted forget their bodies, which may be deleted before they are again.
    void unbindJoints();

    RBElementInfo& appendRBElement(RBElement* element, const Frame& frame);
    void raiseBlock(RBElementInfo& info);
    void liftBlock(RBElementInfo& info);
    void placeRBElement(const RBElementInfo& info) const;
    void readRBElements(SerializeInputAdapter* in);

    template <typename Visitor>
    float forEachPiece(const Frame& reference, Visitor visit) const;
    Frame getBodyFrame(const Frame& boneFrame) const;
    void reseatRigidBody(float mass);
    void followRigidBody();
    void followAnimationTarget(float dt);
    Vector getOwnVirtualVelocity(const Point& point) const;
    void applyVirtualVelocity(const RBElement& element) const;
    void scale(float factor, bool scaleMass, bool scaleDynamics);
    void scaleRBElements(float factor, Set<RBGeometry*>& scaled);

    /// These walk the bone and its descendants without recursion, so that no depth costs stack.
    /// @{
    template <typename Enter, typename Leave>
    void walkSubtree(Enter enter, Leave leave);
    /// Parents before their children.
    template <typename Visit>
    void forEachInSubtree(Visit visit);
    /// The bone and the descendants that ride on it, each with `reference` carried into its space.
    template <typename Visit>
    void forEachRider(const Frame& reference, Visit visit) const;
    /// @}

    void addOwnMoment(const Frame& reference, Vector& weightedSum, float& totalMass) const;
    void addOwnInertia(const Frame& reference, Vector& inertia) const;
    void updateOwnCenterOfMass();
    void reshape();

    /// Takes the children that a snapshot named, and which it hands over to the bone.
    void adoptChildren(SerializeInputAdapter* in);

    void publish(bool first) const;

    BoneType m_type = BoneType::NotSimulated;
    String m_name;
    Frame m_frame;
    Bone* m_parent = nullptr;
    Set<Bone*> m_children;
    Character* m_character = nullptr;
    CharacterRigidBody* m_rigidBody = nullptr;
    CharacterJoint* m_joint = nullptr;
    Frame m_animationTarget;
    float m_animationStrength = 0;
    float m_maximumAngularVelocity = maxFloat;
    float m_mass = 0;
    /// Of this bone and those that ride on it, in the bone's space.
    Vector m_centerOfMass;
    bool m_centerOfMassValid = false;
    mutable bool m_absoluteFrameValid = false;
    mutable Frame m_absoluteFrame;
    Vector m_virtualAngularVelocity;
    Vector m_virtualLinearVelocity;
    Array<std::unique_ptr<RBElementInfo>> m_rbElements;
    /// The children named by the bone's record, until its character adopts them.
    Array<StoredReference> m_storedChildren = Array<StoredReference>(noStorage);
};

} // namespace vek
