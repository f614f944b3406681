#pragma once

#include "shapecast/vek_shapecastelement.h"
#include "vek_elementinteraction.h"

namespace vek {

/// Casts an element of a `ShapeCast`, as element 1, against one element near its path, and remembers a miss
/// for as long as nothing changes.
class VEK_API ShapeCastInteraction : public ElementInteraction {
    VEK_ABSTRACT_ITEM(ShapeCastInteraction, ElementInteraction, 11008)

public:
    /// As `forceCast`, but without `force` it may repeat an earlier miss.
    bool cast(float limit, float* length, Point* point, Direction* normal, std::intptr_t* data1, int* data2,
              int* data3, bool force);

    void onInsert() override;
    void onInteract(float dt) override;

    /// True while element 2's entity is awake, so that it keeps the cast awake too.
    bool hasContact() const override { return getEntity2()->isActive(); }

protected:
    ShapeCastInteraction();

    /// Whether element 2 is hit within `limit`. A hit writes the outputs that are not null, in world space,
    /// and a miss writes nothing. The data words become the remote, the local and the extra remote data of
    /// the cast.
    virtual bool forceCast(float limit, float* length, Point* point, Direction* normal, std::intptr_t* data1,
                           int* data2, int* data3) = 0;

    template <typename CastElement = ShapeCastElement>
    const CastElement& getCastElement() const {
        return *static_cast<const CastElement*>(getElement1());
    }

    /// The cast's direction. It is never the zero direction, which frames would refuse to turn.
    Direction getCastDirection() const {
        return Direction(Vector(getCastElement().getShapeCast()->getDirection()), true);
    }

private:
    void publishPotentialContact(bool first) const;

    bool m_potentialContact = true;
    float m_lastLimit = 0;
};

} // namespace vek
