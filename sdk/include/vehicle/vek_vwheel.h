#pragma once

#include "vehicle/vek_vaxle.h"
#include "vehicle/vek_vimpulserow.h"
#include "vehicle/vek_vsolvedvelocities.h"
#include "vek_frame.h"
#include "vek_inertiatensor.h"

#include <cstddef>
#include <cstdint>

namespace vek {

class EventHandler;
class RBElement;
class VWheelElement;
class VWheelMaterial;
class VWheelRBInteraction;

/// A suspended, steered and braked wheel. It has no shape: it finds the ground with one ray along its
/// suspension, and exchanges impulses with the chassis in the vehicle's solve.
///
/// The wheel hangs from the origin of its attachment frame along -y, and steers about y. It spins about the x
/// axis of its axle frame, and a positive spin rolls it along that frame's z axis.
///
/// "Local" is the vehicle's body space and "global" the world; without a vehicle they are the same. Only a
/// wheel that is in no vehicle may be copied.
class VEK_API VWheel : public VAxle {
    VEK_COMPONENT(VWheel, VAxle, 5002)

public:
    static constexpr float defaultRadius = 0.2f;
    static constexpr float defaultMass = 10;
    static constexpr float defaultSpringLength = 0.1f;
    static constexpr float defaultSpringStiffness = 90000;
    static constexpr float defaultSpringDamping = 4000;

    /// The tyre of every wheel that is given none. Snapshots refer to it without saving it.
    static VWheelMaterial& defaultMaterial;

    /// The local wheel centre starts at the origin, wherever the wheel is attached.
    explicit VWheel(VWheelMaterial* material = nullptr, const Frame& attachment = Frame());
    VWheel(const VWheel&) = default;
    VWheel& operator=(const VWheel&) = default;
    ~VWheel() override;

    /// The wheel does not own its material, which may be shared and must outlive it. Null selects
    /// `defaultMaterial`.
    void setMaterial(VWheelMaterial* material);
    VWheelMaterial* getMaterial() const { return m_material; }

    /// Both must be positive and finite, and give the wheel the inertia of a disc. The mass serves nothing
    /// else. Any other value is refused with a warning, and the old one stays.
    /// @{
    void setRadius(float radius);
    void setMass(float mass);
    float getRadius() const { return m_radius; }
    float getMass() const { return m_mass; }
    /// @}

    /// In radians. A `VCar` sets that of its front wheels in every step.
    void setSteeringAngle(float angle);
    float getSteeringAngle() const { return m_steeringAngle; }

    /// The most torque with which the brake resists the spin.
    void setBrakeTorque(float torque);
    float getBrakeTorque() const { return m_brakeTorque; }

    /// @name Suspension
    /// Its length is the distance from the attachment point to the wheel's centre.
    /// @{

    /// The length without load, not negative. Setting it moves the wheel's centre at once, but not the
    /// current length.
    void setNominalSpringLength(float length);
    float getNominalSpringLength() const { return m_nominalSpringLength; }

    /// Below this length, not negative, the suspension bottoms out, and is rigid.
    void setMinimumSpringLength(float length);
    float getMinimumSpringLength() const { return m_minimumSpringLength; }

    /// As the last solve found it.
    float getSpringLength() const { return m_springLength; }

    /// Force per unit of compression.
    void setSpringStiffness(float stiffness);
    float getSpringStiffness() const { return m_springStiffness; }

    /// Force per unit of speed.
    void setSpringDamping(float damping);
    float getSpringDamping() const { return m_springDamping; }
    /// @}

    /// @name Geometry
    /// The axle frame is steered and sits at the wheel's centre. The wheel frame spins as well: draw with it.
    /// @{
    void setLocalAttachmentFrame(const Frame& frame);
    const Frame& getLocalAttachmentFrame() const { return m_attachment; }
    const Point& getLocalWheelCenter() const { return m_localCenter; }
    const Matrix& getLocalAxleBase() const;
    Matrix getLocalWheelBase() const;
    Frame getLocalAxleFrame() const { return {getLocalAxleBase(), m_localCenter}; }
    Frame getLocalWheelFrame() const { return {getLocalWheelBase(), m_localCenter}; }

    Frame getGlobalAttachmentFrame() const;
    Point getGlobalWheelCenter() const;
    Frame getGlobalAxleFrame() const;
    Frame getGlobalWheelFrame() const;

    /// The velocity of the chassis at these points; zero without a vehicle.
    Vector getGlobalAttachmentVelocity() const;
    Vector getGlobalWheelCenterVelocity() const;
    /// @}

    /// @name Ground
    /// What the last solve found. The ground is forgotten as soon as it leaves the engine.
    /// @{
    bool hasContact() const;
    bool hasGroundContact() const { return hasContact(); }

    /// Null, or 0, in the air.
    VWheelRBInteraction* getGroundInteraction() const { return m_groundInteraction; }
    RBElement* getGroundElement() const;
    int getContactGeometryData() const;

    /// In world space. In the air they keep their last values.
    const Point& getContactPoint() const { return m_contactPoint; }
    const Direction& getContactNormal() const { return m_contactNormal; }
    const Direction& getSideDirection() const { return m_sideDirection; }
    const Direction& getForwardDirection() const { return m_forwardDirection; }

    /// The velocity of the ground relative to the tread, along the side and the forward direction.
    float getSideSlip() const { return m_sideSlip; }
    float getForwardSlip() const { return m_forwardSlip; }

    /// Receives a `VWheelGroundContactEvent` after each step in which the wheel's ground has changed.
    void setGroundContactEventHandler(EventHandler* handler) { m_groundContactEventHandler = handler; }
    EventHandler* getGroundContactEventHandler() const { return m_groundContactEventHandler; }
    /// @}

    /// @name Impulses of the last solve
    /// The first four act on the chassis, the next two on the spin. In the air, all but the brake's keep
    /// their last values. The wheel only pushes on the ground: the damper pulls back at most what the spring
    /// pushes. Their sum is the tyre's load, which bounds its friction and its rolling friction.
    /// @{
    float getLongitudinalMagnitude() const { return m_longitudinal.magnitude; }
    float getLateralMagnitude() const { return m_lateral.magnitude; }
    float getSpringMagnitude() const { return m_spring.magnitude; }
    float getDamperMagnitude() const { return m_damper.magnitude; }
    float getBrakeMagnitude() const { return m_brake.magnitude; }
    float getRollingFrictionMagnitude() const { return m_rolling.magnitude; }

    /// The speed at which the spring tried to extend.
    float getSpringTarget() const { return m_springTarget; }
    /// @}

    /// What stands for the wheel in the broad phase; null while the wheel is in no vehicle.
    VWheelElement* getWheelElement() const { return m_element; }

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

    /// Does nothing in a step of length 0.
    void beforeSolve(float dt) override;
    void afterSolve(float dt) override;
    void onSolve(float dt) override;
    bool isSolved() const override;

    void onInsert() override;
    void onRemove() override;

private:
    friend class VWheelRBInteraction;
    friend class VCar;

    static void shareSidePush(VWheel* left, VWheel* right);

    void placeCenter(float springLength);
    void destroyElement();
    std::uint32_t getElementIndex() const;
    void claimElement(std::uint32_t index);
    void publishSettings(bool first) const;
    void publishResults(bool first) const;

    void forgetGround();
    VWheelRBInteraction* findNearestGround() const;
    void setGround(VWheelRBInteraction* ground);
    bool measureContact();
    void prepareContactRows(float dt);
    void prepareSpinRow(VImpulseRow& row);

    Vector getGroundVelocity() const;
    void solveSuspension(const Vector& groundVelocity);
    void solveTyre(const Vector& groundVelocity);
    void solveSpinRow(VImpulseRow& row);
    bool isSettled(const VImpulseRow& row, float slip, float tolerance) const;
    template <typename FrictionAfter>
    float settleFriction(VImpulseRow& row, float change, float error, float load, float slipResponse,
                         FrictionAfter&& frictionAfter);
    /// The wheel's spin, and the chassis's three linear and three angular velocities.
    static constexpr std::size_t watchedVelocityCount = 1 + 3 + 3;
    using SolvedVelocities = VSolvedVelocities<watchedVelocityCount>;
    SolvedVelocities::Velocities getVelocities() const;

    void applyLongitudinalImpulse(float impulse);
    void applyLateralImpulse(float impulse);
    void applySuspensionImpulse(float impulse);
    void pushChassis(const Point& point, const Vector& impulse);

    VWheelElement* m_element = nullptr;
    VWheelMaterial* m_material;
    EventHandler* m_groundContactEventHandler = nullptr;

    float m_radius = defaultRadius;
    float m_mass = defaultMass;
    float m_steeringAngle = 0;
    float m_brakeTorque = 0;
    float m_nominalSpringLength = defaultSpringLength;
    float m_minimumSpringLength = 0;
    float m_springLength = defaultSpringLength;
    float m_springStiffness = defaultSpringStiffness;
    float m_springDamping = defaultSpringDamping;

    Frame m_attachment;
    Point m_localCenter;
    mutable Matrix m_axleBase;
    mutable bool m_axleBaseValid = false;

    VWheelRBInteraction* m_groundInteraction = nullptr;
    /// The ground's interaction has ended since the last solve, which has yet to be reported.
    bool m_groundLost = false;
    /// In world space, for this step's solve, which moves no body.
    InertiaTensor m_chassisInverseInertia;
    Point m_globalAttachmentPoint;
    Direction m_suspensionAxis;
    Point m_contactPoint;
    Direction m_contactNormal;
    Direction m_sideDirection;
    Direction m_forwardDirection;
    float m_sideSlip = 0;
    float m_forwardSlip = 0;
    /// This step's solve has found the tyre's friction to change with its slip.
    bool m_treadFollowsSlip = false;

    VImpulseRow m_longitudinal;
    VImpulseRow m_lateral;
    VImpulseRow m_spring;
    VImpulseRow m_damper;
    VImpulseRow m_brake;
    VImpulseRow m_rolling;
    SolvedVelocities m_solvedAt;
    float m_springTarget = 0;
};

} // namespace vek
