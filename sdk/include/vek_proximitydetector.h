#pragma once

#include "vek_array.h"

namespace vek {

class BoundedEntity;
class Element;
class Engine;

/// An engine's broad phase: it watches the elements' fat boxes, and has the engine create a volatile
/// interaction when two start to overlap and destroy it when they part.
///
/// Creating and destroying an interaction runs hooks and handlers, which may call any of these operations
/// again from within `update` or `synchronize`. The array given to the outer call stays as it is, but an
/// element in it may have been deleted once `onElementRemoved` has named it.
class VEK_API ProximityDetector {
    VEK_ALLOCATED(ProximityDetector)

public:
    ProximityDetector() = default;
    ProximityDetector(const ProximityDetector&) = delete;
    ProximityDetector& operator=(const ProximityDetector&) = delete;
    virtual ~ProximityDetector() = default;

    Engine* getEngine() const { return m_engine; }

    /// Both come before the calls for the entity's elements. An entity that a hook removed during its own
    /// insertion may be reported removed only.
    virtual void onBoundedEntityInserted(BoundedEntity*) {}
    virtual void onBoundedEntityRemoved(BoundedEntity*) {}

    /// A new element has no box until an `update` names it. A removed one has no interactions left.
    virtual void onElementInserted(Element*) {}
    virtual void onElementRemoved(Element*) {}

    /// These elements' boxes changed: creates the interactions of their new overlaps, where
    /// `Element::canInteractWith` allows, and destroys those of the overlaps that ended.
    virtual void update(const Array<Element*>* elements) = 0;

    /// Creates the interactions that these elements' present overlaps lack, and destroys none.
    virtual void synchronize(const Array<Element*>* elements) = 0;

    /// Whether the fat boxes of two elements overlap by this detector's rule, which
    /// `Engine::synchronize(BoundedEntity*, BoundedEntity*)` follows too, so that every interaction it
    /// creates ends when the detector sees the boxes part. Here boxes that touch overlap.
    virtual bool overlaps(const Element* a, const Element* b) const;

protected:
    friend class Engine;

    void setEngine(Engine* engine) { m_engine = engine; }

private:
    Engine* m_engine = nullptr;
};

} // namespace vek
