/*
 * Builds a rigid body from attributes, a frame and elements. Most values wait in members until
 * onEnd writes them to the body, while elements are inserted as soon as their tag ends. The body
 * itself comes from a clone in startFrom when 'ref' names one, otherwise from the first call of
 * getBody. An empty m_inertiaTensor means that the tensor is computed from the finished body.
 */
#include "rigidbody/vek_rigidbodytagreader.h"

#include "reader/vek_frametagreader.h"
#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rbutil.h"
#include "rigidbody/vek_rigidbody.h"

namespace vek {

void RigidBodyTagReader::onAttribute(const String& name, bool value) {
    if (name == "active")
        m_active = value;
    else if (name == "dynamic")
        m_dynamic = value;
}

void RigidBodyTagReader::onAttribute(const String& name, float value) {
    if (name == "mass")
        readNotNegative(name, value, m_mass);
    else if (name == "type")
        readType(name, value, m_type);
    else if (float moment = 0; name == "inertia" && readNumber(name, value, moment))
        m_inertiaTensor = InertiaTensor(moment, moment, moment);
}

void RigidBodyTagReader::onAttribute(const String& name, int count, const float* values) {
    if (name == "velocity")
        readTuple(name, count, values, m_velocity);
    else if (name == "angularvelocity")
        readTuple(name, count, values, m_angularVelocity);
    else if (name == "inertia")
        readInertia(name, count, values);
}

void RigidBodyTagReader::readInertia(const String& name, int count, const float* values) {
    // Any count above 3 is checked against 6, so four or five numbers go to requireNumbers instead
    // of being passed over.
    if (count == 3 && requireNumbers(name, count, values, 3))
        m_inertiaTensor = InertiaTensor(values[0], values[1], values[2]);
    else if (count > 3 && requireNumbers(name, count, values, 6))
        m_inertiaTensor = InertiaTensor(values[0], values[1], values[2], values[3], values[4], values[5]);
}

void RigidBodyTagReader::onAttribute(const String& name, const String& value) {
    if (name == "ref")
        startFrom(find<RigidBody>(value));
    else if (name == "inertia" && value == "auto")
        m_inertiaTensor.reset();
    else if (name == "inertia" && value == "infinite")
        m_inertiaTensor = InertiaTensor();
    ItemTagReader::onAttribute(name, value);
}

void RigidBodyTagReader::startFrom(RigidBody* original) {
    if (!original)
        return;
    m_body = holdItem(static_cast<RigidBody*>(original->clone()));
    if (!m_body) {
        fail("The body in 'ref' cannot be copied");
        return;
    }
    // These overwrite what earlier attributes set, so 'ref' has to come before the attributes that
    // are meant to change the copy: a mass of 5 given before 'ref' is lost, one given after it
    // stays.
    m_mass = m_body->getMass();
    m_frame = m_body->getFrame();
    m_dynamic = m_body->isDynamic();
    m_active = m_body->isActive();
    m_type = m_body->getType();
    // A tensor emptied by the value "auto" stays empty, so it is still computed instead of copied.
    if (m_inertiaTensor)
        m_inertiaTensor = m_body->getInertiaTensor();
}

RigidBody& RigidBodyTagReader::getBody() {
    if (!m_body)
        m_body = holdItem(VEK_NEW RigidBody());
    return *m_body;
}

void RigidBodyTagReader::onChildBegin(const String&, TagReader*) {
    getBody(); // A host's child reader may ask for it.
}

void RigidBodyTagReader::onChildEnd(const String& name, TagReader* child) {
    if (const auto* frame = readerCast<FrameTagReader>(child)) {
        m_frame = frame->getFrame();
    } else if (name == "rbelement") {
        // release hands the element over to the body, which must have it before onEnd computes the
        // inertia.
        if (auto element = takeItem<RBElement>(name, child))
            getBody().insertElement(element.release());
    }
    ItemTagReader::onChildEnd(name, child);
}

void RigidBodyTagReader::onEnd() {
    RigidBody& body = getBody();
    insertItem();
    body.setDynamic(m_dynamic);
    // A body that is not dynamic is set inactive even if 'active' is true.
    body.setActive(m_active && m_dynamic);
    body.setFrame(getOutputFrame().transformToParent(m_frame));
    body.setMass(m_mass);
    body.setType(m_type);
    body.setVelocity(m_velocity, false);
    body.setAngularVelocity(m_angularVelocity, false);
    // Comes after the elements, mass and frame are in place, because computeInertiaTensor gets
    // nothing but the body to work from.
    if (m_inertiaTensor)
        body.setInertiaTensor(*m_inertiaTensor);
    else
        RBUtil::computeInertiaTensor(&body);
    ItemTagReader::onEnd();
}

} // namespace vek
