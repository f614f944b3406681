#pragma once

#include "vek_boundedentity.h"
#include "vek_frame.h"

namespace vek {

class SensorElement;

/// A trigger volume, which knows the spheres, capsules, boxes and polyhedra of rigid bodies that overlap it.
/// It does not see meshes, height fields or characters, and it needs a `SensorModule`.
///
/// A sensor is always asleep, and wakes nobody. It is tested against a body when their boxes first overlap,
/// then in every step in which the body is awake, and in the step after the sensor or a sleeping or static
/// body is placed by hand. It sees a sleeping or static body only while the engine keeps their pair, as the
/// default `Engine::InteractionMode` always does.
class VEK_API Sensor : public BoundedEntity {
    VEK_ITEM(Sensor, BoundedEntity, 9009)

public:
    /// In world space.
    void setFrame(const Frame& frame);
    Frame getFrame() const { return m_frame; }

    /// Null if a snapshot gave the sensor none, in which case it overlaps nothing.
    SensorElement* getSensorElement() const;

    /// Receives a `SensorEnterEvent` and later a `SensorLeaveEvent` for each element that passes through, at
    /// once and in the middle of the step. It may remove and delete the body or the sensor, unless the
    /// removal of that item is what caused the event.
    void setSensorEventHandler(EventHandler* handler) { m_handler = handler; }
    EventHandler* getSensorEventHandler() const { return m_handler; }

    /// The queries cover the elements whose boxes overlapped the sensor's in the last step.
    /// @{
    bool isOverlapping(const BoundedEntity* entity) const;
    bool isOverlapping(const Element* element) const;

    /// Appends an entity once for each of its elements that overlaps.
    void reportOverlaps(Array<BoundedEntity*>* entities) const;
    void reportOverlaps(Array<Element*>* elements) const;
    /// @}

    /// Tests every pair anew, as is needed for the queries to see a new size before the next step. The
    /// changes that it finds are never sent as events.
    void forceUpdate();

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

protected:
    explicit Sensor(const Frame& frame = Frame());

private:
    friend class SensorModule;

    /// Tests the pairs that the step left out, with bodies that sleep or are static.
    void testStillPairs();

    EventHandler* m_handler = nullptr;
    Frame m_frame;
};

} // namespace vek
