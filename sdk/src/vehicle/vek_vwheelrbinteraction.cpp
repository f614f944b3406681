/*
 * Links one wheel with one rigid body that may be its ground. The wheel's preparation casts a ray
 * through each such pair and keeps the nearest hit, and a hit also refreshes the mixed friction
 * values. In the interact stage the chosen pair alone inserts up to three constraint rows, bounded
 * by the impulses that the wheel reports, so that the ground feels the wheel too. The variant for
 * custom triangle meshes differs in taking its material from the triangle that was hit.
 */
#include "vehicle/vek_vwheelrbinteraction.h"

#include "rigidbody/vek_rbcustomtrianglemeshgeometry.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "vehicle/vek_vehicle.h"
#include "vehicle/vek_vwheel.h"
#include "vehicle/vek_vwheelelement.h"
#include "vehicle/vek_vwheelmaterial.h"
#include "vehicle/vek_vwheelrbcustomtrianglemeshinteraction.h"
#include "vek_profiler.h"

namespace vek {
namespace {

constexpr float unboundedImpulse = std::numeric_limits<float>::max();

// No material counts as three zeros, which still differ from the starting values set in
// `onInsert`.
std::array<float, 3> getNominalValues(const RBMaterial* material) {
    if (!material)
        return {};
    return {material->getNominalStaticFriction(), material->getNominalDynamicFriction(),
            material->getNominalRestitution()};
}

} // namespace

VWheelRBInteraction::VWheelRBInteraction() {
    for (const RBPointConstraint* row : getRows()) {
        RemoteDebug::addChild(this, row, RemoteDebug::detailMask);
        VEK_PUBLISH(row, "Enabled", false, RemoteDebug::detailMask);
    }
}

VWheel* VWheelRBInteraction::getWheel() const {
    // The cast relies on `onInsert` having put the wheel's element first.
    return static_cast<VWheelElement*>(getElement1())->getWheel();
}

void VWheelRBInteraction::onInsert() {
    if (itemCast<VWheelElement>(getElement2()))
        swapElements();
    m_contact = false;
    m_distance = noHit;

    // No real material has these values, so the first hit mixes.
    m_mixedTyreValues.fill(-1);
    // The two fills reset the cached inputs, so values mixed for an earlier pair cannot carry over
    // to this one.
    m_mixedGroundValues.fill(-2);
    m_staticFriction = m_dynamicFriction = m_restitution = 0;
}

void VWheelRBInteraction::onRemove() {
    VWheel* wheel = getWheel();
    // Only the pair that the wheel stands on has something to undo. `forgetGround` also marks the
    // ground as lost, so the next `setGround` reports a change even if it finds no ground.
    if (wheel->getGroundInteraction() != this)
        return;
    wheel->forgetGround();

    // A handler may end the pair between the interact stage and the solve.
    if (RigidBodyModule* module = getRigidBody()->getRigidBodyModule())
        for (RBPointConstraint* row : getRows())
            module->removeConstraint(row);
}

void VWheelRBInteraction::performRaycast() {
    if (castRay())
        mixMaterials(getRBElement()->getMaterial());
}

bool VWheelRBInteraction::castRay() {
    // The result is cleared before the cast, so a miss leaves no distance or geometry data from
    // the step before.
    m_contact = false;
    m_distance = noHit;
    m_geometryData = m_extraGeometryData = 0;

    const VWheel& wheel = *getWheel();
    const RBElement& ground = *getRBElement();
    const Frame groundFrame = ground.getGlobalGeometryFrame();
    // The ray is built in the ground geometry's own space, where the intersection test takes its
    // points, and the normal is turned back into world space at the end.
    const Frame attachment = groundFrame.transformToLocal(wheel.getGlobalAttachmentFrame());
    const float reach = wheel.getRadius() + wheel.getNominalSpringLength();
    const Point from = attachment.getOrigin();
    const Point to = from - attachment.getYAxis() * reach;

    float fraction = 0;
    Direction normal;
    int data = 0;
    int extraData = 0;
    if (!ground.getGeometry()->getLineIntersection(from, to, &fraction, &normal, nullptr, &data, &extraData))
        return false;

    m_contact = true;
    // The distance runs from the attachment point and includes the radius. With a reach of 0.8 a
    // hit at fraction 0.75 lies at 0.6, which for a radius of 0.3 leaves a spring length of 0.3.
    m_distance = reach * fraction;
    // A normal that points along the ray is flipped, so that it faces the wheel whichever side of
    // a surface was hit.
    m_normal = groundFrame.transformToParent(normal.dot(to - from) > 0 ? -normal : normal);
    m_geometryData = data;
    m_extraGeometryData = extraData;
    return true;
}

void VWheelRBInteraction::mixMaterials(const RBMaterial* ground) {
    const RBMaterial* tyre = getWheel()->getMaterial();
    const NominalValues tyreValues = getNominalValues(tyre);
    const NominalValues groundValues = getNominalValues(ground);
    const RigidBodyModule* module = getRigidBody()->getRigidBodyModule();
    // Mixing is skipped while the nominal values of both materials stay the same. Without a module
    // the cached values are left alone, so a later cast tries again.
    if (!module || (tyreValues == m_mixedTyreValues && groundValues == m_mixedGroundValues))
        return;

    m_mixedTyreValues = tyreValues;
    m_mixedGroundValues = groundValues;
    module->getMaterialProperties(tyre, ground, &m_dynamicFriction, &m_staticFriction, &m_restitution);
}

void VWheelRBInteraction::onInteract(float) {
    const ProfilerScope scope(ProfilerTask::VehicleWheelInteraction);
    // Each row is reported as disabled first, and `insertRow` reports those that this step uses as
    // enabled.
    for (const RBPointConstraint* row : getRows())
        VEK_REPUBLISH(row, "Enabled", false, RemoteDebug::detailMask);

    const VWheel& wheel = *getWheel();
    const RigidBody& ground = *getRigidBody();
    // Other bodies under the same wheel may have been hit as well, but only the nearest became its
    // ground.
    if (wheel.getGroundInteraction() != this || !m_contact || !ground.getRigidBodyModule())
        return;
    const Frame attachment = wheel.getGlobalAttachmentFrame();
    const float uprightness = attachment.getYAxis().dot(m_normal);
    // From here on the ground faces the suspension, which keeps the factor on the error below
    // positive.
    if (uprightness <= 0)
        return;

    const Point& contactPoint = wheel.getContactPoint();
    // These rows pass the tyre's grip on to a ground that can move; a ground that is not dynamic
    // gets none.
    if (ground.isDynamic()) {
        insertRow(m_lateralRow, contactPoint, wheel.getSideDirection(), wheel.getLateralMagnitude(), 0);
        // The target is the speed of the rim, so a wheel that rolls without slipping asks for no
        // push.
        insertRow(m_longitudinalRow, contactPoint, wheel.getForwardDirection(),
                  wheel.getLongitudinalMagnitude(), wheel.getRadius() * wheel.getAngularVelocity());
    }

    // What the spring can still give before its minimum length. A distance of 0.35, a radius of
    // 0.3 and a minimum of 0.1 leave -0.05, which at an uprightness of 0.8 becomes an error of
    // -0.04 along the normal.
    const float travelLeft = m_distance - wheel.getRadius() - wheel.getMinimumSpringLength();
    // Past the end of its travel the wheel acts as a hard stop, on any kind of ground and without
    // a bound on the impulse. The stop takes the place of the spring's row, as both use
    // `m_normalRow`.
    if (travelLeft < 0)
        insertRow(m_normalRow, attachment.getOrigin(), m_normal, unboundedImpulse, 0,
                  travelLeft * uprightness);
    else if (ground.isDynamic())
        insertRow(m_normalRow, contactPoint, m_normal, wheel.getSpringMagnitude(), wheel.getSpringTarget());
}

/// The row pushes the chassis along `direction`, and the ground the other way, by between 0 and `impulse`.
void VWheelRBInteraction::insertRow(RBPointConstraint& row, const Point& point, const Direction& direction,
                                    float impulse, float target, float error) {
    RigidBody* ground = getRigidBody();
    row.reset();
    row.setBody1(getWheel()->getVehicle());
    row.setBody2(ground);
    row.setAxis(-direction);
    row.setPoint(point);
    // The sign of the impulse picks the side of the range: 5 allows 0 to 5, and -3 allows -3 to 0.
    row.setMaximumMagnitude(impulse > 0 ? impulse : 0);
    row.setMinimumMagnitude(impulse > 0 ? 0 : impulse);
    row.setTarget(target);
    row.setConstraintError(error);
    ground->getRigidBodyModule()->insertConstraint(&row);
    VEK_REPUBLISH(&row, "Enabled", true, RemoteDebug::detailMask);
}

void VWheelRBCustomTriangleMeshInteraction::onInsert() {
    VWheelRBInteraction::onInsert();
    // Forgets the triangle of an earlier pair, whose number could occur in this mesh too.
    m_mixedTriangle = noTriangle;
}

void VWheelRBCustomTriangleMeshInteraction::performRaycast() {
    // While the ray stays on one triangle the mixed values are kept, which spares the material
    // lookup.
    if (!castRay() || getGeometryData() == m_mixedTriangle)
        return;

    m_mixedTriangle = getGeometryData();
    const RBElement& ground = *getRBElement();
    // The cast is unchecked, so this class may only be paired with elements that have such a mesh.
    const auto& mesh = *static_cast<const RBCustomTriangleMeshGeometry*>(ground.getGeometry());
    const RBMaterial* material = mesh.getTriangleMaterial(static_cast<unsigned>(m_mixedTriangle));
    // A triangle without a material of its own uses that of the whole element.
    mixMaterials(material ? material : ground.getMaterial());
}

} // namespace vek
