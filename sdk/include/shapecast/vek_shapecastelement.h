#pragma once

#include "shapecast/vek_shapecast.h"

namespace vek {

/// A shape that a `ShapeCast` sweeps, and owns. Its box covers the whole sweep.
class VEK_API ShapeCastElement : public Element {
    VEK_ABSTRACT_ITEM(ShapeCastElement, Element, 11002)

public:
    /// Null while the element belongs to no cast.
    /// @{
    ShapeCast* getShapeCast() { return static_cast<ShapeCast*>(getBoundedEntity()); }
    const ShapeCast* getShapeCast() const { return static_cast<const ShapeCast*>(getBoundedEntity()); }
    /// @}

    /// The shape's place in the cast's frame. The element's box follows only when the cast next changes.
    void setLocalFrame(const Frame& frame);
    Frame getLocalFrame() const { return m_frame; }

    /// The shape's place in the world at the start of the sweep.
    Frame getGlobalFrame() const { return getShapeCast()->getFrame().transformToParent(m_frame); }

    /// The outward normal of the shape at a point of its surface, in its own frame or in the world.
    /// @{
    virtual Direction getNormalAtLocalPoint(const Point& point) const = 0;
    Direction getNormalAtGlobalPoint(const Point& point) const;
    /// @}

    bool canBelongTo(const BoundedEntity& owner) const override {
        return owner.hasCapability(ShapeCast::classID());
    }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    explicit ShapeCastElement(const Frame& frame = Frame());

    /// Ends a constructor: shows the element to the remote debugger under the name of that class.
    void announce() const;

    void computeBounds(AABB& bounds) override;

    /// The box of the shape alone, placed at `frame`.
    virtual void computeBounds(AABB& bounds, const Frame& frame) const = 0;

private:
    Frame m_frame;
};

} // namespace vek
