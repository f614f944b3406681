/*
 * Assembles a car from wheels, motor, gearbox, shafts and differentials and wires them for the
 * chosen drive. Each part sits in a field that owns it, while the vehicle's component list holds
 * the parts in use. updateConnections takes the shafts and differentials of the axles out of the
 * list and puts back those that the drive needs, creating missing ones. Before each solve, the
 * steering angle is split between the front wheels.
 */
#include "vehicle/vek_vcar.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vehicle/vek_vdifferential.h"
#include "vehicle/vek_vgearbox.h"
#include "vehicle/vek_vmotor.h"
#include "vehicle/vek_vwheel.h"

#include <initializer_list>
#include <utility>

namespace vek {
namespace {

using Parts = std::initializer_list<VComponent*>;

// The extent reaches from the centre to the right wheel, so it is half the distance between the
// wheels: (0.8, 0, 0) puts them 1.6 apart. A zero extent, or an up vector parallel to it, defines
// no frame, and the wheels stay where they are.
bool mountWheels(VWheel* left, VWheel* right, const Point& center, const Vector& extent, const Vector& up) {
    if (extent.getLength() == 0)
        return false;
    const Vector axle = extent.normalize();
    const Vector across = axle.cross(up);
    if (across.getLength() == 0)
        return false;

    const Vector forward = across.normalize();
    // The second axis is computed anew, since the given up vector need not be perpendicular to the
    // extent.
    const Matrix base(axle, forward.cross(axle), forward);
    if (right)
        right->setLocalAttachmentFrame(Frame(base, center + extent));
    if (left)
        left->setLocalAttachmentFrame(Frame(base, center - extent));
    return true;
}

} // namespace

VCar::VCar() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

VCar::VCar(const Frame& frame, float mass, Matrix inertia) : Vehicle(frame, mass, inertia) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, "Car");
    for (VWheel*& wheel : m_wheels)
        insertPart(wheel);
}

VCar::~VCar() {
    for (VComponent* part :
         Parts{m_middleDifferential, m_frontDifferential, m_rearDifferential, m_frontShaft, m_rearShaft,
               m_driveShaft, m_motor, m_gearbox, m_wheels[0], m_wheels[1], m_wheels[2], m_wheels[3]}) {
        // A part that the current drive does not use is in its field but not in the list. It still
        // has to be deleted here.
        takeOut(part);
        delete part;
    }
}

// The order of the visits is also the order of the references in a saved file, so changing it
// breaks the reading of existing files. Fields are passed by reference, which lets readPart refill
// them.
template <typename Visitor>
void VCar::forEachPart(Visitor visit) {
    for (VWheel*& wheel : m_wheels)
        visit(wheel);
    visit(m_gearbox);
    visit(m_motor);
    visit(m_rearShaft);
    visit(m_frontShaft);
    visit(m_driveShaft);
    visit(m_rearDifferential);
    visit(m_frontDifferential);
    visit(m_middleDifferential);
}

// The old part goes back to the caller, who then owns it. Null means that the field was empty or
// already held this part.
template <typename Part>
Part* VCar::replacePart(Part*& field, Part* part) {
    if (part == field)
        return nullptr;
    if (field)
        removeComponent(field);
    if (part)
        insertComponent(part);
    return std::exchange(field, part);
}

template <typename Part>
void VCar::insertPart(Part*& field) {
    if (!field)
        field = VEK_NEW Part();
    insertComponent(field);
}

bool VCar::hasPart(const VComponent* component) {
    bool found = false;
    forEachPart([&](const VComponent* part) { found |= part == component; });
    return found;
}

void VCar::takeOut(VComponent* part) {
    if (part && part->isInsertedIntoVehicle())
        removeComponent(part);
}

// An index out of range also gives null, and then the new wheel has not been taken over.
VWheel* VCar::setWheel(unsigned index, VWheel* wheel) {
    return index < wheelCount ? replacePart(m_wheels[index], wheel) : nullptr;
}

VMotor* VCar::setMotor(VMotor* motor) {
    return replacePart(m_motor, motor);
}

VGearbox* VCar::setGearbox(VGearbox* gearbox) {
    return replacePart(m_gearbox, gearbox);
}

VDifferential* VCar::setFrontDifferential(VDifferential* differential) {
    return replacePart(m_frontDifferential, differential);
}

VDifferential* VCar::setMiddleDifferential(VDifferential* differential) {
    return replacePart(m_middleDifferential, differential);
}

VDifferential* VCar::setRearDifferential(VDifferential* differential) {
    return replacePart(m_rearDifferential, differential);
}

VAxle* VCar::setDriveShaft(VAxle* shaft) {
    return replacePart(m_driveShaft, shaft);
}

VAxle* VCar::setFrontShaft(VAxle* shaft) {
    return replacePart(m_frontShaft, shaft);
}

VAxle* VCar::setRearShaft(VAxle* shaft) {
    return replacePart(m_rearShaft, shaft);
}

void VCar::setDrive(unsigned drive) {
    m_drive = drive;
    invalidateConnections();
}

bool VCar::setFrontAxis(const Point& center, const Vector& extent, Vector up) {
    return mountWheels(m_wheels[leftFront], m_wheels[rightFront], center, extent, up);
}

bool VCar::setRearAxis(const Point& center, const Vector& extent, Vector up) {
    return mountWheels(m_wheels[leftRear], m_wheels[rightRear], center, extent, up);
}

// Parts are taken out first so that insertPart does not insert one twice. The drive shaft comes
// before the wheels because the differentials take it as their input.
void VCar::updateConnections() {
    for (VComponent* part :
         Parts{m_frontShaft, m_rearShaft, m_frontDifferential, m_middleDifferential, m_rearDifferential})
        takeOut(part);
    connectDriveShaft();
    connectWheels();
}

// Motor, gearbox and drive shaft are not taken out by updateConnections, so only missing ones are
// inserted.
void VCar::connectDriveShaft() {
    if (!m_gearbox) {
        constexpr float reverseAndForward[] = {-1, 1};
        setGearbox(VEK_NEW VGearbox(2, reverseAndForward));
    }
    if (!m_motor)
        insertPart(m_motor);
    if (!m_driveShaft)
        insertPart(m_driveShaft);
    m_gearbox->setAxle1(m_motor);
    m_gearbox->setAxle2(m_driveShaft);
}

// With all-wheel drive the middle differential feeds both shafts, and each shaft feeds its own
// differential. With one driven pair of wheels, the drive shaft feeds that differential directly.
void VCar::connectWheels() {
    const bool allWheels = m_drive == allWheelDrive;
    if (allWheels) {
        insertPart(m_frontShaft);
        insertPart(m_rearShaft);
        insertDifferential(m_middleDifferential, m_driveShaft, m_frontShaft, m_rearShaft);
    }
    if (allWheels || m_drive == rearWheelDrive)
        insertDifferential(m_rearDifferential, allWheels ? m_rearShaft : m_driveShaft, m_wheels[leftRear],
                           m_wheels[rightRear]);
    if (allWheels || m_drive == frontWheelDrive)
        insertDifferential(m_frontDifferential, allWheels ? m_frontShaft : m_driveShaft, m_wheels[leftFront],
                           m_wheels[rightFront]);
}

void VCar::insertDifferential(VDifferential*& field, VAxle* in, VAxle* out1, VAxle* out2) {
    insertPart(field);
    field->setInAxle(in);
    field->setOutAxle1(out1);
    field->setOutAxle2(out2);
}

void VCar::solve(float dt) {
    // With an angle of 0.3 and a ratio of 0.1, the right wheel gets 0.33 and the left 0.27. At
    // -0.3 the right gets -0.27 and the left -0.33.
    const float rightExcess = m_steeringAngle > 0 ? m_ackermanRatio : -m_ackermanRatio;
    if (VWheel* wheel = m_wheels[rightFront])
        wheel->setSteeringAngle((1 + rightExcess) * m_steeringAngle);
    if (VWheel* wheel = m_wheels[leftFront])
        wheel->setSteeringAngle((1 - rightExcess) * m_steeringAngle);
    VWheel::shareSidePush(m_wheels[leftFront], m_wheels[rightFront]);
    VWheel::shareSidePush(m_wheels[leftRear], m_wheels[rightRear]);
    Vehicle::solve(dt);
}

void VCar::serialize(SerializeOutputAdapter* out) {
    Vehicle::serialize(out);
    out->writeUInt32(m_drive);
    out->writeReal(m_steeringAngle);
    out->writeReal(m_ackermanRatio);
    forEachPart([&](VComponent* part) { writeReference(out, part); });
}

// A component of the wrong class, or one that is another part already, leaves the field empty.
template <typename Part>
void VCar::readPart(SerializeInputAdapter* in, Part*& field) {
    // A part from before the record lives on only if the list owns it.
    if (field && !field->isInsertedIntoVehicle())
        delete replacePart<Part>(field, nullptr);
    field = nullptr;

    VComponent* component = readReference(in);
    // One component in two fields would be deleted twice by the destructor.
    if (!component || hasPart(component))
        return;
    field = componentCast<Part>(component);
    if (!field && !component->isInsertedIntoVehicle())
        delete component;
}

void VCar::serialize(SerializeInputAdapter* in) {
    Vehicle::serialize(in);
    m_drive = in->readUInt32();
    m_steeringAngle = in->readReal();
    m_ackermanRatio = in->readReal();
    forEachPart([&](auto*& field) { readPart(in, field); });
    // Creates the parts that the record left empty and wires the car for the drive just read.
    updateConnections();
}

} // namespace vek
