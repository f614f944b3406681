#pragma once

#include "rigidbody/vek_rigidbody.h"
#include "vek_element.h"
#include "vek_frame.h"

namespace vek {

class RBGeometry;
class RBMaterial;

/// Puts a geometry with a material on a `RigidBody`.
///
/// The body owns the element; the element owns neither the geometry nor the material, which may be null. It
/// needs a geometry of its kind before its body enters an engine. None of the setters refreshes the element's
/// box: that happens when the body next moves.
class VEK_API RBElement : public Element {
    VEK_ABSTRACT_ITEM(RBElement, Element, 2003)

public:
    /// Meant for a body that is in no engine yet. Otherwise a replaced mesh or height field must live on
    /// until the body has been removed, since the element's pairs may still hold triangles of it.
    void setGeometry(RBGeometry* geometry);

    RBGeometry* getGeometry() const { return m_geometry; }

    void setMaterial(RBMaterial* material);
    RBMaterial* getMaterial() const { return m_material; }

    /// Null while the element belongs to no body.
    RigidBody* getRigidBody() const { return static_cast<RigidBody*>(getBoundedEntity()); }

    /// The geometry's frame in body space. Setting it changes the element's version.
    void setLocalGeometryFrame(const Frame& frame);
    Frame getLocalGeometryFrame() const { return m_localFrame; }

    /// The geometry's frame in world space.
    Frame getGlobalGeometryFrame() const;

    /// The world box of the geometry, stretched over its motion in one step and grown by the collision
    /// epsilon.
    void computeBounds(AABB& bounds) override;

    /// The box of the geometry alone, placed at `geometryFrame`.
    virtual void computeBounds(AABB& bounds, const Frame& geometryFrame) const = 0;

    bool canBelongTo(const BoundedEntity& owner) const override { return itemCast<RigidBody>(&owner); }
    void onRemove() override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    explicit RBElement(RBGeometry* geometry = nullptr, RBMaterial* material = nullptr,
                       const Frame& localFrame = Frame());

    /// The class that the geometry must have. A snapshot that offers another fails to load.
    virtual unsigned getGeometryClassID() const;

private:
    /// Sets the local frame and notes whether it is the identity.
    void setLocalFrame(const Frame& frame);

    RBGeometry* m_geometry = nullptr;
    RBMaterial* m_material = nullptr;
    Frame m_localFrame;
    bool m_atBodyFrame = false; ///< The local frame is the identity, in value.
};

} // namespace vek
