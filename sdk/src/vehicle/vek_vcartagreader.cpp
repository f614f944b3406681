/*
 * Builds a VCar from one element and its children. Attributes are gathered in members as they are
 * read, while onChildEnd turns children into a frame, axes, rigid-body elements or vehicle parts.
 * The car exists as soon as a child begins, so that parts and elements can be attached at once.
 * onEnd then writes the gathered values to it, so the order of the attributes among themselves
 * matters little.
 */
#include "vehicle/vek_vcartagreader.h"

#include "reader/vek_frametagreader.h"
#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rbutil.h"
#include "vehicle/vek_vcomponenttagreader.h"
#include "vehicle/vek_vdifferential.h"
#include "vehicle/vek_vgearbox.h"
#include "vehicle/vek_vmotor.h"
#include "vehicle/vek_vwheel.h"

#include <algorithm>
#include <array>

namespace vek {
namespace {

/// The first numbers of a list, with zeros for those that it lacks.
template <int size>
std::array<float, size> padded(int count, const float* values) {
    // The array starts as zeros, and the smaller count keeps the copy inside both buffers. With
    // size 3, the list 4 5 becomes 4 5 0, and of five numbers the last two are dropped.
    std::array<float, size> numbers = {};
    std::copy_n(values, std::min(count, size), numbers.begin());
    return numbers;
}

/// Whether a body of this tensor resists a turn about every axis: the leading minors of the matrix are
/// positive.
bool isPositiveDefinite(const std::array<float, 6>& terms) {
    // Doubles keep the products of large floats from overflowing and lose less where they nearly
    // cancel. A positive diagonal is not enough: with 1 1 1 on it and xy = 2, minor2 is 1 - 4 = -3
    // and the tensor is refused.
    const double xx = terms[0], yy = terms[1], zz = terms[2], xy = terms[3], xz = terms[4], yz = terms[5];
    const double minor2 = xx * yy - xy * xy;
    const double determinant = xx * (yy * zz - yz * yz) - xy * (xy * zz - yz * xz) + xz * (xy * yz - yy * xz);
    return xx > 0 && minor2 > 0 && determinant > 0;
}

// Text other than "front" and "rear", even if empty, selects all-wheel drive without an error.
unsigned driveNamed(const String& text) {
    if (text == "front")
        return VCar::frontWheelDrive;
    return text == "rear" ? VCar::rearWheelDrive : VCar::allWheelDrive;
}

} // namespace

void VCarTagReader::AxisTagReader::onAttribute(const String& name, int count, const float* values) {
    const auto xyz = padded<3>(count, values);
    if (name == "center")
        readTuple(name, 3, xyz.data(), m_axis.center);
    else if (name == "extent")
        readTuple(name, 3, xyz.data(), m_axis.extent);
    else if (name == "up")
        readTuple(name, 3, xyz.data(), m_axis.up);
}

void VCarTagReader::onAttribute(const String& name, float value) {
    if (name == "type")
        readType(name, value, m_type);
    else if (name == "mass")
        readPositive(name, value, m_mass);
    else if (float moment = 0; name == "inertia" && readPositive(name, value, moment))
        m_inertiaTensor = InertiaTensor(moment, moment, moment);
    else if (name == "ackerman")
        readNumber(name, value, m_ackermanRatio);
}

// The padded copy serves the two velocities. "inertia" passes on the raw list instead, since it
// may have six terms; with fewer than three it is ignored.
void VCarTagReader::onAttribute(const String& name, int count, const float* values) {
    const auto xyz = padded<3>(count, values);
    if (name == "velocity")
        readTuple(name, 3, xyz.data(), m_velocity);
    else if (name == "angularvelocity")
        readTuple(name, 3, xyz.data(), m_angularVelocity);
    else if (name == "inertia" && count >= 3)
        readInertia(name, count, values);
}

// The terms come in the order xx, yy, zz, xy, xz, yz, so three numbers make a diagonal tensor: 2 3
// 4 is padded to 2 3 4 0 0 0. A refused list leaves m_inertiaTensor as it was.
void VCarTagReader::readInertia(const String& name, int count, const float* values) {
    const auto terms = padded<6>(count, values);
    if (!requireNumbers(name, 6, terms.data(), 6))
        return;
    if (!isPositiveDefinite(terms))
        fail("The 'inertia' of a car must be positive about every axis");
    else
        m_inertiaTensor = InertiaTensor(terms[0], terms[1], terms[2], terms[3], terms[4], terms[5]);
}

// Emptying m_inertiaTensor is what tells onEnd to compute the tensor from the car.
void VCarTagReader::onAttribute(const String& name, const String& value) {
    if (name == "inertia" && value == "auto")
        m_inertiaTensor.reset();
    else if (name == "drive")
        m_drive = driveNamed(value);
    ItemTagReader::onAttribute(name, value);
}

// The axis elements are not in the vehicle module's table of tag readers, so their reader is made
// here.
TagReader* VCarTagReader::getTagReader(const String& path) {
    if (path.endsWith("/frontaxis") || path.endsWith("/rearaxis"))
        return VEK_NEW AxisTagReader();
    return ItemTagReader::getTagReader(path);
}

VCar& VCarTagReader::getCar() {
    // onEnd comes through here too, so an element without children still yields a car.
    if (!m_car)
        m_car = holdItem(VEK_NEW VCar());
    return *m_car;
}

void VCarTagReader::onChildBegin(const String&, TagReader*) {
    getCar(); // A host's child reader may ask for it.
}

// The reader's type decides first, then the name. getTagReader makes axis readers for two endings,
// so one that is not "frontaxis" is the rear one.
void VCarTagReader::onChildEnd(const String& name, TagReader* child) {
    if (const auto* frame = readerCast<FrameTagReader>(child))
        m_frame = frame->getFrame();
    else if (const auto* axis = readerCast<AxisTagReader>(child))
        (name == "frontaxis" ? m_frontAxis : m_rearAxis) = axis->getAxis();
    else if (name == "rbelement")
        takeElement(name, child);
    else
        takePart(name, child);
    ItemTagReader::onChildEnd(name, child);
}

void VCarTagReader::takeElement(const String& name, TagReader* child) {
    auto* reader = readerCast<ItemTagReader>(child);
    if (!reader || !reader->getItem())
        return;
    // The release gives up ownership, so that the element is not deleted here while the car uses
    // it.
    if (auto element = takeItem<RBElement>(name, child))
        getCar().insertElement(element.release());
}

// A reader of another kind and a component of another type both end as a null part, reported under
// the element's name.
template <typename Part>
Part* VCarTagReader::take(const String& name, TagReader* child) {
    auto* reader = readerCast<VComponentTagReader>(child);
    Part* part = reader ? reader->takeComponent<Part>() : nullptr;
    if (!part)
        fail("Element '", name, "' makes no such part");
    return part;
}

// The setters return the part of an earlier element with the same name.
void VCarTagReader::takePart(const String& name, TagReader* child) {
    // Deleting what a setter returns keeps a repeated element from leaking the part before it. A
    // name without a branch here has no effect.
    VCar& car = getCar();
    if (name == "rightfrontwheel")
        delete car.setWheel(VCar::rightFront, take<VWheel>(name, child));
    else if (name == "leftfrontwheel")
        delete car.setWheel(VCar::leftFront, take<VWheel>(name, child));
    else if (name == "leftrearwheel")
        delete car.setWheel(VCar::leftRear, take<VWheel>(name, child));
    else if (name == "rightrearwheel")
        delete car.setWheel(VCar::rightRear, take<VWheel>(name, child));
    else if (name == "motor")
        delete car.setMotor(take<VMotor>(name, child));
    else if (name == "gearbox")
        delete car.setGearbox(take<VGearbox>(name, child));
    else if (name == "frontdifferential")
        delete car.setFrontDifferential(take<VDifferential>(name, child));
    else if (name == "middledifferential")
        delete car.setMiddleDifferential(take<VDifferential>(name, child));
    else if (name == "reardifferential")
        delete car.setRearDifferential(take<VDifferential>(name, child));
    else if (name == "frontshaft")
        delete car.setFrontShaft(take<VAxle>(name, child));
    else if (name == "rearshaft")
        delete car.setRearShaft(take<VAxle>(name, child));
    else if (name == "driveshaft")
        delete car.setDriveShaft(take<VAxle>(name, child));
}

void VCarTagReader::onEnd() {
    VCar& car = getCar();
    insertItem();
    car.setDynamic(true);
    car.setActive(true);
    // m_frame is relative to the reader's output frame; without the transform, a car inside a
    // moved parent would not move with it.
    car.setFrame(getOutputFrame().transformToParent(m_frame));
    car.setMass(m_mass);
    car.setType(m_type);
    car.setVelocity(m_velocity, true);
    car.setAngularVelocity(m_angularVelocity, true);
    // computeInertiaTensor gets nothing but the car, so this must follow setMass and the insertion
    // of the elements, which came with the children.
    if (m_inertiaTensor)
        car.setInertiaTensor(*m_inertiaTensor);
    else
        RBUtil::computeInertiaTensor(&car);
    car.setAckermanRatio(m_ackermanRatio);
    car.setDrive(m_drive);
    // A host that sets the gear or the clutch straight after loading finds the parts that it did not list.
    car.updateConnections();
    car.setFrontAxis(m_frontAxis.center, m_frontAxis.extent, m_frontAxis.up);
    car.setRearAxis(m_rearAxis.center, m_rearAxis.extent, m_rearAxis.up);
    ItemTagReader::onEnd();
}

} // namespace vek
