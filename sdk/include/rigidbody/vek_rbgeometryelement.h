#pragma once

#include "rigidbody/vek_rbelement.h"
#include "vek_aabb.h"
#include "vek_elementid.h"

namespace vek {

/// All of an element class but its name: the kind of geometry it carries, and the id that picks its collision
/// detectors.
///
///     class VEK_API RBBoxElement : public RBGeometryElement<RBBoxGeometry, ElementId::Box> {
///         VEK_ITEM(RBBoxElement, RBElement, 2059)
///
///     public:
///         using RBGeometryElement::RBGeometryElement;
///     };
///
/// `Geometry` bounds itself with `AABB getBoundsAt(const Frame&) const`. `Base` is the element class to
/// derive from.
template <typename Geometry, ElementId id, typename Base = RBElement>
class RBGeometryElement : public Base {
public:
    RBGeometryElement() = default;

    /// `localFrame` places the geometry in body space.
    RBGeometryElement(Geometry* geometry, RBMaterial* material, const Frame& localFrame = Frame())
        : Base(geometry, material, localFrame) {}

    Geometry* getGeometry() const { return static_cast<Geometry*>(RBElement::getGeometry()); }

    ElementId getElementId() const override { return id; }

    using Base::computeBounds;
    void computeBounds(AABB& bounds, const Frame& geometryFrame) const override {
        bounds = getGeometry()->getBoundsAt(geometryFrame);
    }

protected:
    unsigned getGeometryClassID() const override { return Geometry::classID(); }
};

} // namespace vek
