#pragma once

#include "vek_boundedentity.h"
#include "vek_interaction.h"

#include <utility>

namespace vek {

/// A volatile interaction: the engine links one to two elements while their boxes overlap, and keeps it in a
/// pool in between. `onInsert` must therefore reset whatever an earlier pair left behind.
///
/// A handler called from `onInsert`, `onInteract` or `onRemove` may end the interaction, and the engine may
/// reuse or delete it at once. Return after such a call, or ask an `ItemWatch`.
class VEK_API ElementInteraction : public Interaction {
    VEK_ITEM(ElementInteraction, Interaction, 1013)

public:
    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

    /// The elements' owners; null while the interaction has no elements.
    Entity* getEntity1() const override { return ownerOf(m_element1); }
    Entity* getEntity2() const override { return ownerOf(m_element2); }
    virtual BoundedEntity* getBoundedEntity1() const { return ownerOf(m_element1); }
    virtual BoundedEntity* getBoundedEntity2() const { return ownerOf(m_element2); }

    void setElement1(Element* element);
    void setElement2(Element* element);
    Element* getElement1() const { return m_element1; }
    Element* getElement2() const { return m_element2; }

    /// Element 2 for element 1, and element 1 for anything else.
    Element* getOtherElement(const Element* element) const {
        return element != m_element1 ? m_element1 : m_element2;
    }

    /// For `onInsert`, since the engine hands over a pair in either order.
    void swapElements() { std::swap(m_element1, m_element2); }

protected:
    ElementInteraction() : ElementInteraction(nullptr, nullptr) {}
    ElementInteraction(Element* element1, Element* element2);

private:
    static BoundedEntity* ownerOf(const Element* element) {
        return element ? element->getBoundedEntity() : nullptr;
    }

    void replaceElement(Element*& slot, Element* element, const char* label);
    void publish(bool first) const;

    Element* m_element1;
    Element* m_element2;
};

} // namespace vek
