#pragma once

#include "vek_array.h"
#include "vek_frame.h"
#include "vek_hashmap.h"
#include "vek_string.h"

#include <cstdint>
#include <memory>

namespace vek {

class Bone;
class Character;
class CharacterJoint;
class RBElement;
class RBMaterial;

/// Assembles a `Character` from named parts, given in any order. Whatever names a part that never arrives is
/// left out. A null name is an empty one. Reset the factory before it builds a second character.
class VEK_API CharacterFactory {
    VEK_ALLOCATED(CharacterFactory)

public:
    /// The space of each bone's frame, joint axis and bone vector.
    enum class CoordinateType : std::uint32_t {
        /// That of the bone's parent.
        Relative = 0,
        /// That of the character.
        Absolute = 1,
    };

    explicit CharacterFactory(CoordinateType type = CoordinateType::Relative);
    CharacterFactory(const CharacterFactory&) = delete;
    CharacterFactory& operator=(const CharacterFactory&) = delete;
    ~CharacterFactory();

    void setCoordinateType(const CoordinateType& type) { m_coordinateType = type; }
    CoordinateType getCoordinateType() const { return m_coordinateType; }

    /// The parent is the first bone of that name, ignoring case, that is no descendant; all other names are
    /// matched exactly. The first bone without a parent is the root, which is always simulated, and only its
    /// descendants are built.
    void insertBone(const char* name, const char* parentName, Frame frame, float mass, bool simulated);

    /// A capsule for the named element. With no name it goes through `Character::insertGeometry`.
    void insertGeometry(const char* bone1, const char* bone2, float radius, unsigned collisionGroupMask,
                        const char* element = nullptr);

    /// A further `CharacterElement`. Without a material it gets the character's.
    void insertElement(const char* name, unsigned layer, RBMaterial* material);

    /// See `Bone::insertRBElement`. The factory owns the element, and deletes it if its bone is never built.
    void insertRBElement(const char* boneName, RBElement* element, bool block);

    /// @name Joints
    /// The joint between a bone and its parent; a free ball joint if none is set. Angles are in radians. Of
    /// several calls for one bone the last holds, but of those before the bone is inserted, the first.
    /// @{
    void setBallJoint(const char* boneName, const Direction& axis, const Direction& boneVector,
                      float coneAngle, float minTwist, float maxTwist, float damping);
    void setBallJoint(const char* boneName, const Direction& axis, const Direction& boneVector,
                      float coneAngle, float twistAngle, float damping);
    void setBallJoint(const char* boneName, float damping);

    /// With a bone vector, the angles are those between it and the line from the parent's origin through the
    /// bone's. Without, they count from the pose given.
    void setHingeJoint(const char* boneName, const Direction& axis, const Direction& boneVector,
                       float minAngle, float maxAngle, float damping);
    void setHingeJoint(const char* boneName, const Direction& axis, float minAngle, float maxAngle,
                       float damping);
    void setHingeJoint(const char* boneName, const Direction& axis, float damping);
    /// @}

    /// A new character, which the caller owns and which is in no engine; null without bones.
    Character* computeCharacter();

    /// Forgets all parts, and goes back to relative coordinates.
    void reset();

protected:
    struct FactoryBone;

    FactoryBone* getBone(const String& name) const;

private:
    struct FactoryElement;
    struct FactoryGeometry;
    struct FactoryJoint;
    struct RBElementInfo;

    using RBElementList = Array<std::unique_ptr<RBElementInfo>>;

    void setJoint(const char* boneName, const FactoryJoint& joint);
    FactoryBone* linkBones();
    void linkToParent(FactoryBone& record);
    /// Its parent's bone comes first.
    void buildBone(FactoryBone& record);
    static CharacterJoint* buildJoint(FactoryJoint joint, const Point& boneOrigin);
    void buildElement(const FactoryElement& record, Character& character) const;

    CoordinateType m_coordinateType;
    Array<std::unique_ptr<FactoryBone>> m_bones;
    Array<std::unique_ptr<FactoryGeometry>> m_geometries;
    Array<std::unique_ptr<FactoryElement>> m_elements;

    /// What was given for bones that have not been inserted yet.
    HashMap<String, std::unique_ptr<FactoryJoint>> m_pendingJoints;
    HashMap<String, RBElementList> m_pendingRBElements;
};

} // namespace vek
