/*
 * Builds an interaction block from two participants, each given as a named object or as a type.
 * The attributes are only collected at first; `onEnd` looks the objects up, picks the constructor
 * that fits what they turn out to be, and inserts the result.
 */
#include "reader/vek_interactionblocktagreader.h"

#include "vek_boundedentity.h"
#include "vek_element.h"
#include "vek_interactionblock.h"

namespace vek {
namespace {

/// Blocks `object` against `other`, if it is an element or a bounded entity.
template <typename Other>
InteractionBlock* blockAgainst(Item* object, Other other) {
    if (Element* element = itemCast<Element>(object))
        return VEK_NEW InteractionBlock(element, other);
    if (BoundedEntity* entity = itemCast<BoundedEntity>(object))
        return VEK_NEW InteractionBlock(entity, other);
    return nullptr;
}

// Tries the second object as a bounded entity before the first. By the last step neither is one,
// so only two elements can still form a block.
InteractionBlock* blockBetween(Item* first, Item* second) {
    if (BoundedEntity* entity = itemCast<BoundedEntity>(second))
        return blockAgainst(first, entity);
    if (BoundedEntity* entity = itemCast<BoundedEntity>(first))
        return blockAgainst(second, entity);

    Element* firstElement = itemCast<Element>(first);
    Element* secondElement = itemCast<Element>(second);
    return firstElement && secondElement ? VEK_NEW InteractionBlock(firstElement, secondElement) : nullptr;
}

} // namespace

void InteractionBlockTagReader::onAttribute(const String& name, const String& value) {
    if (name == "object" || name == "object1")
        m_object1 = value;
    else if (name == "object2")
        m_object2 = value;
    ItemTagReader::onAttribute(name, value);
}

void InteractionBlockTagReader::onAttribute(const String& name, float value) {
    // `emplace` fills the optional before the value is read, so the type counts as given in
    // `makeBlock` whatever `readType` makes of it.
    if (name == "type" || name == "type1")
        readType(name, value, m_type1.emplace());
    else if (name == "type2")
        readType(name, value, m_type2.emplace());
}

void InteractionBlockTagReader::onEnd() {
    if (InteractionBlock* block = makeBlock())
        insertItem(block);
    // Comes after the insertion because the base class passes `getItem()` on with the user data.
    ItemTagReader::onEnd();
}

InteractionBlock* InteractionBlockTagReader::makeBlock() {
    // Exactly two of the four must be given: three attributes yield no block, and neither does
    // `object1` with `type2`, which no case below accepts.
    if (m_object1.has_value() + m_object2.has_value() + m_type1.has_value() + m_type2.has_value() != 2)
        return nullptr;
    if (m_type1 && m_type2)
        return VEK_NEW InteractionBlock(*m_type1, *m_type2);
    if (m_object1 && m_type1)
        return blockAgainst(find(*m_object1), *m_type1);
    if (m_object1 && m_object2) {
        // A statement of its own fixes the order of the two lookups, which C++ leaves open between
        // function arguments.
        Item* first = find(*m_object1);
        return blockBetween(first, find(*m_object2));
    }
    return nullptr;
}

} // namespace vek
