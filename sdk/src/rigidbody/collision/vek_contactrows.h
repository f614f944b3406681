#pragma once

#include "rigidbody/vek_rigidbody.h"
#include "rigidbody/vek_rigidbodymodule.h"

namespace vek {

/// Gives a contact row the friction and restitution of a pair of materials.
inline void mixMaterials(RBContactConstraint& contact, const RigidBodyModule& module,
                         const RBMaterial* material1, const RBMaterial* material2) {
    float dynamicFriction = 0;
    float staticFriction = 0;
    float restitution = 0;
    module.getMaterialProperties(material1, material2, &dynamicFriction, &staticFriction, &restitution);
    contact.setStaticFriction(staticFriction);
    contact.setDynamicFriction(dynamicFriction);
    contact.setRestitution(restitution);
}

/// Takes a row out of the step under way, in case a handler ends its pair between the detection and the
/// solve.
inline void withdrawContact(RBContactConstraint* contact) {
    if (RigidBodyModule* module = contact->getBody1()->getRigidBodyModule())
        module->removeConstraint(contact);
}

/// Returns a row, which is in no step, to its module's pool; or deletes it if the module has gone.
inline void recycleContact(RBContactConstraint* contact) {
    if (RigidBodyModule* module = contact->getBody1()->getRigidBodyModule())
        module->destroyContactConstraint(contact);
    else
        delete contact;
}

} // namespace vek
