#pragma once

#include "character/vek_charactergeometry.h"
#include "vek_array.h"
#include "vek_element.h"

namespace vek {

class RBMaterial;

/// A group of a `Character`'s capsules, with one material and one box in the broad phase.
///
/// It owns the capsules, but not the material, which may be null. Where two bones name a capsule, they may
/// come in either order, and the first capsule between them is meant.
class VEK_API CharacterElement : public Element {
    VEK_ITEM(CharacterElement, Element, 8003)

public:
    explicit CharacterElement(RBMaterial* material = nullptr);
    CharacterElement(const CharacterElement&) = delete;
    CharacterElement& operator=(const CharacterElement&) = delete;
    ~CharacterElement() override;

    /// Reading adds to the capsules that the element has, and leaves out those that lack a bone.
    /// @{
    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;
    /// @}

    ElementId getElementId() const override { return ElementId::Character; }
    bool canBelongTo(const BoundedEntity& owner) const override;

    /// Null while the element belongs to none.
    Character* getCharacter() const;

    void setMaterial(RBMaterial* material);
    RBMaterial* getMaterial() const { return m_material; }

    /// In the order of their insertion, except that the last takes the place of one that is removed.
    const Array<CharacterGeometry*>& getGeometries() const { return m_geometries; }

    void insertGeometry(Bone* bone1, Bone* bone2, float radius, unsigned collisionGroupMask);
    void removeGeometry(const Bone* bone1, const Bone* bone2);

    /// Removes every capsule that ends at the bone.
    void removeBoneGeometries(const Bone* bone);

    /// Without such a capsule, the mask reads as 0.
    void setGeometryCollisionGroupMask(const Bone* bone1, const Bone* bone2, unsigned mask);
    unsigned getGeometryCollisionGroupMask(const Bone* bone1, const Bone* bone2) const;

    /// Finds the nearest capsule that a ray enters, in world space; one that it starts in or on is not hit.
    /// Any output may be null, and none is written on a miss.
    bool raycast(const Point& origin, const Direction& direction, CharacterGeometry** geometry,
                 float* distance, Point* point, Direction* normal) const;

protected:
    /// The box of the capsules, stretched over the motion of their bodies in one step and grown by the
    /// collision epsilon. Without capsules, a point at the root bone.
    void computeBounds(AABB& bounds) override;

private:
    /// The index of the capsule, or -1.
    int findGeometry(const Bone* bone1, const Bone* bone2) const;
    void removeGeometryAt(unsigned index);
    void invalidatePairList() const;

    Array<CharacterGeometry*> m_geometries;
    RBMaterial* m_material = nullptr;
};

} // namespace vek
