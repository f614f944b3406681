/*
 * Connects shape casting to an engine. One table names the interaction class for each pairing of a
 * cast element with another element, and a second one names the reader for each tag. Inserting the
 * module registers both tables and removing it withdraws them, while items that come and go in
 * between are offered the tag readers one by one. The factory method builds the casts, events,
 * elements and interactions from a class ID. The pairings matter to ShapeCast::performCast, which
 * finds hits only through the interactions of its elements, so a pairing without an interaction is
 * passed over in silence.
 */
#include "shapecast/vek_shapecastmodule.h"

#include "reader/vek_tagregistration.h"
#include "shapecast/vek_boxshapecastcharacterinteraction.h"
#include "shapecast/vek_boxshapecastelement.h"
#include "shapecast/vek_boxshapecastelementtagreader.h"
#include "shapecast/vek_boxshapecastrbboxinteraction.h"
#include "shapecast/vek_boxshapecastrbcapsuleinteraction.h"
#include "shapecast/vek_boxshapecastrbconvexpolyhedroninteraction.h"
#include "shapecast/vek_boxshapecastrbcustomtrianglemeshinteraction.h"
#include "shapecast/vek_boxshapecastrbsphereinteraction.h"
#include "shapecast/vek_capsuleshapecastcharacterinteraction.h"
#include "shapecast/vek_capsuleshapecastelement.h"
#include "shapecast/vek_capsuleshapecastelementtagreader.h"
#include "shapecast/vek_capsuleshapecastrbboxinteraction.h"
#include "shapecast/vek_capsuleshapecastrbcapsuleinteraction.h"
#include "shapecast/vek_capsuleshapecastrbconvexpolyhedroninteraction.h"
#include "shapecast/vek_capsuleshapecastrbcustomtrianglemeshinteraction.h"
#include "shapecast/vek_capsuleshapecastrbsphereinteraction.h"
#include "shapecast/vek_pointshapecastcharacterinteraction.h"
#include "shapecast/vek_pointshapecastelement.h"
#include "shapecast/vek_pointshapecastelementtagreader.h"
#include "shapecast/vek_pointshapecastrbinteraction.h"
#include "shapecast/vek_shapecast.h"
#include "shapecast/vek_shapecastevent.h"
#include "shapecast/vek_shapecasttagreader.h"
#include "shapecast/vek_sphereshapecastcharacterinteraction.h"
#include "shapecast/vek_sphereshapecastelement.h"
#include "shapecast/vek_sphereshapecastelementtagreader.h"
#include "shapecast/vek_sphereshapecastrbboxinteraction.h"
#include "shapecast/vek_sphereshapecastrbcapsuleinteraction.h"
#include "shapecast/vek_sphereshapecastrbconvexpolyhedroninteraction.h"
#include "shapecast/vek_sphereshapecastrbcustomtrianglemeshinteraction.h"
#include "shapecast/vek_sphereshapecastrbsphereinteraction.h"
#include "vek_remotedebug.h"

namespace vek {
namespace {

// Casts do not see height fields.
constexpr InteractionRegistration interactions[] = {
    interactionBetween<PointShapeCastRBInteraction>(ElementId::PointCast, ElementId::Box),
    interactionBetween<PointShapeCastRBInteraction>(ElementId::PointCast, ElementId::Sphere),
    interactionBetween<PointShapeCastRBInteraction>(ElementId::PointCast, ElementId::Capsule),
    interactionBetween<PointShapeCastRBInteraction>(ElementId::PointCast, ElementId::ConvexPolyhedron),
    interactionBetween<PointShapeCastRBInteraction>(ElementId::PointCast, ElementId::TriangleMesh),
    interactionBetween<PointShapeCastRBInteraction>(ElementId::PointCast, ElementId::CustomTriangleMesh),
    interactionBetween<PointShapeCastCharacterInteraction>(ElementId::PointCast, ElementId::Character),
    interactionBetween<SphereShapeCastRBSphereInteraction>(ElementId::SphereCast, ElementId::Sphere),
    interactionBetween<SphereShapeCastRBCapsuleInteraction>(ElementId::SphereCast, ElementId::Capsule),
    interactionBetween<SphereShapeCastRBBoxInteraction>(ElementId::SphereCast, ElementId::Box),
    interactionBetween<SphereShapeCastRBConvexPolyhedronInteraction>(ElementId::SphereCast,
                                                                     ElementId::ConvexPolyhedron),
    interactionBetween<SphereShapeCastRBCustomTriangleMeshInteraction>(ElementId::SphereCast,
                                                                       ElementId::TriangleMesh),
    interactionBetween<SphereShapeCastRBCustomTriangleMeshInteraction>(ElementId::SphereCast,
                                                                       ElementId::CustomTriangleMesh),
    interactionBetween<SphereShapeCastCharacterInteraction>(ElementId::SphereCast, ElementId::Character),
    interactionBetween<CapsuleShapeCastRBSphereInteraction>(ElementId::CapsuleCast, ElementId::Sphere),
    interactionBetween<CapsuleShapeCastRBCapsuleInteraction>(ElementId::CapsuleCast, ElementId::Capsule),
    interactionBetween<CapsuleShapeCastRBBoxInteraction>(ElementId::CapsuleCast, ElementId::Box),
    interactionBetween<CapsuleShapeCastRBConvexPolyhedronInteraction>(ElementId::CapsuleCast,
                                                                      ElementId::ConvexPolyhedron),
    interactionBetween<CapsuleShapeCastRBCustomTriangleMeshInteraction>(ElementId::CapsuleCast,
                                                                        ElementId::TriangleMesh),
    interactionBetween<CapsuleShapeCastRBCustomTriangleMeshInteraction>(ElementId::CapsuleCast,
                                                                        ElementId::CustomTriangleMesh),
    interactionBetween<CapsuleShapeCastCharacterInteraction>(ElementId::CapsuleCast, ElementId::Character),
    interactionBetween<BoxShapeCastRBSphereInteraction>(ElementId::BoxCast, ElementId::Sphere),
    interactionBetween<BoxShapeCastRBCapsuleInteraction>(ElementId::BoxCast, ElementId::Capsule),
    interactionBetween<BoxShapeCastRBBoxInteraction>(ElementId::BoxCast, ElementId::Box),
    interactionBetween<BoxShapeCastRBConvexPolyhedronInteraction>(ElementId::BoxCast,
                                                                  ElementId::ConvexPolyhedron),
    interactionBetween<BoxShapeCastRBCustomTriangleMeshInteraction>(ElementId::BoxCast,
                                                                    ElementId::TriangleMesh),
    interactionBetween<BoxShapeCastRBCustomTriangleMeshInteraction>(ElementId::BoxCast,
                                                                    ElementId::CustomTriangleMesh),
    interactionBetween<BoxShapeCastCharacterInteraction>(ElementId::BoxCast, ElementId::Character),
};

// Shared by all the calls below that add or remove readers, so that what is added is also what
// gets withdrawn. The four element tags end in "shapecastelement", and
// ShapeCastTagReader::onChildEnd relies on that ending to recognise a child that carries an
// element. A new element tag with another ending would be read, but its element would not be put
// into the cast. The "/shapecast" tag itself does not have the ending, so it is not mistaken for
// an element.
constexpr TagRegistration tagReaders[] = {
    {"/shapecast", newTagReader<ShapeCastTagReader>},
    {"/pointshapecastelement", newTagReader<PointShapeCastElementTagReader>},
    {"/sphereshapecastelement", newTagReader<SphereShapeCastElementTagReader>},
    {"/capsuleshapecastelement", newTagReader<CapsuleShapeCastElementTagReader>},
    {"/boxshapecastelement", newTagReader<BoxShapeCastElementTagReader>},
};

} // namespace

// Nothing is registered yet, because the tables go to the engine that the module is inserted into.
// That step waits for onInsert.
ShapeCastModule::ShapeCastModule() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

// Picks the class whose ID matches from the list of types. The list is separate from the
// interaction table, so a new interaction class has to be added in both places: the table lets the
// engine pair the elements, and this list lets the class be built from its ID. A class that serves
// several pairings, such as PointShapeCastRBInteraction with its six shapes, appears here once.
Item* ShapeCastModule::createInstanceOf(unsigned classID) {
    return createOneOf<ShapeCast, ShapeCastEvent, PointShapeCastElement, SphereShapeCastElement,
                       CapsuleShapeCastElement, BoxShapeCastElement, PointShapeCastRBInteraction,
                       PointShapeCastCharacterInteraction, SphereShapeCastRBSphereInteraction,
                       SphereShapeCastRBCapsuleInteraction, SphereShapeCastRBBoxInteraction,
                       SphereShapeCastRBConvexPolyhedronInteraction,
                       SphereShapeCastRBCustomTriangleMeshInteraction, SphereShapeCastCharacterInteraction,
                       CapsuleShapeCastRBSphereInteraction, CapsuleShapeCastRBCapsuleInteraction,
                       CapsuleShapeCastRBBoxInteraction, CapsuleShapeCastRBConvexPolyhedronInteraction,
                       CapsuleShapeCastRBCustomTriangleMeshInteraction, CapsuleShapeCastCharacterInteraction,
                       BoxShapeCastRBSphereInteraction, BoxShapeCastRBCapsuleInteraction,
                       BoxShapeCastRBBoxInteraction, BoxShapeCastRBConvexPolyhedronInteraction,
                       BoxShapeCastRBCustomTriangleMeshInteraction, BoxShapeCastCharacterInteraction>(
        classID);
}

// Both registrations are needed for casts described in tags: the readers build the cast and its
// elements, and the interactions let those elements hit something. A cast built directly in code
// depends on the interactions alone.
void ShapeCastModule::onInsert() {
    registerInteractions(interactions);
    registerTagReaders();
}

// Mirrors onInsert with the same two tables. A registration added there needs its counterpart
// here, or it would stay behind in the engine after the module has left.
void ShapeCastModule::onRemove() {
    unregisterInteractions(interactions);
    unregisterTagReaders();
}

// Works on the engine that the module is in, so it can be called only between insertion and
// removal.
void ShapeCastModule::registerTagReaders() {
    addTagReaders(getEngine(), tagReaders);
}

void ShapeCastModule::unregisterTagReaders() {
    removeTagReaders(getEngine(), tagReaders);
}

// Covers items that arrive while the module is already inserted, which the single call in onInsert
// cannot have met. The class of the item is not looked at here, so it is left to addTagReaders to
// decide what to do with an item that reads no tags.
void ShapeCastModule::onItemInserted(Item* item) {
    addTagReaders(item, tagReaders);
}

// Takes the readers back from an item that leaves, so that it does not go on using the readers of
// this module elsewhere. It has to name the same table as onItemInserted.
void ShapeCastModule::onItemRemoved(Item* item) {
    removeTagReaders(item, tagReaders);
}

} // namespace vek
