#include "serialize/vek_serializeutils.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_boundedentity.h"
#include "vek_element.h"

namespace vek {
namespace {

constexpr std::uint32_t noPosition = 0xFFFFFFFF;

std::uint32_t positionOf(const Element* element, const BoundedEntity& owner) {
    std::uint32_t position = 0;
    for (const Element* candidate : owner.getElements()) {
        if (candidate == element)
            return position;
        ++position;
    }
    return noPosition;
}

Element* elementAt(std::uint32_t position, const BoundedEntity& owner) {
    for (Element* element : owner.getElements())
        if (position-- == 0)
            return element;
    return nullptr;
}

} // namespace

void SerializeUtils::writeElementReference(SerializeOutputAdapter* out, Element* element) {
    BoundedEntity* owner = element ? element->getBoundedEntity() : nullptr;
    out->writeReference(owner);
    out->writeUInt32(owner ? positionOf(element, *owner) : noPosition);
}

Element* SerializeUtils::readElementReference(SerializeInputAdapter* in) {
    const BoundedEntity* owner = in->readReferenceTo<BoundedEntity>();
    const std::uint32_t position = in->readUInt32();
    return owner && !in->hasFailed() ? elementAt(position, *owner) : nullptr;
}

} // namespace vek
