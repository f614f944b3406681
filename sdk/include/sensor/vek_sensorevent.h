#pragma once

#include "vek_event.h"

namespace vek {

class Element;
class Sensor;

/// What the two events of a sensor have in common. They last only for the call of the handler.
class VEK_API SensorEvent : public Event {
public:
    SensorEvent(Sensor* sensor, Element* element) : m_sensor(sensor), m_element(element) {}

    Sensor* getSensor() const { return m_sensor; }

    /// The element of the body.
    Element* getElement() const { return m_element; }

protected:
    SensorEvent() = default;

private:
    Sensor* m_sensor = nullptr;
    Element* m_element = nullptr;
};

} // namespace vek
