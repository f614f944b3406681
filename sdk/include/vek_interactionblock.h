#pragma once

#include "vek_item.h"

#include <cstdint>

namespace vek {

class BoundedEntity;
class Element;

/// Forbids, while it is in an engine, the volatile interactions between two features: elements, entities, or
/// all entities of a type. It must leave the engine before what it names is deleted.
///
/// A block between elements or entities ends their interactions at once, and restores them when it is
/// removed. One that names a type affects only new overlaps. Equal blocks may coexist.
class VEK_API InteractionBlock : public Item {
    VEK_ITEM(InteractionBlock, Item, 1014)

public:
    enum class Kind : std::uint8_t {
        ElementElement = 0,
        ElementEntity = 1,
        ElementType = 2,
        EntityEntity = 3,
        EntityType = 4,
        TypeType = 5,
    };

    /// One side of a block. The block's kind says which of the three it holds.
    class Feature {
    public:
        Feature() = default;
        explicit Feature(const Element* element) : m_word(reinterpret_cast<std::uintptr_t>(element)) {}
        explicit Feature(const BoundedEntity* entity) : m_word(reinterpret_cast<std::uintptr_t>(entity)) {}
        explicit Feature(unsigned type) : m_word(type) {}

        Element* getElement() const { return reinterpret_cast<Element*>(m_word); }
        BoundedEntity* getEntity() const { return reinterpret_cast<BoundedEntity*>(m_word); }
        unsigned getType() const { return static_cast<unsigned>(m_word); }
        std::uintptr_t getWord() const { return m_word; }

        bool operator==(const Feature&) const = default;

    private:
        std::uintptr_t m_word = 0;
    };

    /// Two features of the same sort are stored in ascending order, of address or of number.
    /// @{
    InteractionBlock() : InteractionBlock(0u, 0u) {}
    InteractionBlock(Element* element1, Element* element2);
    InteractionBlock(Element* element, BoundedEntity* entity);
    InteractionBlock(Element* element, unsigned type);
    InteractionBlock(BoundedEntity* entity1, BoundedEntity* entity2);
    InteractionBlock(BoundedEntity* entity, unsigned type);
    InteractionBlock(unsigned type1, unsigned type2);
    /// @}

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

    Kind getType() const { return m_kind; }
    const Feature* getFeature1() const { return &m_features[0]; }
    const Feature* getFeature2() const { return &m_features[1]; }

    unsigned getHashCode() const {
        return static_cast<unsigned>(m_features[0].getWord() + m_features[1].getWord());
    }
    bool equals(const InteractionBlock* other) const {
        return m_kind == other->m_kind && m_features[0] == other->m_features[0] &&
               m_features[1] == other->m_features[1];
    }

private:
    friend class Engine;

    InteractionBlock(Kind kind, Feature feature1, Feature feature2);

    void sortFeatures();
    void countInFeatures(bool inserted) const;
    /// The entity that a feature is or belongs to; null for a type.
    BoundedEntity* getOwner(unsigned side) const;

    Kind m_kind;
    Feature m_features[2];
};

} // namespace vek
