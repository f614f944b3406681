/*
 * Turns a direction, whose length rotation preserves; zero stays zero.
 */
#include "vek_direction.h"

namespace vek {

Direction Direction::rotate(const Vector& rotation) const {
    return isZero() ? Direction() : Direction(toVector().rotate(rotation), true);
}

} // namespace vek
