#include "vek_elementinteraction.h"

#include "serialize/vek_serializeutils.h"
#include "vek_remotedebug.h"

namespace vek {

ElementInteraction::ElementInteraction(Element* element1, Element* element2)
    : m_element1(element1), m_element2(element2) {
    RemoteDebug::createObject(this, DebugObjectType::Interaction, className());
    publish(true);
    for (const Element* element : {element1, element2})
        if (element)
            RemoteDebug::addChild(element, this);
}

void ElementInteraction::serialize(SerializeOutputAdapter* out) {
    Item::serialize(out);
    SerializeUtils::writeElementReference(out, m_element1);
    SerializeUtils::writeElementReference(out, m_element2);
}

void ElementInteraction::serialize(SerializeInputAdapter* in) {
    Item::serialize(in);
    m_element1 = SerializeUtils::readElementReference(in);
    m_element2 = SerializeUtils::readElementReference(in);
    publish(false);
}

void ElementInteraction::setElement1(Element* element) {
    replaceElement(m_element1, element, "Element 1");
}

void ElementInteraction::setElement2(Element* element) {
    replaceElement(m_element2, element, "Element 2");
}

void ElementInteraction::replaceElement(Element*& slot, Element* element, const char* label) {
    if (slot)
        RemoteDebug::removeChild(slot, this);
    slot = element;
    if (element)
        RemoteDebug::addChild(element, this);
    VEK_REPUBLISH(this, label, element);
}

void ElementInteraction::publish(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Element 1", m_element1);
    VEK_WRITE_PARAMETER(this, first, "Element 2", m_element2);
}

} // namespace vek
