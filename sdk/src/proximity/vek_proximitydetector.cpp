#include "vek_proximitydetector.h"

#include "vek_element.h"

namespace vek {

bool ProximityDetector::overlaps(const Element* a, const Element* b) const {
    return a->getBounds().intersects(b->getBounds());
}

} // namespace vek
