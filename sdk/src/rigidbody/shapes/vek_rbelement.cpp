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

#include <cstring>
#include <limits>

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

/// Four coordinates of a frame, from coordinate `4 * group` on: its base comes row by row, then its origin.
Float4 loadCoordinates(const Frame& frame, int group) {
    static_assert(sizeof(Matrix) == 9 * sizeof(float) && sizeof(Frame) >= 12 * sizeof(float));
    Float4 coordinates;
    std::memcpy(&coordinates, reinterpret_cast<const char*>(&frame) + group * sizeof(coordinates),
                sizeof(coordinates));
    return coordinates;
}

/// In value: a zero of either sign will do.
bool isIdentity(const Frame& frame) {
    const Float4 identity{1, 0, 0, 0}; // A row of the base and the start of the next, then the origin.
    return toBits((loadCoordinates(frame, 0) == identity) & (loadCoordinates(frame, 1) == identity) &
                  (loadCoordinates(frame, 2) == identity)) == 0xF;
}

/// Whether a product with the identity gives the frame back to the bit. Each coordinate of the product is
/// the coordinate times 1, plus terms of the others times 0, which are zeros if the others are finite; only a
/// zero can take a different sign from them. A subnormal is left out too: a processor set to flush results
/// would flush its product.
bool survivesIdentity(const Frame& frame) {
    const auto isNormal = [&](int group) {
        const Float4 size = abs(loadCoordinates(frame, group));
        return toBits((size >= std::numeric_limits<float>::min()) & (size <= maxFloat)) == 0xF;
    };
    // An unturned body, or one turned about an axis of the world, has zeros in its first row and fails at
    // once.
    return isNormal(0) && isNormal(1) && isNormal(2);
}

} // namespace

RBElement::RBElement(RBGeometry* geometry, RBMaterial* material, const Frame& localFrame) {
    setLocalFrame(localFrame);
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

void RBElement::setLocalFrame(const Frame& frame) {
    m_localFrame = frame;
    m_atBodyFrame = isIdentity(frame);
}

void RBElement::setLocalGeometryFrame(const Frame& frame) {
    setLocalFrame(frame);
    changeVersion();
    VEK_REPUBLISH(this, "Frame", m_localFrame);
}

Frame RBElement::getGlobalGeometryFrame() const {
    // Most elements sit at the origin of their bodies, and detectors ask for this several times a step. A
    // body frame without zero coordinates is given back as it is; others take the product.
    const Frame& bodyFrame = getRigidBody()->getFrame();
    if (m_atBodyFrame && survivesIdentity(bodyFrame)) {
        const Point& origin = bodyFrame.getOrigin();
        return {bodyFrame.getBase(), Point(origin.getX(), origin.getY(), origin.getZ())};
    }
    return LaneFrame(bodyFrame).transformToParent(LaneFrame(m_localFrame)).toFrame();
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
    setLocalFrame(in->readFrame());
    if (!in->expect(!geometry || geometry->hasCapability(getGeometryClassID())))
        return;

    setGeometry(geometry);
    VEK_PUBLISH(this, "Frame", m_localFrame);
    setMaterial(material);
}

} // namespace vek
