/*
 * Holds two friction values and a restitution, and mirrors changes to the remote debugger. The
 * constructor registers the object and publishes all three values; afterwards a setter republishes
 * the one value it changed, and reading from a stream republishes all three.
 */
#include "rigidbody/vek_rbmaterial.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_remotedebug.h"

namespace vek {

RBMaterial::RBMaterial(float staticFriction, float dynamicFriction, float restitution)
    : m_staticFriction(staticFriction), m_dynamicFriction(dynamicFriction), m_restitution(restitution) {
    // Comes before publish, whose parameters belong to this debug object.
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    publish(true);
}

void RBMaterial::publish(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Nominal static friction", m_staticFriction);
    VEK_WRITE_PARAMETER(this, first, "Nominal dynamic friction", m_dynamicFriction);
    VEK_WRITE_PARAMETER(this, first, "Nominal restitution", m_restitution);
}

void RBMaterial::setNominalStaticFriction(float friction) {
    m_staticFriction = friction;
    VEK_REPUBLISH(this, "Nominal static friction", friction);
}

void RBMaterial::setNominalDynamicFriction(float friction) {
    m_dynamicFriction = friction;
    VEK_REPUBLISH(this, "Nominal dynamic friction", friction);
}

void RBMaterial::setNominalRestitution(float restitution) {
    m_restitution = restitution;
    VEK_REPUBLISH(this, "Nominal restitution", restitution);
}

void RBMaterial::serialize(SerializeOutputAdapter* out) {
    Item::serialize(out);
    // Dynamic friction goes before static, the reverse of the constructor's order. The reader
    // below does the same; changing one side alone would swap the two values.
    out->writeReal(m_dynamicFriction);
    out->writeReal(m_staticFriction);
    out->writeReal(m_restitution);
}

void RBMaterial::serialize(SerializeInputAdapter* in) {
    Item::serialize(in);
    m_dynamicFriction = in->readReal();
    m_staticFriction = in->readReal();
    m_restitution = in->readReal();
    // False, because the constructor has already published these parameters once.
    publish(false);
}

} // namespace vek
