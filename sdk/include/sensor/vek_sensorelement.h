#pragma once

#include "vek_element.h"

namespace vek {

/// The one element of a `Sensor`, which makes it. It has no data of its own.
class VEK_API SensorElement : public Element {
    VEK_ABSTRACT_ITEM(SensorElement, Element, 9010)
};

} // namespace vek
