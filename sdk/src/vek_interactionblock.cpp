/*
 * Describes a blocked pair, in which each side is an element, an entity or a type. The block's
 * kind decides through one table what each side holds, and serializing, sorting, counting and
 * finding owners all consult it before they read a feature. Pairs of like features are kept in a
 * fixed order.
 */
#include "vek_interactionblock.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "serialize/vek_serializeutils.h"
#include "vek_boundedentity.h"
#include "vek_remotedebug.h"

#include <iterator>
#include <utility>

namespace vek {
namespace {

using Feature = InteractionBlock::Feature;

enum class Sort { Element, Entity, Type };

/// What the two features of each kind of block are.
constexpr Sort sortsByKind[][2] = {
    {Sort::Element, Sort::Element}, {Sort::Element, Sort::Entity}, {Sort::Element, Sort::Type},
    {Sort::Entity, Sort::Entity},   {Sort::Entity, Sort::Type},    {Sort::Type, Sort::Type},
};

constexpr unsigned sides[] = {0, 1};

// The kind's value is the row, so the table must follow the order of Kind. ElementType, for
// instance, gives Element for side 0 and Type for side 1.
Sort sortOf(InteractionBlock::Kind kind, unsigned side) {
    return sortsByKind[static_cast<unsigned>(kind)][side];
}

void writeFeature(SerializeOutputAdapter* out, Sort sort, Feature feature) {
    if (sort == Sort::Element)
        SerializeUtils::writeElementReference(out, feature.getElement());
    else if (sort == Sort::Entity)
        out->writeReference(feature.getEntity());
    else
        out->writeUInt32(feature.getType());
}

// Must mirror writeFeature branch by branch.
Feature readFeature(SerializeInputAdapter* in, Sort sort) {
    if (sort == Sort::Type)
        return Feature(in->readUInt32());
    if (sort == Sort::Entity)
        return Feature(in->readRequiredReferenceTo<BoundedEntity>());
    const Element* element = SerializeUtils::readElementReference(in);
    // A missing element is accepted only when cloning. The feature may then hold null, which is
    // why counting and getOwner test for it.
    in->expect(element || in->isCloningAdapter());
    return Feature(element);
}

// Serves elements and entities alike, and passes over null.
template <typename Blocked>
void count(Blocked* blocked, bool inserted) {
    if (blocked && inserted)
        blocked->addInteractionBlock();
    else if (blocked)
        blocked->subtractInteractionBlock();
}

} // namespace

InteractionBlock::InteractionBlock(Element* element1, Element* element2)
    : InteractionBlock(Kind::ElementElement, Feature(element1), Feature(element2)) {}

InteractionBlock::InteractionBlock(Element* element, BoundedEntity* entity)
    : InteractionBlock(Kind::ElementEntity, Feature(element), Feature(entity)) {}

InteractionBlock::InteractionBlock(Element* element, unsigned type)
    : InteractionBlock(Kind::ElementType, Feature(element), Feature(type)) {}

InteractionBlock::InteractionBlock(BoundedEntity* entity1, BoundedEntity* entity2)
    : InteractionBlock(Kind::EntityEntity, Feature(entity1), Feature(entity2)) {}

InteractionBlock::InteractionBlock(BoundedEntity* entity, unsigned type)
    : InteractionBlock(Kind::EntityType, Feature(entity), Feature(type)) {}

InteractionBlock::InteractionBlock(unsigned type1, unsigned type2)
    : InteractionBlock(Kind::TypeType, Feature(type1), Feature(type2)) {}

InteractionBlock::InteractionBlock(Kind kind, Feature feature1, Feature feature2)
    : m_kind(kind), m_features{feature1, feature2} {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    sortFeatures();
}

void InteractionBlock::serialize(SerializeOutputAdapter* out) {
    Item::serialize(out);
    // The kind goes first, since the reader needs it to know how to read the features.
    out->writeUInt8(static_cast<std::uint8_t>(m_kind));
    for (unsigned side : sides)
        writeFeature(out, sortOf(m_kind, side), m_features[side]);
}

void InteractionBlock::serialize(SerializeInputAdapter* in) {
    Item::serialize(in);
    const std::uint8_t kind = in->readUInt8();
    // Checked before it is cast and used as a row: with six rows, 0 to 5 pass and 6 is refused. On
    // refusal the block keeps its previous kind and features.
    if (!in->expect(kind < std::size(sortsByKind)))
        return;
    m_kind = static_cast<Kind>(kind);
    for (unsigned side : sides)
        m_features[side] = readFeature(in, sortOf(m_kind, side));
    // The stored order is that of the writer's addresses.
    sortFeatures();
}

// Makes (a, b) and (b, a) the same pair: words 7 and 3 are stored as 3 and 7. Mixed kinds are left
// alone, because there the side tells what the feature is.
void InteractionBlock::sortFeatures() {
    if (sortOf(m_kind, 0) == sortOf(m_kind, 1) && m_features[1].getWord() < m_features[0].getWord())
        std::swap(m_features[0], m_features[1]);
}

// Calls with true and false must balance, or the features' counts drift. Types carry no count. If
// both sides are the same element, it is counted twice, and taken off twice as well.
void InteractionBlock::countInFeatures(bool inserted) const {
    for (unsigned side : sides) {
        if (sortOf(m_kind, side) == Sort::Element)
            count(m_features[side].getElement(), inserted);
        else if (sortOf(m_kind, side) == Sort::Entity)
            count(m_features[side].getEntity(), inserted);
    }
}

// Null for a type, for a missing element and for an element that belongs to no bounded entity.
BoundedEntity* InteractionBlock::getOwner(unsigned side) const {
    const Feature& feature = m_features[side];
    if (sortOf(m_kind, side) == Sort::Element)
        return feature.getElement() ? feature.getElement()->getBoundedEntity() : nullptr;
    return sortOf(m_kind, side) == Sort::Entity ? feature.getEntity() : nullptr;
}

} // namespace vek
