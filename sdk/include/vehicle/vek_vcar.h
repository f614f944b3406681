#pragma once

#include "vehicle/vek_vehicle.h"

#include <array>

namespace vek {

class VAxle;
class VDifferential;
class VGearbox;
class VMotor;
class VWheel;

/// A vehicle with four wheels, which builds its own drivetrain: motor, gearbox, drive shaft, differentials.
///
/// Parts that the host has not supplied are made by `updateConnections`, at the first solve at the latest.
/// The default gearbox has the ratios -1 and 1, and starts in reverse with its clutch open, so the throttle
/// alone does not move the car: `getGearbox()->setGear(1)` and `setClutch(1)` drive it forwards. The car owns
/// all its parts, also those that are not among its components for the moment.
class VEK_API VCar : public Vehicle {
    VEK_ITEM(VCar, Vehicle, 5030)

public:
    /// The indices of the wheels.
    /// @{
    static constexpr unsigned rightFront = 0;
    static constexpr unsigned leftFront = 1;
    static constexpr unsigned leftRear = 2;
    static constexpr unsigned rightRear = 3;
    static constexpr unsigned wheelCount = 4;
    /// @}

    /// The values of `setDrive`. With any other, the motor reaches no wheel.
    /// @{
    static constexpr unsigned rearWheelDrive = 0;
    static constexpr unsigned frontWheelDrive = 1;
    static constexpr unsigned allWheelDrive = 2;
    /// @}

    /// A car with four default wheels, which sit at its origin until the two axes are set.
    VCar(const Frame& frame, float mass, Matrix inertia);
    ~VCar() override;

    /// In radians; positive to the right. It does not wake a sleeping car.
    void setSteeringAngle(float angle) { m_steeringAngle = angle; }
    float getSteeringAngle() const { return m_steeringAngle; }

    /// The inner front wheel turns by this fraction more than the steering angle, the outer by as much less.
    void setAckermanRatio(float ratio) { m_ackermanRatio = ratio; }
    float getAckermanRatio() const { return m_ackermanRatio; }

    /// Takes effect in the next solve. Shafts and differentials that fall out of use are kept.
    void setDrive(unsigned drive);
    unsigned getDrive() const { return m_drive; }

    /// Mounts the right wheel at `center + extent` and the left at `center - extent`, in body space, to roll
    /// along `extent × up`. False, with nothing changed, if that product is zero.
    /// @{
    bool setFrontAxis(const Point& center, const Vector& extent, Vector up);
    bool setRearAxis(const Point& center, const Vector& extent, Vector up);
    /// @}

    /// Each takes ownership of a part, or null, and hands the one it replaces to the caller. Setting the
    /// part that the car has already, or a wheel beyond the fourth, changes nothing and returns null.
    /// @{
    VWheel* setWheel(unsigned index, VWheel* wheel);
    VMotor* setMotor(VMotor* motor);
    VGearbox* setGearbox(VGearbox* gearbox);
    VDifferential* setFrontDifferential(VDifferential* differential);
    VDifferential* setMiddleDifferential(VDifferential* differential);
    VDifferential* setRearDifferential(VDifferential* differential);
    VAxle* setDriveShaft(VAxle* shaft);
    VAxle* setFrontShaft(VAxle* shaft);
    VAxle* setRearShaft(VAxle* shaft);
    /// @}

    /// Any of these may be null.
    /// @{
    VWheel* getWheel(unsigned index) const { return index < wheelCount ? m_wheels[index] : nullptr; }
    VMotor* getMotor() const { return m_motor; }
    VGearbox* getGearbox() const { return m_gearbox; }
    VDifferential* getFrontDifferential() const { return m_frontDifferential; }
    VDifferential* getMiddleDifferential() const { return m_middleDifferential; }
    VDifferential* getRearDifferential() const { return m_rearDifferential; }
    VAxle* getDriveShaft() const { return m_driveShaft; }
    VAxle* getFrontShaft() const { return m_frontShaft; }
    VAxle* getRearShaft() const { return m_rearShaft; }
    /// @}

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;
    void updateConnections() override;

protected:
    /// A static car without wheels.
    VCar();

    void solve(float dt) override;

private:
    friend class VCarTagReader;

    /// Visits the field of every part, in the order of the record.
    template <typename Visitor>
    void forEachPart(Visitor visit);
    template <typename Part>
    Part* replacePart(Part*& field, Part* part);
    template <typename Part>
    void insertPart(Part*& field);
    template <typename Part>
    void readPart(SerializeInputAdapter* in, Part*& field);

    bool hasPart(const VComponent* component);
    void takeOut(VComponent* part);
    void insertDifferential(VDifferential*& field, VAxle* in, VAxle* out1, VAxle* out2);
    void connectDriveShaft();
    void connectWheels();

    float m_steeringAngle = 0;
    float m_ackermanRatio = 0;
    unsigned m_drive = allWheelDrive;
    VGearbox* m_gearbox = nullptr;
    VMotor* m_motor = nullptr;
    VDifferential* m_middleDifferential = nullptr;
    VDifferential* m_rearDifferential = nullptr;
    VDifferential* m_frontDifferential = nullptr;
    VAxle* m_driveShaft = nullptr;
    VAxle* m_rearShaft = nullptr;
    VAxle* m_frontShaft = nullptr;
    std::array<VWheel*, wheelCount> m_wheels = {};
};

} // namespace vek
