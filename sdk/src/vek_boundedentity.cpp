#include "vek_boundedentity.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_engine.h"
#include "vek_itemwatch.h"
#include "vek_remotedebug.h"

namespace vek {

BoundedEntity::~BoundedEntity() {
    while (Element* element = m_elements.getFirst()) {
        const bool owned = !element->m_tie.handedBack;
        removeElement(element);
        if (owned)
            delete element;
    }
}

void BoundedEntity::serialize(SerializeOutputAdapter* out) {
    Entity::serialize(out);
    out->writeUInt32(m_elements.getCount());
    for (Element* element : m_elements)
        out->writeReferenceInline(element);
}

void BoundedEntity::serialize(SerializeInputAdapter* in) {
    Entity::serialize(in);
    for (unsigned left = in->readCount(SerializeInputAdapter::minimumReferenceSize); left > 0; --left) {
        Element* element = in->readInline<Element>();
        if (!in->expect(element && element->canBelongTo(*this))) {
            delete element;
            return;
        }
        insertElement(element);
    }
}

void BoundedEntity::insertElement(Element* element) {
    RemoteDebug::addChild(this, element);
    m_elements.append(element);
    element->m_tie.owner = this;
    if (!isInsertedIntoEngine())
        return;

    const ItemWatch watch(this);
    getEngine()->onElementInserted(element);
    if (watch.wasDeleted())
        return;
    invalidateBounds();
    onElementInserted();
    if (!watch.wasDeleted())
        changeVersion();
}

void BoundedEntity::removeElement(Element* element) {
    RemoteDebug::removeChild(this, element);
    if (isInsertedIntoEngine()) {
        // A handler may finish the job, by removing the element itself or by deleting this entity.
        element->m_tie.handedBack = true;
        const ItemWatch watch(element);
        const auto isFinished = [&] { return watch.wasDeleted() || !element->m_tie.handedBack; };

        getEngine()->onElementRemoved(element);
        if (isFinished())
            return;
        invalidateBounds();
        onElementRemoved();
        if (isFinished())
            return;
        changeVersion();
    }
    m_elements.remove(element);
    element->m_tie.owner = nullptr;
    element->m_tie.handedBack = false;
}

bool BoundedEntity::canInteractWith(BoundedEntity* other) {
    return isInsertedIntoEngine() && getEngine()->canInteract(this, other);
}

void BoundedEntity::listForBoundsRefresh() {
    getEngine()->invalidateBounds(this);
    m_boundsInvalid = true;
}

void BoundedEntity::reportChangedBounds() {
    for (Element* element : m_elements)
        if (element->isInBroadPhase() && element->updateBounds())
            getEngine()->makeElementDirty(element);
    m_boundsInvalid = false;
}

} // namespace vek
