/*
 * Connects the vehicle classes with the engine. Inserting the module registers the wheel
 * interactions and the tag readers, and removing it takes the same tables back. Two factories
 * create objects from class ids. In each step, beforeInteract solves the active vehicles ahead of
 * the rigid-body solve.
 */
#include "vehicle/vek_vehiclemodule.h"

#include "reader/vek_tagregistration.h"
#include "vehicle/vek_vaxletagreader.h"
#include "vehicle/vek_vbrushwheelmaterial.h"
#include "vehicle/vek_vbrushwheelmaterialtagreader.h"
#include "vehicle/vek_vcartagreader.h"
#include "vehicle/vek_vdifferentialtagreader.h"
#include "vehicle/vek_vgearboxtagreader.h"
#include "vehicle/vek_vmotortagreader.h"
#include "vehicle/vek_vwheel.h"
#include "vehicle/vek_vwheelelement.h"
#include "vehicle/vek_vwheelmaterialtagreader.h"
#include "vehicle/vek_vwheelrbcustomtrianglemeshinteraction.h"
#include "vehicle/vek_vwheeltagreader.h"
#include "vek_engine.h"
#include "vek_livewalk.h"

namespace vek {
namespace {

// Both kinds of triangle mesh share an interaction class of their own; the other shapes use the
// general one. Registering and unregistering both walk this table, so a new shape needs just one
// entry.
constexpr InteractionRegistration interactions[] = {
    interactionBetween<VWheelRBInteraction>(ElementId::Wheel, ElementId::ConvexPolyhedron),
    interactionBetween<VWheelRBInteraction>(ElementId::Wheel, ElementId::Sphere),
    interactionBetween<VWheelRBInteraction>(ElementId::Wheel, ElementId::HeightField),
    interactionBetween<VWheelRBInteraction>(ElementId::Wheel, ElementId::Capsule),
    interactionBetween<VWheelRBInteraction>(ElementId::Wheel, ElementId::Box),
    interactionBetween<VWheelRBCustomTriangleMeshInteraction>(ElementId::Wheel,
                                                              ElementId::CustomTriangleMesh),
    interactionBetween<VWheelRBCustomTriangleMeshInteraction>(ElementId::Wheel, ElementId::TriangleMesh),
};

// Parts are keyed together with their parent. Their names must agree with those that
// VCarTagReader::takePart compares, so a new part needs an entry here and a branch there.
constexpr TagRegistration tagReaders[] = {
    {"/vwheelmaterial", newTagReader<VWheelMaterialTagReader>},
    {"/vbrushwheelmaterial", newTagReader<VBrushWheelMaterialTagReader>},
    {"/vwheel", newTagReader<VWheelTagReader>},
    {"/vcar", newTagReader<VCarTagReader>},
    {"/vcar/motor", newTagReader<VMotorTagReader>},
    {"/vcar/gearbox", newTagReader<VGearboxTagReader>},
    {"/vcar/leftfrontwheel", newTagReader<VWheelTagReader>},
    {"/vcar/rightfrontwheel", newTagReader<VWheelTagReader>},
    {"/vcar/leftrearwheel", newTagReader<VWheelTagReader>},
    {"/vcar/rightrearwheel", newTagReader<VWheelTagReader>},
    {"/vcar/frontdifferential", newTagReader<VDifferentialTagReader>},
    {"/vcar/middledifferential", newTagReader<VDifferentialTagReader>},
    {"/vcar/reardifferential", newTagReader<VDifferentialTagReader>},
    {"/vcar/driveshaft", newTagReader<VAxleTagReader>},
    {"/vcar/frontshaft", newTagReader<VAxleTagReader>},
    {"/vcar/rearshaft", newTagReader<VAxleTagReader>},
};

} // namespace

VehicleModule::VehicleModule() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

Item* VehicleModule::createInstanceOf(unsigned classID) {
    return createOneOf<VCar, VWheelElement, VWheelMaterial, VBrushWheelMaterial, VWheelRBInteraction,
                       VWheelRBCustomTriangleMeshInteraction>(classID);
}

// The component has default values, and its serialize fills it afterwards. An unknown id gives
// null, which Vehicle::readComponents records as an empty slot.
VComponent* VehicleModule::createComponent(unsigned classId) {
    switch (classId) {
    case VWheel::classId():
        return VEK_NEW VWheel();
    case VAxle::classId():
        return VEK_NEW VAxle();
    case VMotor::classId():
        return VEK_NEW VMotor();
    case VGearbox::classId():
        return VEK_NEW VGearbox();
    case VDifferential::classId():
        return VEK_NEW VDifferential();
    default:
        return nullptr;
    }
}

void VehicleModule::beforeInteract(float dt) {
    forEachLive(getEngine()->getActiveEntities(), [dt](Entity* entity) {
        // Active entities that are not vehicles are passed over.
        auto* vehicle = itemCast<Vehicle>(entity);
        if (!vehicle)
            return;

        // The wheels must resist what this step's forces will do to the chassis. The rigid-body solve adds
        // that later, so here it is only lent.
        const Vector gain = vehicle->getAcceleration() * dt;
        const Vector angularGain = vehicle->getAngularAcceleration() * dt;
        vehicle->addVelocity(gain, true);
        vehicle->addAngularVelocity(angularGain, true);
        vehicle->solve(dt);
        // The gain is subtracted instead of restoring the old velocity, because the solve's own
        // change must stay. With an acceleration of 10 and a step of 0.01, 0.1 is lent; if the
        // solve takes off 0.04, the vehicle ends 0.04 slower than before. The same gain must be
        // used both times, so it is computed once, before the solve.
        vehicle->addVelocity(-gain, true);
        vehicle->addAngularVelocity(-angularGain, true);
    });
}

void VehicleModule::onInsert() {
    registerInteractions(interactions);
    registerTagReaders();
}

// This must undo what onInsert did, table for table.
void VehicleModule::onRemove() {
    unregisterInteractions(interactions);
    unregisterTagReaders();
}

void VehicleModule::registerTagReaders() {
    addTagReaders(getEngine(), tagReaders);
}

void VehicleModule::unregisterTagReaders() {
    removeTagReaders(getEngine(), tagReaders);
}

// onInsert gives the readers to the engine; this passes the same table on for an inserted item,
// and onItemRemoved withdraws it.
void VehicleModule::onItemInserted(Item* item) {
    addTagReaders(item, tagReaders);
}

void VehicleModule::onItemRemoved(Item* item) {
    removeTagReaders(item, tagReaders);
}

} // namespace vek
