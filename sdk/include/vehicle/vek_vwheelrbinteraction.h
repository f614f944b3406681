#pragma once

#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rbpointconstraint.h"
#include "vek_elementinteraction.h"

#include <array>
#include <limits>

namespace vek {

class VWheel;

/// A wheel, as element 1, and a rigid-body element that it may stand on.
///
/// The wheel casts its ray through each of its interactions, and takes the nearest hit for its ground. That
/// interaction then gives the rigid-body solver the rows that pass the wheel's impulses on to a dynamic
/// ground, and that hold a bottomed-out suspension up on any ground.
///
/// Those rows act on the chassis too, which has had the wheel's impulses already. On a dynamic ground the
/// springs thus push it twice, and the ground feels only about half of its weight.
class VEK_API VWheelRBInteraction : public ElementInteraction {
    VEK_ITEM(VWheelRBInteraction, ElementInteraction, 5004)

public:
    VWheelRBInteraction();

    VWheel* getWheel() const;
    RBElement* getRBElement() const { return static_cast<RBElement*>(getElement2()); }
    RigidBody* getRigidBody() const { return static_cast<RigidBody*>(getEntity2()); }

    /// Casts a ray from the wheel's attachment point to where its tread would be without load.
    virtual void performRaycast();

    /// @name The last ray's hit
    /// @{
    bool hasContact() const override { return m_contact; }

    /// From the attachment point; the largest float after a miss.
    float getDistance() const { return m_distance; }

    /// In world space, facing the wheel.
    const Direction& getNormal() const { return m_normal; }

    /// The geometry's two data words: for a mesh, the triangle's index and its extra data. 0 after a miss.
    int getGeometryData() const { return m_geometryData; }
    int getExtraGeometryData() const { return m_extraGeometryData; }
    /// @}

    /// The mix of the tyre and the ground. It is renewed at a hit, if the nominal values of either have
    /// changed.
    /// @{
    float getStaticFriction() const { return m_staticFriction; }
    float getDynamicFriction() const { return m_dynamicFriction; }
    float getRestitution() const { return m_restitution; }
    /// @}

    void onInteract(float dt) override;
    void onInsert() override;
    void onRemove() override;

protected:
    /// `performRaycast` without the materials. Returns whether the ray hit.
    bool castRay();

    /// `ground` may be null.
    void mixMaterials(const RBMaterial* ground);

private:
    using NominalValues = std::array<float, 3>;

    static constexpr float noHit = std::numeric_limits<float>::max();

    std::array<RBPointConstraint*, 3> getRows() { return {&m_lateralRow, &m_longitudinalRow, &m_normalRow}; }
    void insertRow(RBPointConstraint& row, const Point& point, const Direction& direction, float impulse,
                   float target, float error = 0);

    bool m_contact = false;
    float m_distance = noHit;
    Direction m_normal;
    int m_geometryData = 0;
    int m_extraGeometryData = 0;

    NominalValues m_mixedTyreValues{};
    NominalValues m_mixedGroundValues{};
    float m_staticFriction = 0;
    float m_dynamicFriction = 0;
    float m_restitution = 0;

    RBPointConstraint m_lateralRow;
    RBPointConstraint m_longitudinalRow;
    RBPointConstraint m_normalRow;
};

} // namespace vek
