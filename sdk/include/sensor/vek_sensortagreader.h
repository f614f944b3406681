#pragma once

#include "reader/vek_itemtagreader.h"
#include "vek_frame.h"

namespace vek {

class Sensor;

/// The base of the sensor readers. It places the sensor by the child "frame", within the enclosing frame.
class VEK_API SensorTagReader : public ItemTagReader {
    VEK_ABSTRACT_TAG_READER(SensorTagReader, ItemTagReader)

public:
    void onChildEnd(const String& name, TagReader* child) override;
    void onEnd() override;

protected:
    virtual Sensor* createSensor(const Frame& frame) const = 0;

private:
    Frame m_frame;
};

} // namespace vek
