#pragma once

#include "vek_aabb.h"
#include "vek_elementid.h"
#include "vek_item.h"
#include "vek_list.h"
#include "vek_notcopied.h"
#include "vek_set.h"

#include <cstdint>

namespace vek {

class BoundedEntity;
class ElementInteraction;
class Engine;

/// One part of a `BoundedEntity`, and the unit of the broad phase: two elements have an interaction while
/// their boxes overlap. A copy has no owner.
class VEK_API Element : public Item, public ListNode<Element> {
    VEK_ABSTRACT_ITEM(Element, Item, 1006)

public:
    Element();
    Element(const Element&) = default;
    Element& operator=(const Element&) = default;
    ~Element() override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

    virtual ElementId getElementId() const = 0;

    /// Writes the element's tight box, in world space.
    virtual void computeBounds(AABB& bounds) = 0;

    /// Whether layers and blocks allow an interaction, and the owners differ. An override may narrow that.
    /// False outside an engine.
    virtual bool canInteractWith(Element* other);

    /// Whether `owner` is of a class that the element can work with. A snapshot that gives it another fails
    /// to load.
    virtual bool canBelongTo(const BoundedEntity& /*owner*/) const { return true; }

    /// The element has joined, or is about to leave, an engine.
    virtual void onInsert() {}
    virtual void onRemove() {}

    BoundedEntity* getBoundedEntity() const { return m_tie.owner; }
    Engine* getEngine() const;
    bool isInsertedIntoEngine() const { return getEngine() != nullptr; }

    /// The interactions that the engine has made for this element's overlaps.
    const Set<ElementInteraction*>& getVolatileInteractions() const { return m_tie.interactions; }

    /// The bit mask of the layers that the element is in; 1 at first. A change shows in new overlaps, and in
    /// existing ones after `Engine::synchronize`.
    void setInteractionLayer(unsigned mask);
    void addInteractionLayer(unsigned bits) { setInteractionLayer(m_interactionLayer | bits); }
    void subInteractionLayer(unsigned bits) { setInteractionLayer(m_interactionLayer & ~bits); }
    unsigned getInteractionLayer() const { return m_interactionLayer; }

    /// The fat box, in world space: the tight one, enlarged so that small moves need not reach the broad
    /// phase.
    const AABB& getBounds() const { return m_bounds; }
    /// Whether the box has been computed since the element joined its engine, and the element is not leaving.
    bool hasBounds() const { return m_tie.phase == Phase::Placed; }

    /// A word for the proximity detector's use.
    void setBoundsId(int id) { m_boundsId = id; }
    int getBoundsId() const { return m_boundsId; }

    /// The number of inserted blocks that name this element, which the engine keeps.
    unsigned getInteractionBlockCount() const { return m_tie.interactionBlockCount; }
    void addInteractionBlock() { ++m_tie.interactionBlockCount; }
    void subtractInteractionBlock() { --m_tie.interactionBlockCount; }

    /// Changes when results cached about the element go stale.
    unsigned getVersion() const { return m_version; }
    void changeVersion() { ++m_version; }

private:
    friend class BoundedEntity;
    friend class Engine;

    /// The way into the broad phase and out again.
    enum class Phase : std::uint8_t { Outside, Unplaced, Placed, EndingInteractions, InRemoveHook };

    /// What its owner and an engine keep in the element.
    struct Tie {
        BoundedEntity* owner = nullptr;
        Set<ElementInteraction*> interactions;
        unsigned interactionBlockCount = 0;
        Phase phase = Phase::Outside;
        /// Set during `removeElement`, whose caller owns the element even if a handler deletes the entity.
        bool handedBack = false;
    };

    bool isInBroadPhase() const { return m_tie.phase == Phase::Unplaced || m_tie.phase == Phase::Placed; }

    /// Refits the fat box if need be, and returns whether it did.
    bool updateBounds();
    void publishBounds(bool first) const;

    NotCopied<Tie> m_tie;
    AABB m_bounds;
    unsigned m_interactionLayer = 1;
    int m_boundsId = 0;
    unsigned m_version = 0;
};

} // namespace vek
