#include "rigidbody/vek_rbelement.h"

#include "rigidbody/vek_laneframe.h"
#include "rigidbody/vek_rbgeometry.h"
#include "rigidbody/vek_rbmaterial.h"
#include "rigidbody/vek_rigidbodymodule.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_aabb.h"
#include "vek_engine.h"
#include "vek_remotedebug.h"

namespace vek {

namespace {

/// Changes a reference that the debugger shows as a child.
template <typename T>
void relink(const RBElement* parent, T*& child, T* replacement) {
    if (child)
        RemoteDebug::removeChild(parent, child);
    child = replacement;
    if (child)
        RemoteDebug::addChild(parent, child);
}

} // namespace

RBElement::RBElement(RBGeometry* geometry, RBMaterial* material, const Frame& localFrame)
    : m_localFrame(localFrame) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, "Frame", m_localFrame);
    setGeometry(geometry);
    setMaterial(material);
}

void RBElement::setGeometry(RBGeometry* geometry) {
    relink(this, m_geometry, geometry);
}

void RBElement::setMaterial(RBMaterial* material) {
    relink(this, m_material, material);
}

void RBElement::setLocalGeometryFrame(const Frame& frame) {
    m_localFrame = frame;
    changeVersion();
    VEK_REPUBLISH(this, "Frame", m_localFrame);
}

Frame RBElement::getGlobalGeometryFrame() const {
    return LaneFrame(getRigidBody()->getFrame()).transformToParent(LaneFrame(m_localFrame)).toFrame();
}

unsigned RBElement::getGeometryClassID() const {
    return RBGeometry::classID();
}

void RBElement::computeBounds(AABB& bounds) {
    const Frame frame = getGlobalGeometryFrame();
    computeBounds(bounds, frame);

    const RigidBody& body = *getRigidBody();
    if (const RigidBodyModule* module = body.getRigidBodyModule()) {
        const Vector halfMotion =
            body.getGlobalPointVelocity(frame.getOrigin()) * (0.5f * body.getEngine()->getTimeStep());
        bounds.setOrigin(bounds.getOrigin() + halfMotion);
        bounds.setExtent(bounds.getExtent() + halfMotion.abs());
        bounds.enlarge(module->getCollisionEpsilon());
    }
}

void RBElement::onRemove() {
    // A handler may take the element away while the step's contacts still name it.
    if (RigidBodyModule* module = getRigidBody()->getRigidBodyModule())
        module->withdrawContactsOf(this);
}

void RBElement::serialize(SerializeOutputAdapter* out) {
    Element::serialize(out);
    out->writeReference(m_geometry);
    out->writeReference(m_material);
    out->writeFrame(m_localFrame);
}

void RBElement::serialize(SerializeInputAdapter* in) {
    Element::serialize(in);
    auto* geometry = in->readRequiredReferenceTo<RBGeometry>();
    auto* material = in->readReferenceTo<RBMaterial>();
    m_localFrame = in->readFrame();
    if (!in->expect(!geometry || geometry->hasCapability(getGeometryClassID())))
        return;

    setGeometry(geometry);
    VEK_PUBLISH(this, "Frame", m_localFrame);
    setMaterial(material);
}

} // namespace vek
