#pragma once

#include "sensor/vek_sensor.h"
#include "vek_elementinteraction.h"

namespace vek {

class RBElement;

/// Knows whether a sensor, as element 1, overlaps an element of a rigid body, and sends the sensor's events.
/// Without a handler the answer is worked out only when somebody asks.
class VEK_API SensorInteraction : public ElementInteraction {
    VEK_ABSTRACT_ITEM(SensorInteraction, ElementInteraction, 9011)

public:
    Sensor* getSensor() const { return static_cast<Sensor*>(getElement1()->getBoundedEntity()); }

    bool isOverlapping();

    /// Stores a fresh answer, without an event.
    void forceUpdate() { m_overlapping = computeOverlap(); }

    /// Marks the stored answer as out of date.
    void setDirty() { m_dirty = true; }

    void onInsert() override;
    void onInteract(float dt) override;
    void onRemove() override;

    /// For a pair that the step did not test because neither side is awake: tests it anew if the sensor or
    /// the body has been placed by hand since, and sends what changed.
    void onStill();

protected:
    SensorInteraction() { announce(); }

    virtual bool computeOverlap() = 0;

    /// Sends an event if the answer has changed. The handler may end this interaction.
    void doEvents();

    /// Ends a constructor: shows the interaction to the remote debugger under the name of that class.
    void announce() const;

    const RBElement& getBodyElement() const;

private:
    template <typename EventClass>
    void send(EventHandler& handler) const;

    /// Counts the placements of the body and its element by hand.
    unsigned getBodyPlacements() const;

    /// The answer that the handler, if there is one, was last told.
    bool m_overlapping = false;
    bool m_dirty = true;
    unsigned m_bodyPlacementsSeen = 0;
};

} // namespace vek
