#pragma once

#include "vek_element.h"
#include "vek_entity.h"
#include "vek_list.h"

namespace vek {

/// An entity made of elements, which the engine's broad phase sees. It owns them.
class VEK_API BoundedEntity : public Entity {
    VEK_ITEM(BoundedEntity, Entity, 1005)

public:
    BoundedEntity() = default;
    BoundedEntity(unsigned type, bool active) : Entity(type, active) {}
    BoundedEntity(const BoundedEntity&) = delete;
    BoundedEntity& operator=(const BoundedEntity&) = delete;
    ~BoundedEntity() override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

    /// Takes ownership of an element that has no owner. Its box is computed in the next step.
    void insertElement(Element* element);
    /// Ends the element's interactions and hands it back to the caller.
    void removeElement(Element* element);
    /// In the order of insertion.
    const List<Element>& getElements() const { return m_elements; }

    /// These run only while the entity is in an engine. The removed element is still in the list.
    virtual void onElementInserted() {}
    virtual void onElementRemoved() {}

    /// Whether no block between entities or their types parts the two. False outside an engine.
    bool canInteractWith(BoundedEntity* other);

    /// Whether the elements' boxes are due to be recomputed.
    bool areBoundsInvalid() const { return m_boundsInvalid; }

    /// The number of inserted blocks that name this entity, which the engine keeps.
    unsigned getInteractionBlockCount() const { return m_interactionBlockCount; }
    void addInteractionBlock() { ++m_interactionBlockCount; }
    void subtractInteractionBlock() { --m_interactionBlockCount; }

    /// Changes when results cached about the entity go stale, as when it gains or loses an element.
    unsigned getVersion() const { return m_version; }
    void changeVersion() { ++m_version; }

protected:
    /// To be called after every move: has the elements' boxes recomputed at the start of the next step.
    void invalidateBounds() {
        if (!m_boundsInvalid && isInsertedIntoEngine())
            listForBoundsRefresh();
    }

private:
    friend class Engine;

    static constexpr unsigned unlisted = ~0u;

    void listForBoundsRefresh();
    void reportChangedBounds();

    List<Element> m_elements;
    bool m_boundsInvalid = false;
    unsigned m_invalidatedIndex = unlisted;
    unsigned m_interactionBlockCount = 0;
    unsigned m_version = 0;
};

} // namespace vek
