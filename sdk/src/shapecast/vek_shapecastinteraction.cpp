/*
 * Joins a cast element with another element and remembers a miss, so that a resting pair need not
 * be cast again.
 */
#include "shapecast/vek_shapecastinteraction.h"

#include "vek_remotedebug.h"

namespace vek {

ShapeCastInteraction::ShapeCastInteraction() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    publishPotentialContact(true);
}

void ShapeCastInteraction::publishPotentialContact(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Potential Contact", m_potentialContact);
}

void ShapeCastInteraction::onInsert() {
    // The other methods take element 1 as the cast's and entity 2 as the one that may be hit.
    if (!itemCast<ShapeCastElement>(getElement1()))
        swapElements();
    m_potentialContact = true;
    publishPotentialContact(false);
}

void ShapeCastInteraction::onInteract(float) {
    if (getEntity2()->isActive() || getCastElement().getShapeCast()->isDirty())
        m_potentialContact = true;
    publishPotentialContact(false);
}

bool ShapeCastInteraction::cast(float limit, float* length, Point* point, Direction* normal,
                                std::intptr_t* data1, int* data2, int* data3, bool force) {
    // A miss up to 4 also answers for 3, but a limit of 6 needs a new cast. A hit leaves the flag
    // set, so true is returned only with freshly computed outputs.
    if (m_potentialContact || force || limit > m_lastLimit) {
        m_potentialContact = forceCast(limit, length, point, normal, data1, data2, data3);
        m_lastLimit = limit;
    }
    publishPotentialContact(false);
    return m_potentialContact;
}

} // namespace vek
