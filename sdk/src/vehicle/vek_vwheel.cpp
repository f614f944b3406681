/*
 * Keeps a wheel's settings, its place on the chassis, its element in the vehicle and its
 * snapshots, while the rows that push the chassis are solved in vek_vwheelsolve.cpp. Positions are
 * stored in the vehicle's space and turned into world space on request. The attachment frame and
 * steering angle feed a cached axle base, which must be invalidated whenever either changes. The
 * element gives the vehicle something to find ground with: it is created on insertion, or claimed
 * from a loaded snapshot, and destroyed on removal.
 */
#include "vehicle/vek_vwheel.h"

#include "debug/vek_settingcheck.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vehicle/vek_vehicle.h"
#include "vehicle/vek_vwheelelement.h"
#include "vehicle/vek_vwheelmaterial.h"
#include "vehicle/vek_vwheelrbinteraction.h"

#include <cmath>
#include <utility>

namespace vek {
namespace {

// Stands in a snapshot for a wheel without an element. Being the largest 32-bit value, it fails
// the index check in `claimElement`.
constexpr std::uint32_t noElement = 0xFFFFFFFF;

/// A material that is never destroyed: an item's destructor reports to the remote debugger, whose stream and
/// socket may be gone by the time the library unloads.
union LastingMaterial {
    LastingMaterial() : material() {}
    ~LastingMaterial() {}

    VWheelMaterial material;
} s_defaultMaterial;

// Keeps `m_material` from ever being null, so the solve can call the material without a check.
VWheelMaterial* orDefault(VWheelMaterial* material) {
    return material ? material : &VWheel::defaultMaterial;
}

// Without a vehicle there is no frame to go through, and the local value is returned as it is.
template <typename T>
T toWorld(const Vehicle* vehicle, const T& local) {
    return vehicle ? vehicle->getFrame().transformToParent(local) : local;
}

Vector velocityAt(const Vehicle* vehicle, const Point& local) {
    return vehicle ? vehicle->getLocalPointVelocity(local) : Vector();
}

} // namespace

// The address of this one material also serves as a mark: `serialize` recognises it and writes a
// null reference in its place.
VWheelMaterial& VWheel::defaultMaterial = s_defaultMaterial.material;

VWheel::VWheel(VWheelMaterial* material, const Frame& attachment)
    : m_material(orDefault(material)), m_attachment(attachment) {
    RemoteDebug::createObject(this, DebugObjectType::Wheel, "Wheel");
    // The first publication comes before the two setters below, which only republish their values.
    publishSettings(true);
    publishResults(true);
    if (material)
        RemoteDebug::addChild(this, material);
    setRadius(defaultRadius);
    // Runs after `setRadius`, so the moment of inertia that remains is computed from both
    // defaults.
    setMass(defaultMass);
}

VWheel::~VWheel() {
    destroyElement();
}

// Settings

void VWheel::setMaterial(VWheelMaterial* material) {
    RemoteDebug::removeChild(this, m_material);
    m_material = orDefault(material);
    RemoteDebug::addChild(this, m_material);
}

void VWheel::setRadius(float radius) {
    if (!acceptsSetting(radius, SettingRange::Positive, "VWheel::setRadius"))
        return;
    m_radius = radius;
    // The moment of a solid cylinder about its axis, half the mass times the radius squared: a
    // radius of 0.4 and a mass of 20 give 1.6. It depends on both settings, so `setMass`
    // recomputes it as well. A refused value returns earlier and changes nothing.
    setMomentOfInertia(radius * m_mass * radius * 0.5f);
    VEK_REPUBLISH(this, "Radius", radius);
}

void VWheel::setMass(float mass) {
    if (!acceptsSetting(mass, SettingRange::Positive, "VWheel::setMass"))
        return;
    m_mass = mass;
    setMomentOfInertia(m_radius * m_radius * mass * 0.5f);
    VEK_REPUBLISH(this, "Mass", mass);
}

void VWheel::setSteeringAngle(float angle) {
    if (angle != m_steeringAngle) {
        // The cached axle base is dropped only when the angle really changes, so setting the same
        // angle every step costs no new sine and cosine.
        m_steeringAngle = angle;
        m_axleBaseValid = false;
    }
    VEK_REPUBLISH(this, "Steering angle", angle);
}

void VWheel::setBrakeTorque(float torque) {
    m_brakeTorque = torque;
    VEK_REPUBLISH(this, "Brake torque", torque);
}

void VWheel::setNominalSpringLength(float length) {
    m_nominalSpringLength = length;
    VEK_REPUBLISH(this, "Nominal spring length", length);
    // Puts the wheel at its rest position until the next `beforeSolve` places it by the measured
    // spring length.
    placeCenter(length);
}

void VWheel::setMinimumSpringLength(float length) {
    m_minimumSpringLength = length;
    VEK_REPUBLISH(this, "Minimum spring length", length);
}

void VWheel::setSpringStiffness(float stiffness) {
    m_springStiffness = stiffness;
    VEK_REPUBLISH(this, "Spring stiffness", stiffness);
}

void VWheel::setSpringDamping(float damping) {
    m_springDamping = damping;
    VEK_REPUBLISH(this, "Spring damping", damping);
}

// Geometry

void VWheel::setLocalAttachmentFrame(const Frame& frame) {
    m_attachment = frame;
    // The axle base is built from the attachment base, so it is stale from here on.
    m_axleBaseValid = false;
    VEK_REPUBLISH(this, "Attachment frame", frame);
    placeCenter(m_nominalSpringLength);
}

// The wheel hangs from the attachment point against its y axis. From an origin at height 1 with
// the axis straight up, a length of 0.3 puts the centre at 0.7.
void VWheel::placeCenter(float springLength) {
    m_localCenter = m_attachment.getOrigin() - m_attachment.getYAxis() * springLength;
    VEK_REPUBLISH(this, "Frame", getLocalWheelFrame());
}

// Builds the base on the first call after an invalidation, and so writes to the cache although it
// is const. The steering matrix turns about the y axis; at an angle of 0 it is the identity, which
// leaves the attachment base.
const Matrix& VWheel::getLocalAxleBase() const {
    if (!m_axleBaseValid) {
        const float cosine = std::cos(m_steeringAngle);
        const float sine = std::sin(m_steeringAngle);
        const Matrix steering(cosine, 0, sine, 0, 1, 0, -sine, 0, cosine);
        m_axleBase = steering * m_attachment.getBase();
        m_axleBaseValid = true;
    }
    return m_axleBase;
}

// Adds the rolling angle, a turn about the x axis, on top of the steered base. It is computed on
// each call, because the angle changes as the wheel rolls.
Matrix VWheel::getLocalWheelBase() const {
    const float cosine = std::cos(getAngle());
    const float sine = std::sin(getAngle());
    const Matrix spin(1, 0, 0, 0, cosine, -sine, 0, sine, cosine);
    return spin * getLocalAxleBase();
}

Frame VWheel::getGlobalAttachmentFrame() const {
    return toWorld(getVehicle(), m_attachment);
}

Point VWheel::getGlobalWheelCenter() const {
    return toWorld(getVehicle(), m_localCenter);
}

Frame VWheel::getGlobalAxleFrame() const {
    return toWorld(getVehicle(), getLocalAxleFrame());
}

Frame VWheel::getGlobalWheelFrame() const {
    return toWorld(getVehicle(), getLocalWheelFrame());
}

Vector VWheel::getGlobalAttachmentVelocity() const {
    return velocityAt(getVehicle(), m_attachment.getOrigin());
}

Vector VWheel::getGlobalWheelCenterVelocity() const {
    return velocityAt(getVehicle(), m_localCenter);
}

// Ground

bool VWheel::hasContact() const {
    // An interaction may be known and still have missed with its ray, so both conditions count.
    return m_groundInteraction && m_groundInteraction->hasContact();
}

RBElement* VWheel::getGroundElement() const {
    return m_groundInteraction ? m_groundInteraction->getRBElement() : nullptr;
}

int VWheel::getContactGeometryData() const {
    // The ray cast also resets its data to 0, so this value alone does not tell a missing ground
    // from a hit; `hasContact` does.
    return m_groundInteraction ? m_groundInteraction->getGeometryData() : 0;
}

// Element

void VWheel::onInsert() {
    // A wheel that already has an element, as one that claimed it from a snapshot does, must not
    // add a second.
    if (m_element)
        return;
    m_element = VEK_NEW VWheelElement(this);
    m_element->setManaged(true);
    getVehicle()->insertElement(m_element);
}

void VWheel::onRemove() {
    destroyElement();
}

void VWheel::destroyElement() {
    // Needs the vehicle to be still reachable, since the element has to leave its list before it
    // is deleted.
    if (!getVehicle() || !m_element)
        return;
    // The member is cleared first, so a nested call during the removal finds nothing left to
    // destroy.
    VWheelElement* const element = std::exchange(m_element, nullptr);
    getVehicle()->removeElement(element);
    delete element;
}

// Snapshots

void VWheel::serialize(SerializeOutputAdapter* out) {
    VAxle::serialize(out);
    out->writeFrame(m_attachment);
    out->writePoint(m_localCenter);
    // The reader takes these values back by position alone, so any change to this list must be
    // made in the same order there.
    for (const float value : {m_radius, m_mass, m_springStiffness, m_springDamping, m_nominalSpringLength,
                              m_minimumSpringLength, m_springLength, m_steeringAngle, m_brakeTorque})
        out->writeReal(value);
    out->writeReference(m_material != &defaultMaterial ? m_material : nullptr);
    // The element is written as its position in the vehicle's list, which the reader looks up
    // again in `claimElement`.
    out->writeUInt32(getElementIndex());
    out->writeBool(out->keepsEventHandlers());
    if (out->keepsEventHandlers())
        out->writeEventHandler(m_groundContactEventHandler);
}

void VWheel::serialize(SerializeInputAdapter* in) {
    VAxle::serialize(in);
    in->readFrame(m_attachment);
    in->readPoint(m_localCenter);
    for (float* value : {&m_radius, &m_mass, &m_springStiffness, &m_springDamping, &m_nominalSpringLength,
                         &m_minimumSpringLength, &m_springLength, &m_steeringAngle, &m_brakeTorque})
        in->readReal(*value);
    // The cached base is not part of the snapshot and still belongs to the angle and frame from
    // before the load.
    m_axleBaseValid = false;
    m_material = orDefault(itemCast<VWheelMaterial>(in->readReference()));
    claimElement(in->readUInt32());
    m_groundContactEventHandler = in->readBool() ? in->readEventHandler() : nullptr;
    publishSettings(false);
}

// Searches the vehicle's list from the front, so a wheel whose element comes third gets 2.
std::uint32_t VWheel::getElementIndex() const {
    if (!getVehicle())
        return noElement;
    std::uint32_t index = 0;
    for (const Element* element : getVehicle()->getElements()) {
        if (element == m_element)
            return index;
        ++index;
    }
    return noElement;
}

void VWheel::claimElement(std::uint32_t index) {
    if (m_element || !getVehicle() || index >= getVehicle()->getElements().getCount())
        return;
    auto* element = itemCast<VWheelElement>(getVehicle()->getElements()[index]);
    // Only an element without a wheel can be claimed, so two wheels that name the same index
    // cannot share it. Both sides of the link are then set together.
    if (element && !element->getWheel()) {
        m_element = element;
        element->setWheel(this);
        element->setManaged(true);
    }
}

// Remote debugger

void VWheel::publishSettings(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Frame", getLocalWheelFrame());
    VEK_WRITE_PARAMETER(this, first, "Attachment frame", m_attachment);
    VEK_WRITE_PARAMETER(this, first, "Radius", m_radius);
    VEK_WRITE_PARAMETER(this, first, "Mass", m_mass);
    VEK_WRITE_PARAMETER(this, first, "Steering angle", m_steeringAngle);
    VEK_WRITE_PARAMETER(this, first, "Nominal spring length", m_nominalSpringLength);
    VEK_WRITE_PARAMETER(this, first, "Minimum spring length", m_minimumSpringLength);
    VEK_WRITE_PARAMETER(this, first, "Spring length", m_springLength);
    VEK_WRITE_PARAMETER(this, first, "Spring stiffness", m_springStiffness);
    VEK_WRITE_PARAMETER(this, first, "Spring damping", m_springDamping);
    VEK_WRITE_PARAMETER(this, first, "Brake torque", m_brakeTorque);
}

void VWheel::publishResults(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Spring magnitude", m_spring.magnitude);
    VEK_WRITE_PARAMETER(this, first, "Damper magnitude", m_damper.magnitude);
    VEK_WRITE_PARAMETER(this, first, "Roll magnitude", m_rolling.magnitude);
    VEK_WRITE_PARAMETER(this, first, "Brake magnitude", m_brake.magnitude);
    VEK_WRITE_PARAMETER(this, first, "Side slip", m_sideSlip);
    VEK_WRITE_PARAMETER(this, first, "Forward slip", m_forwardSlip);
    VEK_WRITE_PARAMETER(this, first, "Contact", hasContact());
}

} // namespace vek
