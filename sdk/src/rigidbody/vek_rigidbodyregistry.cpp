// What the rigid-body module adds to an engine: its collision detectors, its classes and its scene-file tags.

#include "rigidbody/vek_rigidbodymodule.h"

#include "reader/vek_tagregistration.h"
#include "rigidbody/vek_rbangularconstraint.h"
#include "rigidbody/vek_rbangularjointlimit.h"
#include "rigidbody/vek_rbangularjointlimittagreader.h"
#include "rigidbody/vek_rbangularlinearconstraint.h"
#include "rigidbody/vek_rbangularmotor.h"
#include "rigidbody/vek_rbangularmotortagreader.h"
#include "rigidbody/vek_rbangularspringdamper.h"
#include "rigidbody/vek_rbangularspringdampertagreader.h"
#include "rigidbody/vek_rbballjoint.h"
#include "rigidbody/vek_rbballjointtagreader.h"
#include "rigidbody/vek_rbboxcapsuledetector.h"
#include "rigidbody/vek_rbboxcustomtrianglemeshdetector.h"
#include "rigidbody/vek_rbboxdetector.h"
#include "rigidbody/vek_rbboxelement.h"
#include "rigidbody/vek_rbboxgeometry.h"
#include "rigidbody/vek_rbboxgeometrytagreader.h"
#include "rigidbody/vek_rbboxspheredetector.h"
#include "rigidbody/vek_rbcapsulecustomtrianglemeshdetector.h"
#include "rigidbody/vek_rbcapsuledetector.h"
#include "rigidbody/vek_rbcapsuleelement.h"
#include "rigidbody/vek_rbcapsulegeometry.h"
#include "rigidbody/vek_rbcapsulegeometrytagreader.h"
#include "rigidbody/vek_rbcapsulespheredetector.h"
#include "rigidbody/vek_rbcontactconstraint.h"
#include "rigidbody/vek_rbconvexpolyhedroncapsuledetector.h"
#include "rigidbody/vek_rbconvexpolyhedroncustomtrianglemeshdetector.h"
#include "rigidbody/vek_rbconvexpolyhedrondetector.h"
#include "rigidbody/vek_rbconvexpolyhedronelement.h"
#include "rigidbody/vek_rbconvexpolyhedrongeometry.h"
#include "rigidbody/vek_rbconvexpolyhedrongeometrytagreader.h"
#include "rigidbody/vek_rbconvexpolyhedronspheredetector.h"
#include "rigidbody/vek_rbcustomtrianglemeshelement.h"
#include "rigidbody/vek_rbelementtagreader.h"
#include "rigidbody/vek_rbfixedjoint.h"
#include "rigidbody/vek_rbfixedjointtagreader.h"
#include "rigidbody/vek_rbfixedorientationjoint.h"
#include "rigidbody/vek_rbfixedorientationjointtagreader.h"
#include "rigidbody/vek_rbheightfieldelement.h"
#include "rigidbody/vek_rbheightfieldgeometry.h"
#include "rigidbody/vek_rbheightfieldgeometrytagreader.h"
#include "rigidbody/vek_rbhingejoint.h"
#include "rigidbody/vek_rbhingejointtagreader.h"
#include "rigidbody/vek_rblinearconstraint.h"
#include "rigidbody/vek_rblinearjointlimit.h"
#include "rigidbody/vek_rblinearjointlimittagreader.h"
#include "rigidbody/vek_rblinearmotor.h"
#include "rigidbody/vek_rblinearmotortagreader.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rbmaterialinteractiontagreader.h"
#include "rigidbody/vek_rbmaterialtagreader.h"
#include "rigidbody/vek_rbpointconstraint.h"
#include "rigidbody/vek_rbprismaticjoint.h"
#include "rigidbody/vek_rbprismaticjointtagreader.h"
#include "rigidbody/vek_rbslidingjoint.h"
#include "rigidbody/vek_rbslidingjointtagreader.h"
#include "rigidbody/vek_rbspherecustomtrianglemeshdetector.h"
#include "rigidbody/vek_rbsphereelement.h"
#include "rigidbody/vek_rbspheregeometry.h"
#include "rigidbody/vek_rbspheregeometrytagreader.h"
#include "rigidbody/vek_rbspherespheredetector.h"
#include "rigidbody/vek_rbspringdamper.h"
#include "rigidbody/vek_rbspringdampertagreader.h"
#include "rigidbody/vek_rbtrianglemeshelement.h"
#include "rigidbody/vek_rbtrianglemeshgeometry.h"
#include "rigidbody/vek_rbtrianglemeshgeometrytagreader.h"
#include "rigidbody/vek_rigidbody.h"
#include "rigidbody/vek_rigidbodytagreader.h"

namespace vek {

namespace {

// Triangle sources never collide with each other.
constexpr InteractionRegistration detectors[] = {
    interactionBetween<RBSphereSphereDetector>(ElementId::Sphere, ElementId::Sphere),
    interactionBetween<RBSphereCustomTriangleMeshDetector>(ElementId::Sphere, ElementId::HeightField),
    interactionBetween<RBSphereCustomTriangleMeshDetector>(ElementId::Sphere, ElementId::TriangleMesh),
    interactionBetween<RBSphereCustomTriangleMeshDetector>(ElementId::Sphere, ElementId::CustomTriangleMesh),
    interactionBetween<RBConvexPolyhedronSphereDetector>(ElementId::Sphere, ElementId::ConvexPolyhedron),
    interactionBetween<RBConvexPolyhedronDetector>(ElementId::ConvexPolyhedron, ElementId::ConvexPolyhedron),
    interactionBetween<RBConvexPolyhedronDetector>(ElementId::Box, ElementId::ConvexPolyhedron),
    interactionBetween<RBConvexPolyhedronCustomTriangleMeshDetector>(ElementId::ConvexPolyhedron,
                                                                     ElementId::HeightField),
    interactionBetween<RBConvexPolyhedronCustomTriangleMeshDetector>(ElementId::ConvexPolyhedron,
                                                                     ElementId::TriangleMesh),
    interactionBetween<RBConvexPolyhedronCustomTriangleMeshDetector>(ElementId::ConvexPolyhedron,
                                                                     ElementId::CustomTriangleMesh),
    interactionBetween<RBCapsuleDetector>(ElementId::Capsule, ElementId::Capsule),
    interactionBetween<RBConvexPolyhedronCapsuleDetector>(ElementId::Capsule, ElementId::ConvexPolyhedron),
    interactionBetween<RBCapsuleSphereDetector>(ElementId::Capsule, ElementId::Sphere),
    interactionBetween<RBCapsuleCustomTriangleMeshDetector>(ElementId::Capsule, ElementId::HeightField),
    interactionBetween<RBCapsuleCustomTriangleMeshDetector>(ElementId::Capsule, ElementId::TriangleMesh),
    interactionBetween<RBCapsuleCustomTriangleMeshDetector>(ElementId::Capsule,
                                                            ElementId::CustomTriangleMesh),
    interactionBetween<RBBoxDetector>(ElementId::Box, ElementId::Box),
    interactionBetween<RBBoxCapsuleDetector>(ElementId::Box, ElementId::Capsule),
    interactionBetween<RBBoxSphereDetector>(ElementId::Box, ElementId::Sphere),
    interactionBetween<RBBoxCustomTriangleMeshDetector>(ElementId::Box, ElementId::HeightField),
    interactionBetween<RBBoxCustomTriangleMeshDetector>(ElementId::Box, ElementId::TriangleMesh),
    interactionBetween<RBBoxCustomTriangleMeshDetector>(ElementId::Box, ElementId::CustomTriangleMesh),
};

constexpr TagRegistration tagReaders[] = {
    {"/rbmaterial", newTagReader<RBMaterialTagReader>},
    {"/rbmaterialinteraction", newTagReader<RBMaterialInteractionTagReader>},
    {"/rbspheregeometry", newTagReader<RBSphereGeometryTagReader>},
    {"/rbconvexpolyhedrongeometry", newTagReader<RBConvexPolyhedronGeometryTagReader>},
    {"/rbheightfieldgeometry", newTagReader<RBHeightFieldGeometryTagReader>},
    {"/rbtrianglemeshgeometry", newTagReader<RBTriangleMeshGeometryTagReader>},
    {"/rigidbody", newTagReader<RigidBodyTagReader>},
    {"/rbelement", newTagReader<RBElementTagReader>},
    {"/rbballjoint", newTagReader<RBBallJointTagReader>},
    {"/rbslidingjoint", newTagReader<RBSlidingJointTagReader>},
    {"/rbhingejoint", newTagReader<RBHingeJointTagReader>},
    {"/rbangularjointlimit", newTagReader<RBAngularJointLimitTagReader>},
    {"/rblinearjointlimit", newTagReader<RBLinearJointLimitTagReader>},
    {"/rbangularmotor", newTagReader<RBAngularMotorTagReader>},
    {"/rblinearmotor", newTagReader<RBLinearMotorTagReader>},
    {"/rbangularspringdamper", newTagReader<RBAngularSpringDamperTagReader>},
    {"/rbspringdamper", newTagReader<RBSpringDamperTagReader>},
    {"/rbprismaticjoint", newTagReader<RBPrismaticJointTagReader>},
    {"/rbfixedjoint", newTagReader<RBFixedJointTagReader>},
    {"/rbfixedorientationjoint", newTagReader<RBFixedOrientationJointTagReader>},
    {"/rbcapsulegeometry", newTagReader<RBCapsuleGeometryTagReader>},
    {"/rbboxgeometry", newTagReader<RBBoxGeometryTagReader>},
};

} // namespace

Item* RigidBodyModule::createInstanceOf(unsigned classID) {
    // clang-format off
    return createOneOf<
        RigidBody,
        RBMaterial,
        RBContactConstraint,
        RBPointConstraint,
        RBLinearConstraint,
        RBAngularConstraint,
        RBAngularLinearConstraint,
        RBSphereGeometry,
        RBSphereElement,
        RBCapsuleGeometry,
        RBCapsuleElement,
        RBBoxGeometry,
        RBBoxElement,
        RBConvexPolyhedronGeometry,
        RBConvexPolyhedronElement,
        RBHeightFieldGeometry,
        RBHeightFieldElement,
        RBTriangleMeshGeometry,
        RBTriangleMeshElement,
        RBCustomTriangleMeshElement,
        RBBallJoint,
        RBFixedJoint,
        RBFixedOrientationJoint,
        RBHingeJoint,
        RBSlidingJoint,
        RBPrismaticJoint,
        RBAngularJointLimit,
        RBLinearJointLimit,
        RBAngularMotor,
        RBLinearMotor,
        RBSpringDamper,
        RBAngularSpringDamper
    >(classID);
    // clang-format on
}

void RigidBodyModule::registerDetectors() {
    registerInteractions(detectors);
}

void RigidBodyModule::unregisterDetectors() {
    unregisterInteractions(detectors);
}

void RigidBodyModule::registerTagReaders() {
    addTagReaders(getEngine(), tagReaders);
}

void RigidBodyModule::unregisterTagReaders() {
    removeTagReaders(getEngine(), tagReaders);
}

void RigidBodyModule::onItemInserted(Item* item) {
    addTagReaders(item, tagReaders);
    adopt(item);
}

void RigidBodyModule::onItemRemoved(Item* item) {
    removeTagReaders(item, tagReaders);
    release(item);
    // Again, for a host's body whose `onRemove` does not call its base. A module that leaves releases its
    // bodies too, but keeps their events: the bodies stay in the engine.
    if (const auto* body = itemCast<RigidBody>(item))
        body->dropQueuedMotionEvents(getEngine());
}

} // namespace vek
